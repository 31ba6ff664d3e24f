#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/GameObject.h"
#include "render/SceneShaders.h"

namespace render {

using engine::Color;
using engine::Matrix4;
using engine::Vector3;
using engine::Vector4;

using namespace scene_shaders;

namespace {

Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

void SetVec3(const Shader& s, const char* name, const Vector3& v) { glUniform3f(s.Uniform(name), v.x, v.y, v.z); }

void Put(float* dst, const Color& c) {
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    dst[3] = c.a;
}

// The same engine default material for renderers that have none.
const engine::Material& DefaultMaterial() {
    static const engine::Material m;
    return m;
}

// The lit shaders' instance attributes: 1-6 the model matrix's columns, the colour and the
// emission; 11-13 the normal matrix's columns.
constexpr GLuint kInstanceAttributes[] = {1, 2, 3, 4, 5, 6, 11, 12, 13};

// Points the instance attributes at the instance buffer from instance `first` on.
void PointInstances(GLuint vbo, std::size_t first, GLsizei stride) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const std::size_t base = first * static_cast<std::size_t>(stride);
    for (int i = 0; i < 9; ++i) {
        const std::size_t offset = i < 6 ? sizeof(float) * 4 * static_cast<std::size_t>(i)
                                         : sizeof(float) * (24 + 3 * static_cast<std::size_t>(i - 6));
        glVertexAttribPointer(kInstanceAttributes[i], i < 6 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offset));
    }
}

void EnableInstances(GLuint vbo, GLsizei stride) {
    for (GLuint i : kInstanceAttributes) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    PointInstances(vbo, 0, stride);
}

template <class T>
void Upload(GLuint vbo, const std::vector<T>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Orphaning the old store lets the driver keep drawing from it while we fill the new one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data());
}

}  // namespace

SceneRenderer::SceneRenderer()
    : lit_(SharedShader("lit", LitVertex().c_str(), LitFragment(false).c_str())),
      litNear_(SharedShader("lit-near", LitVertex().c_str(), LitFragment(true).c_str())),
      edge_(SharedShader("edge", EdgeVertex().c_str(), EdgeFragment().c_str())),
      skyShader_(SharedShader("sky", kSkyVertex, kSkyFragment)),
      shadow_(SharedShader("shadow", kShadowVertex, ShadowFragment().c_str())),
      particle_(SharedShader("particle", kParticleVertex, ParticleFragment().c_str())),
      line_(SharedShader("line", kLineVertex, LineFragment().c_str())) {
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(kPrimitiveMeshCount, meshVao_);
    glGenBuffers(kPrimitiveMeshCount, meshVbo_);
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        const auto positions = BuildMesh(static_cast<engine::PrimitiveMesh>(m));
        // Each corner carries its face's outward normal (the mesh's cross product points inwards).
        std::vector<Vector3> vertices;
        vertices.reserve(positions.size() * 2);
        for (std::size_t t = 0; t + 2 < positions.size(); t += 3) {
            const Vector3 n = glm::cross(positions[t + 2] - positions[t], positions[t + 1] - positions[t]);
            const float len = glm::length(n);
            const Vector3 outward = len > 1e-12f ? n / len : Vector3(0, 1, 0);
            for (std::size_t k = 0; k < 3; ++k) {
                vertices.push_back(positions[t + k]);
                vertices.push_back(outward);
            }
        }
        meshVertices_[m] = static_cast<GLsizei>(vertices.size() / 2);
        glBindVertexArray(meshVao_[m]);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_[m]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vector3)), vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(Vector3), nullptr);
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(Vector3),
                              reinterpret_cast<const void*>(sizeof(Vector3)));
        EnableInstances(instanceVbo_, sizeof(Instance));
    }
    glGenVertexArrays(kPrimitiveMeshCount, edgeVao_);
    glGenBuffers(kPrimitiveMeshCount, edgeVbo_);
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        const auto corners = BuildEdges(static_cast<engine::PrimitiveMesh>(m));
        edgeVertices_[m] = static_cast<GLsizei>(corners.size());
        glBindVertexArray(edgeVao_[m]);
        glBindBuffer(GL_ARRAY_BUFFER, edgeVbo_[m]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(EdgeCorner)), corners.data(),
                     GL_STATIC_DRAW);
        const std::pair<GLuint, std::size_t> attributes[] = {{0, offsetof(EdgeCorner, from)},
                                                             {7, offsetof(EdgeCorner, to)},
                                                             {8, offsetof(EdgeCorner, normalA)},
                                                             {9, offsetof(EdgeCorner, normalB)},
                                                             {10, offsetof(EdgeCorner, along)}};
        for (const auto& [index, offset] : attributes) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, index == 10 ? 2 : 3, GL_FLOAT, GL_FALSE, sizeof(EdgeCorner),
                                  reinterpret_cast<const void*>(offset));
        }
        EnableInstances(instanceVbo_, sizeof(Instance));
    }

    // A buffer of float attributes in one array; `perInstance` steps them once an instance
    // instead of once a vertex.
    auto floatVao = [](GLuint& vao, GLuint& vbo, std::initializer_list<std::pair<int, int>> attribs, int stride,
                       bool perInstance) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        GLuint index = 0;
        for (auto [size, offset] : attribs) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(static_cast<std::size_t>(offset) * sizeof(float)));
            if (perInstance) glVertexAttribDivisor(index, 1);
            ++index;
        }
    };
    floatVao(shadowVao_, shadowVbo_, {{3, 0}, {3, 3}}, sizeof(ShadowInstance), true);
    floatVao(particleVao_, particleVbo_, {{4, 0}, {4, 4}}, sizeof(ParticleInstance), true);
    floatVao(skyVao_, skyVbo_, {{2, 0}, {3, 2}}, sizeof(SkyVertex), false);
    floatVao(lineVao_, lineVbo_, {{3, 0}, {4, 3}}, sizeof(LineVertex), false);
    glBindVertexArray(0);

    // Room for a busy level up front: the lists do not grow (and allocate) as the camera moves on.
    for (auto& v : opaque_) v.reserve(1024);
    for (auto& v : nearOpaque_) v.reserve(64);
    transparent_.reserve(512);
    upload_.reserve(4096);
    receivers_.reserve(4096);
    casters_.reserve(16);
    shadows_.reserve(16);
    particles_.reserve(2048);
    lines_.reserve(4096);
    sky_.reserve(512);
}

SceneRenderer::~SceneRenderer() {
    glDeleteVertexArrays(kPrimitiveMeshCount, meshVao_);
    glDeleteBuffers(kPrimitiveMeshCount, meshVbo_);
    glDeleteVertexArrays(kPrimitiveMeshCount, edgeVao_);
    glDeleteBuffers(kPrimitiveMeshCount, edgeVbo_);
    GLuint vaos[] = {skyVao_, shadowVao_, particleVao_, lineVao_};
    GLuint vbos[] = {instanceVbo_, skyVbo_, shadowVbo_, particleVbo_, lineVbo_};
    glDeleteVertexArrays(4, vaos);
    glDeleteBuffers(5, vbos);
}

void SceneRenderer::SetFrameUniforms(const Shader& s) {
    s.Use();
    glUniformMatrix4fv(s.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    SetVec3(s, "uEye", eye_);
    SetVec3(s, "uFogColor", Rgb(settings_.fogColor));
    glUniform3f(s.Uniform("uFog"), settings_.fogStart, settings_.fogEnd, settings_.fog ? 1.0f : 0.0f);
}

void SceneRenderer::Draw(engine::World& world, int width, int height) {
    stats_ = {};
    glViewport(0, 0, width, height);
    settings_ = engine::RenderSettings::Current();

    // The main camera: the first enabled camera on an active object tagged "MainCamera".
    const engine::Camera* cam = nullptr;
    const engine::Light* light = nullptr;
    for (auto& o : world.objects()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (!cam && o->CompareTag("MainCamera"))
                if (auto* k = dynamic_cast<const engine::Camera*>(c.get())) cam = k;
            if (!light)
                if (auto* l = dynamic_cast<const engine::Light*>(c.get())) light = l;
        }
    }
    if (!cam) {
        const Color bg = Color::FromHex(0x9fd8f5);  // the camera's default sky
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    viewProj_ = cam->projectionMatrix() * cam->viewMatrix();
    eye_ = cam->transform().position();
    if (light) {
        lightDir_ = engine::math::Normalized(light->transform().forward());
        lightColor_ = Rgb(light->color) * light->intensity;
    } else {
        lightDir_ = engine::math::Normalized(Vector3(0.3f, -1.0f, 0.5f));
        lightColor_ = Vector3(0);
    }
    // Beyond the end of the fog everything has the horizon's colour: no need to draw it.
    cullDistance_ = settings_.fog ? std::min(settings_.fogEnd, cam->farClipPlane) : cam->farClipPlane;

    Collect(world, eye_, cam->transform().forward());

    glDisable(GL_BLEND);
    ClearToSky(*cam, width, height);
    DrawOpaque();
    if (smoothEdges) DrawEdges(width, height);
    DrawTransparent();
    DrawShadows();
    DrawLines();
    DrawParticles(*cam);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void SceneRenderer::Collect(engine::World& world, const Vector3& eye, const Vector3& forward) {
    for (auto& v : opaque_) v.clear();
    for (auto& v : nearOpaque_) v.clear();
    transparent_.clear();
    receivers_.clear();
    casters_.clear();
    particles_.clear();
    lines_.clear();
    order_ = 0;
    for (auto& o : world.objects()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (auto* mr = dynamic_cast<const engine::MeshRenderer*>(c.get())) {
                AddMesh(*mr, eye, forward);
            } else if (auto* lr = dynamic_cast<const engine::LineRenderer*>(c.get())) {
                AddLine(*lr, eye);
            } else if (auto* ps = dynamic_cast<const engine::ParticleSystem*>(c.get())) {
                for (const auto& p : ps->particles()) {
                    const float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
                    Color col = p.color;
                    col.a *= 1.0f - std::max(0.0f, life - 0.6f) / 0.4f;  // fade out over the last part of life
                    ParticleInstance pi{{p.position.x, p.position.y, p.position.z}, p.size * (1.0f - 0.4f * life), {}};
                    Put(pi.color, col);
                    particles_.push_back(pi);
                }
            }
        }
    }
    stats_.particles = static_cast<int>(particles_.size());
    stats_.lineSegments = static_cast<int>(lines_.size() / 6);
}

void SceneRenderer::AddMesh(const engine::MeshRenderer& r, const Vector3& eye, const Vector3& forward) {
    const Matrix4 m = r.transform().localToWorldMatrix() * engine::math::TRS(r.offset, engine::math::Identity(), r.size);
    const Vector3 centre(m[3]);
    Vector3 extents(0);
    for (int i = 0; i < 3; ++i) extents += glm::abs(Vector3(m[i])) * 0.5f;
    const float radius = glm::length(extents);
    const Vector3 toCentre = centre - eye;
    const float depth = glm::dot(toCentre, forward);
    const engine::GameObject* root = &r.transform().root().gameObject();

    if (r.castShadow) casters_.push_back({r.transform().position(), extents, root});
    const engine::Material& mat = r.drawnMaterial() ? *r.drawnMaterial() : DefaultMaterial();
    const float alpha = mat.color.a * std::clamp(r.fade, 0.0f, 1.0f);
    const bool transparent = mat.transparent || alpha < 0.999f;
    if (!transparent) receivers_.push_back({centre - extents, centre + extents, root});
    if (depth + radius < 0 || glm::length(toCentre) - radius > cullDistance_) return;

    Instance in;
    std::memcpy(in.model, glm::value_ptr(m), sizeof in.model);
    // The normals' matrix once an instance rather than at every corner of it. A mesh squashed
    // flat has none; it covers no pixel either.
    const glm::mat3 linear(m);
    const glm::mat3 normals = std::fabs(glm::determinant(linear)) > 1e-12f ? glm::inverseTranspose(linear) : linear;
    std::memcpy(in.normals, glm::value_ptr(normals), sizeof in.normals);
    Put(in.color, mat.color);
    in.color[3] = alpha;
    Put(in.emission, mat.emission);
    in.emission[3] = mat.unlit ? 1.0f : 0.0f;
    const int mesh = static_cast<int>(r.mesh);
    if (transparent) {
        transparent_.push_back({depth, mesh, order_++, in});
    } else if (glm::length(toCentre) - radius < kNearFadeEnd) {
        nearOpaque_[mesh].push_back(in);
    } else {
        opaque_[mesh].push_back(in);
    }
}

void SceneRenderer::AddLine(const engine::LineRenderer& r, const Vector3& eye) {
    const std::size_t n = r.positions.size();
    if (n < 2) return;
    Color col = r.color;
    if (const engine::Material* m = r.drawnMaterial()) {
        col.r *= m->color.r;
        col.g *= m->color.g;
        col.b *= m->color.b;
        col.a *= m->color.a;
    }
    const Matrix4 toWorld = r.useWorldSpace ? Matrix4(1) : r.transform().localToWorldMatrix();
    const float half = r.width * 0.5f;
    auto world = [&](std::size_t i) { return Vector3(toWorld * Vector4(r.positions[i], 1)); };
    Vector3 a = world(0);
    for (std::size_t i = 1; i < n; ++i) {
        const Vector3 b = world(i);
        // A ribbon facing the eye.
        const Vector3 along = b - a;
        Vector3 side = glm::cross(along, (a + b) * 0.5f - eye);
        const float len = glm::length(side);
        if (len > 1e-6f) {
            side *= half / len;
            const Vector3 q[4] = {a - side, a + side, b + side, b - side};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                LineVertex v{{q[k].x, q[k].y, q[k].z}, {}};
                Put(v.color, col);
                lines_.push_back(v);
            }
        }
        a = b;
    }
}

void SceneRenderer::ClearToSky(const engine::Camera& cam, int width, int height) {
    // The sky fades from the horizon's colour (the fog's) to the camera's towards the zenith, by
    // the height of the view's direction; the game's cameras never roll, so a screen row has one
    // colour. The widest run of rows of one shade is the clear colour, which costs next to
    // nothing over the whole screen; the rows of the fade above or below it are one strip drawn
    // over the clear before anything else, its colour worked out every few rows and blended
    // between. A sky drawn over the bare pixels cost a fifth of a frame on the software GL, and
    // scissored clears in bands (which it draws as a quad each) most of a millisecond at 720p.
    const Vector3 zenith = Rgb(cam.backgroundColor);
    const Vector3 horizon = settings_.fog ? Rgb(settings_.fogColor) : zenith;
    const Matrix4 inverse = glm::inverse(viewProj_);
    // The sky's colour at a height on the screen, -1 at the bottom, 1 at the top.
    auto colourAt = [&](float y) {
        const Vector4 nearPoint = inverse * Vector4(0, y, -1, 1), farPoint = inverse * Vector4(0, y, 1, 1);
        const Vector3 dir = engine::math::Normalized(Vector3(farPoint) / farPoint.w - Vector3(nearPoint) / nearPoint.w);
        const float t = std::clamp((dir.y + 0.02f) / 0.52f, 0.0f, 1.0f);
        return glm::mix(horizon, zenith, t * t * (3 - 2 * t));
    };
    auto rowY = [&](int row) { return static_cast<float>(row) / static_cast<float>(height) * 2.0f - 1.0f; };
    auto shade = [&](int row) {
        return glm::ivec3(glm::round(colourAt((static_cast<float>(row) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f) * 255.0f));
    };
    int first = 0, widestFirst = 0, widestRows = 0;
    glm::ivec3 colour = shade(0), widest = colour;
    for (int row = 1; row <= height; ++row) {
        const glm::ivec3 next = row < height ? shade(row) : glm::ivec3(-1);
        if (next == colour) continue;
        if (row - first > widestRows) std::tie(widestFirst, widestRows, widest) = std::tuple(first, row - first, colour);
        first = row;
        colour = next;
    }
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClearColor(static_cast<float>(widest.r) / 255, static_cast<float>(widest.g) / 255,
                 static_cast<float>(widest.b) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    sky_.clear();
    auto strip = [&](int from, int to) {
        if (from >= to) return;
        constexpr int kRowsApart = 16;
        // Two triangles between each pair of rows of corners. A second strip joins the first by
        // repeating the corners on either side of the gap, so the triangles across it have no area.
        const bool join = !sky_.empty();
        if (join) sky_.push_back(sky_.back());
        for (int row = from;; row = std::min(row + kRowsApart, to)) {
            const Vector3 c = colourAt(rowY(row));
            sky_.push_back({-1, rowY(row), c.r, c.g, c.b});
            if (join && row == from) sky_.push_back(sky_.back());
            sky_.push_back({1, rowY(row), c.r, c.g, c.b});
            if (row == to) break;
        }
    };
    strip(0, widestFirst);
    strip(widestFirst + widestRows, height);
    if (sky_.empty()) return;
    Upload(skyVbo_, sky_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    skyShader_.Use();
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(sky_.size()));
    glDepthMask(GL_TRUE);
    (void)width;
}

void SceneRenderer::SetLitUniforms(const Shader& s) {
    SetFrameUniforms(s);
    SetVec3(s, "uLightDir", lightDir_);
    SetVec3(s, "uLightColor", lightColor_);
    SetVec3(s, "uSkyAmbient", Rgb(settings_.ambient));
    SetVec3(s, "uGroundAmbient", Rgb(settings_.ambient) * Vector3(0.75f, 0.72f, 0.7f));
}

void SceneRenderer::DrawOpaque() {
    // Each mesh's instances in one stretch, those beyond the reach of the near fade first.
    upload_.clear();
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        opaqueFirst_[m] = upload_.size();
        upload_.insert(upload_.end(), opaque_[m].begin(), opaque_[m].end());
        upload_.insert(upload_.end(), nearOpaque_[m].begin(), nearOpaque_[m].end());
    }
    // Far to near; equal depths keep the order they were found in, so frames repeat exactly.
    // (std::sort on a total order: stable_sort would take a buffer from the heap every frame.)
    std::sort(transparent_.begin(), transparent_.end(), [](const Transparent& x, const Transparent& y) {
        return x.depth != y.depth ? x.depth > y.depth : x.order < y.order;
    });
    transparentFirst_ = upload_.size();
    for (const auto& t : transparent_) upload_.push_back(t.instance);
    stats_.meshes = static_cast<int>(upload_.size());
    stats_.transparent = static_cast<int>(transparent_.size());
    if (upload_.empty()) return;
    Upload(instanceVbo_, upload_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);  // see Meshes.h: counter-clockwise on screen from outside
    SetLitUniforms(litNear_);
    SetLitUniforms(lit_);
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        if (opaque_[m].empty()) continue;
        glBindVertexArray(meshVao_[m]);
        PointInstances(instanceVbo_, opaqueFirst_[m], sizeof(Instance));
        glDrawArraysInstanced(GL_TRIANGLES, 0, meshVertices_[m], static_cast<GLsizei>(opaque_[m].size()));
    }
    litNear_.Use();
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        if (nearOpaque_[m].empty()) continue;
        glBindVertexArray(meshVao_[m]);
        PointInstances(instanceVbo_, opaqueFirst_[m] + opaque_[m].size(), sizeof(Instance));
        glDrawArraysInstanced(GL_TRIANGLES, 0, meshVertices_[m], static_cast<GLsizei>(nearOpaque_[m].size()));
    }
}

void SceneRenderer::DrawEdges(int width, int height) {
    if (transparentFirst_ == 0) return;  // no opaque mesh
    SetLitUniforms(edge_);
    glUniform2f(edge_.Uniform("uViewport"), static_cast<float>(width), static_cast<float>(height));
    // Over what is drawn, sky included, and behind nothing nearer: the depth test keeps the
    // strips of edges that something else hides.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        const std::size_t count = opaque_[m].size() + nearOpaque_[m].size();
        if (count == 0 || edgeVertices_[m] == 0) continue;
        glBindVertexArray(edgeVao_[m]);
        PointInstances(instanceVbo_, opaqueFirst_[m], sizeof(Instance));
        glDrawArraysInstanced(GL_TRIANGLES, 0, edgeVertices_[m], static_cast<GLsizei>(count));
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void SceneRenderer::DrawTransparent() {
    if (transparent_.empty()) return;
    litNear_.Use();  // see-through things fade near the lens too
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t i = 0; i < transparent_.size();) {
        std::size_t j = i + 1;
        while (j < transparent_.size() && transparent_[j].mesh == transparent_[i].mesh) ++j;
        const int m = transparent_[i].mesh;
        glBindVertexArray(meshVao_[m]);
        PointInstances(instanceVbo_, transparentFirst_ + i, sizeof(Instance));
        glDrawArraysInstanced(GL_TRIANGLES, 0, meshVertices_[m], static_cast<GLsizei>(j - i));
        i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawShadows() {
    shadows_.clear();
    for (const Caster& c : casters_) {
        // The ground is the highest top of an opaque box of another object under the caster's
        // feet, not far above them; without one there is nothing to fall on.
        float ground = -1e30f;
        for (const Box& b : receivers_) {
            if (b.root == c.root) continue;
            if (c.feet.x < b.min.x || c.feet.x > b.max.x || c.feet.z < b.min.z || c.feet.z > b.max.z) continue;
            if (b.max.y <= c.feet.y + 0.25f) ground = std::max(ground, b.max.y);
        }
        if (ground < -1e29f) continue;
        const float height = std::max(0.0f, c.feet.y - ground);
        const float strength = 0.55f * std::clamp(1.0f - height / 6.0f, 0.0f, 1.0f);
        if (strength <= 0) continue;
        const float grow = 1.0f + height * 0.08f;
        shadows_.push_back({{c.feet.x, ground + 0.01f, c.feet.z},
                            std::max(0.35f, c.extents.x * 1.6f) * grow,
                            std::max(0.35f, c.extents.z * 1.6f) * grow,
                            strength});
    }
    stats_.shadows = static_cast<int>(shadows_.size());
    if (shadows_.empty()) return;
    Upload(shadowVbo_, shadows_);
    SetFrameUniforms(shadow_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glBindVertexArray(shadowVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadows_.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void SceneRenderer::DrawLines() {
    if (lines_.empty()) return;
    Upload(lineVbo_, lines_);
    SetFrameUniforms(line_);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glBindVertexArray(lineVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lines_.size()));
}

void SceneRenderer::DrawParticles(const engine::Camera& cam) {
    if (particles_.empty()) return;
    Upload(particleVbo_, particles_);
    SetFrameUniforms(particle_);
    SetVec3(particle_, "uCamRight", cam.transform().right());
    SetVec3(particle_, "uCamUp", cam.transform().up());
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glBindVertexArray(particleVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles_.size()));
    glDepthMask(GL_TRUE);
}

}  // namespace render

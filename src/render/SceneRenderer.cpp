#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/GameObject.h"
#include "render/FogPasses.h"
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

// The outline strips' corners: the edge's ends, the seen face's normal, the colour, the emission
// and the corner's place on the strip, each at its offset in floats.
constexpr std::pair<int, int> kOutlineAttributes[] = {{3, 0}, {3, 3}, {3, 6}, {4, 9}, {4, 13}, {2, 17}};
constexpr int kOutlinesPerDraw = 16384;  // four corners each: indices of 16 bits

// Points float attributes 0, 1, ... of the bound vertex array at the buffer from byte `base` on.
void PointFloats(GLuint vbo, std::span<const std::pair<int, int>> attribs, GLsizei stride, std::size_t base,
                 bool perInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    GLuint index = 0;
    for (auto [size, offset] : attribs) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + static_cast<std::size_t>(offset) * sizeof(float)));
        if (perInstance) glVertexAttribDivisor(index, 1);
        ++index;
    }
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
    : passes_{&SharedShader("lit-no-fog", LitVertex(LitFog::None).c_str(), LitFragment(LitFog::None).c_str()),
              &SharedShader("lit-corner-fog", LitVertex(LitFog::Vertex).c_str(), LitFragment(LitFog::Vertex).c_str()),
              &SharedShader("lit", LitVertex(LitFog::Pixel).c_str(), LitFragment(LitFog::Pixel).c_str()),
              &SharedShader("lit-near", LitVertex(LitFog::Pixel).c_str(), LitFragment(LitFog::Pixel, true).c_str())},
      edge_(SharedShader("edge", EdgeVertex().c_str(), EdgeFragment().c_str())),
      skyShader_(SharedShader("sky", kSkyVertex, kSkyFragment)),
      shadow_(SharedShader("shadow", kShadowVertex, ShadowFragment().c_str())),
      particle_(SharedShader("particle", kParticleVertex, ParticleFragment().c_str())),
      line_(SharedShader("line", kLineVertex, LineFragment().c_str())) {
    glGenBuffers(1, &instanceVbo_);
    std::vector<std::pair<engine::PrimitiveMesh, int>> shapes;
    for (int m = 0; m < kPrimitiveMeshCount; ++m) {
        firstShape_[m] = static_cast<int>(shapes.size());
        for (int segments : MeshCuts(static_cast<engine::PrimitiveMesh>(m)))
            shapes.push_back({static_cast<engine::PrimitiveMesh>(m), segments});
    }
    const auto count = static_cast<GLsizei>(shapes.size());
    for (auto* names : {&meshVao_, &meshVbo_}) names->resize(shapes.size());
    meshVertices_.resize(shapes.size());
    shapeCount_ = shapes.size();
    opaqueFirst_.resize(kPassCount * shapes.size());
    opaque_.resize(kPassCount * shapes.size());
    glGenVertexArrays(count, meshVao_.data());
    glGenBuffers(count, meshVbo_.data());
    for (std::size_t m = 0; m < shapes.size(); ++m) {
        const auto positions = BuildMesh(shapes[m].first, shapes[m].second);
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
    for (const auto& [mesh, segments] : shapes) edges_.push_back(BuildEdges(mesh, segments));

    // A buffer of float attributes in one array; `perInstance` steps them once an instance
    // instead of once a vertex.
    auto floatVao = [](GLuint& vao, GLuint& vbo, std::span<const std::pair<int, int>> attribs, int stride,
                       bool perInstance) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        PointFloats(vbo, attribs, stride, 0, perInstance);
    };
    using Attributes = std::initializer_list<std::pair<int, int>>;
    floatVao(shadowVao_, shadowVbo_, Attributes{{3, 0}, {3, 3}}, sizeof(ShadowInstance), true);
    floatVao(particleVao_, particleVbo_, Attributes{{4, 0}, {4, 4}}, sizeof(ParticleInstance), true);
    floatVao(skyVao_, skyVbo_, Attributes{{2, 0}, {3, 2}}, sizeof(SkyVertex), false);
    floatVao(lineVao_, lineVbo_, Attributes{{3, 0}, {4, 3}}, sizeof(LineVertex), false);
    floatVao(outlineVao_, outlineVbo_, kOutlineAttributes, sizeof(OutlineVertex), false);
    // Each outline strip is two triangles over its four corners; one list of indices serves
    // every draw of up to kOutlinesPerDraw strips.
    std::vector<GLushort> strips;
    strips.reserve(6 * kOutlinesPerDraw);
    for (int e = 0; e < kOutlinesPerDraw; ++e)
        for (int k : {0, 1, 2, 0, 2, 3}) strips.push_back(static_cast<GLushort>(4 * e + k));
    glGenBuffers(1, &outlineIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, outlineIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(strips.size() * sizeof(GLushort)), strips.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);

    // Room for a busy level up front: the lists do not grow (and allocate) as the camera moves on.
    for (auto& v : opaque_) v.reserve(512);
    transparent_.reserve(512);
    upload_.reserve(4096);
    receivers_.reserve(4096);
    casters_.reserve(16);
    shadows_.reserve(16);
    particles_.reserve(2048);
    lines_.reserve(4096);
    sky_.reserve(512);
    outline_.reserve(4 * 8192);
}

SceneRenderer::~SceneRenderer() {
    const auto count = static_cast<GLsizei>(meshVao_.size());
    glDeleteVertexArrays(count, meshVao_.data());
    glDeleteBuffers(count, meshVbo_.data());
    GLuint vaos[] = {skyVao_, shadowVao_, particleVao_, lineVao_, outlineVao_};
    GLuint buffers[] = {instanceVbo_, skyVbo_, shadowVbo_, particleVbo_, lineVbo_, outlineVbo_, outlineIndices_};
    glDeleteVertexArrays(5, vaos);
    glDeleteBuffers(7, buffers);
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
    for (engine::Component* c : world.cameras()) {
        if (!c || !c->enabled()) continue;
        const engine::GameObject& o = c->gameObject();
        if (o.alive() && o.activeInHierarchy() && o.CompareTag("MainCamera")) {
            cam = static_cast<const engine::Camera*>(c);
            break;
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
    // A metre across, a metre from the eye, covers this many rows.
    pixelsPerMetre_ = cam->projectionMatrix()[1][1] * 0.5f * static_cast<float>(height);
    // A fog worked out at the corners may stray from the exact one by this much distance: a
    // step of one in 255 at the fog's fullest.
    fogStray_ = std::max(settings_.fogEnd - settings_.fogStart, 0.0f) / 255.0f;
    // Beyond the end of the fog everything has the horizon's colour: no need to draw it.
    cullDistance_ = settings_.fog ? std::min(settings_.fogEnd, cam->farClipPlane) : cam->farClipPlane;

    Collect(world, eye_, cam->transform().forward());
    if (light_) {
        lightDir_ = engine::math::Normalized(light_->transform().forward());
        lightColor_ = Rgb(light_->color) * light_->intensity;
    } else {
        lightDir_ = engine::math::Normalized(Vector3(0.3f, -1.0f, 0.5f));
        lightColor_ = Vector3(0);
    }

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
    outline_.clear();
    transparent_.clear();
    receivers_.clear();
    casters_.clear();
    particles_.clear();
    lines_.clear();
    order_ = 0;
    light_ = nullptr;
    for (auto& o : world.objects()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            switch (kinds_.Of(*c)) {
            case ComponentKind::Mesh: AddMesh(static_cast<const engine::MeshRenderer&>(*c), eye, forward); break;
            case ComponentKind::Line: AddLine(static_cast<const engine::LineRenderer&>(*c), eye); break;
            case ComponentKind::Particles:
                for (const auto& p : static_cast<const engine::ParticleSystem&>(*c).particles()) {
                    const float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
                    Color col = p.color;
                    col.a *= 1.0f - std::max(0.0f, life - 0.6f) / 0.4f;  // fade out over the last part of life
                    ParticleInstance pi{{p.position.x, p.position.y, p.position.z}, p.size * (1.0f - 0.4f * life), {}};
                    Put(pi.color, col);
                    particles_.push_back(pi);
                }
                break;
            case ComponentKind::Light:
                if (!light_) light_ = static_cast<const engine::Light*>(c.get());  // the first one lights the scene
                break;
            case ComponentKind::Other: break;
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
    const int shape = ShapeFor(r, m, glm::length(toCentre));
    if (transparent) {
        transparent_.push_back({depth, shape, order_++, in});
        return;
    }
    if (smoothEdges) AddOutlines(edges_[static_cast<std::size_t>(shape)], in);
    const float nearest = NearestDistance(m, eye);
    if (nearest < kNearFadeEnd) {
        opaque_[kNearFade * shapeCount_ + static_cast<std::size_t>(shape)].push_back(in);
        return;
    }
    // A long box reaching from within the fog's start to beyond it (a track slab, a rail) is
    // drawn in parts: the stretch wholly within needs no fog at all, and the rest lies far
    // enough for the fog at its corners; drawn whole, every pixel of it would work out its own.
    if (settings_.fog && r.mesh == engine::PrimitiveMesh::Cube && FarthestDistance(m, eye) > settings_.fogStart &&
        DistanceStray(m, eye, nearest) > fogStray_) {
        if (const auto within = StretchWithin(m, eye, settings_.fogStart)) {
            // The parts overlap by a couple of millimetres, so no pixel falls between them.
            const float overlap = 0.002f / glm::length(Vector3(m[within->axis]));
            const std::pair<float, float> parts[] = {{-0.5f, within->from + overlap},
                                                     {within->from - overlap, within->to + overlap},
                                                     {within->to - overlap, 0.5f}};
            for (int k = 0; k < 3; ++k) {
                const float from = std::max(parts[k].first, -0.5f), to = std::min(parts[k].second, 0.5f);
                if (to - from <= 1.5f * overlap) continue;  // the box ends there
                const Matrix4 part = PartOf(m, within->axis, from, to);
                Instance piece = in;
                std::memcpy(piece.model, glm::value_ptr(part), sizeof piece.model);
                // The normals' matrix of a part: its stretch along the axis undone.
                for (int row = 0; row < 3; ++row) piece.normals[3 * within->axis + row] /= to - from;
                if (k == 1) opaque_[kNoFog * shapeCount_ + static_cast<std::size_t>(shape)].push_back(piece);
                else AddOpaque(shape, piece, part);
            }
            return;
        }
    }
    AddOpaque(shape, in, m);
}

void SceneRenderer::AddOpaque(int shape, const Instance& in, const Matrix4& model) {
    Pass pass = kNoFog;
    if (settings_.fog && FarthestDistance(model, eye_) > settings_.fogStart)
        pass = DistanceStray(model, eye_, NearestDistance(model, eye_)) <= fogStray_ ? kCornerFog : kPixelFog;
    opaque_[pass * shapeCount_ + static_cast<std::size_t>(shape)].push_back(in);
}

int SceneRenderer::ShapeFor(const engine::MeshRenderer& r, const Matrix4& model, float distance) const {
    const int first = firstShape_[static_cast<int>(r.mesh)];
    const std::span<const int> cuts = MeshCuts(r.mesh);
    if (cuts.size() == 1) return first;
    // The coarsest cut whose outline strays from the round one by less than a fraction of a
    // pixel: a circle of n segments lies within r (1 - cos(pi / n)) of the true one. The radius is
    // the largest round the mesh's axis, and for a sphere's and a capsule's rings the largest along it.
    constexpr float kStrayPixels = 0.4f;
    float radius = 0.5f * std::max(glm::length(Vector3(model[0])), glm::length(Vector3(model[2])));
    if (r.mesh == engine::PrimitiveMesh::Sphere) radius = std::max(radius, 0.5f * glm::length(Vector3(model[1])));
    if (r.mesh == engine::PrimitiveMesh::Capsule) radius = std::max(radius, 0.25f * glm::length(Vector3(model[1])));
    const float pixels = radius * pixelsPerMetre_ / std::max(distance, 1e-3f);
    for (std::size_t k = cuts.size() - 1; k > 0; --k)
        if (pixels * (1.0f - std::cos(3.14159265f / static_cast<float>(cuts[k]))) <= kStrayPixels)
            return first + static_cast<int>(k);
    return first;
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
    // Each pass's instances of each shape in one stretch.
    upload_.clear();
    for (std::size_t k = 0; k < opaque_.size(); ++k) {
        opaqueFirst_[k] = upload_.size();
        upload_.insert(upload_.end(), opaque_[k].begin(), opaque_[k].end());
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
    for (int pass = 0; pass < kPassCount; ++pass) {
        SetLitUniforms(*passes_[pass]);
        for (std::size_t m = 0; m < shapeCount_; ++m) {
            const std::size_t k = static_cast<std::size_t>(pass) * shapeCount_ + m;
            if (opaque_[k].empty()) continue;
            glBindVertexArray(meshVao_[m]);
            PointInstances(instanceVbo_, opaqueFirst_[k], sizeof(Instance));
            glDrawArraysInstanced(GL_TRIANGLES, 0, meshVertices_[m], static_cast<GLsizei>(opaque_[k].size()));
        }
    }
}

void SceneRenderer::AddOutlines(const std::vector<MeshEdge>& edges, const Instance& in) {
    // The outline runs along the edges where a face turned to the eye meets one turned away.
    // Which edges those are is decided here, once an edge, rather than for every corner of a
    // strip along every edge in the vertex shader: most edges are not outlines, and the software
    // GL runs vertex shaders on the CPU.
    const Matrix4 model = glm::make_mat4(in.model);
    const glm::mat3 normals = glm::make_mat3(in.normals);
    if (std::fabs(glm::determinant(glm::mat3(model))) <= 1e-12f) return;  // squashed flat: no outline
    // The test is made in the mesh's own space, where it gives what it would in the world's: the
    // normals' matrix is the inverse of the mesh's stretch and turn, transposed.
    const Vector3 eye = glm::transpose(normals) * (eye_ - Vector3(model[3]));
    constexpr float kCorners[4][2] = {{0, -1}, {1, -1}, {1, 1}, {0, 1}};
    for (const MeshEdge& e : edges) {
        const Vector3 toEye = eye - 0.5f * (e.from + e.to);
        const bool seenA = glm::dot(e.normalA, toEye) > 0;
        if (seenA == (glm::dot(e.normalB, toEye) > 0)) continue;
        const Vector3 from(model * Vector4(e.from, 1)), to(model * Vector4(e.to, 1));
        const Vector3 normal = normals * (seenA ? e.normalA : e.normalB);
        OutlineVertex v{{from.x, from.y, from.z}, {to.x, to.y, to.z}, {normal.x, normal.y, normal.z}, {}, {}, {}};
        std::memcpy(v.color, in.color, sizeof v.color);
        std::memcpy(v.emission, in.emission, sizeof v.emission);
        for (const auto& corner : kCorners) {
            v.corner[0] = corner[0];
            v.corner[1] = corner[1];
            outline_.push_back(v);
        }
    }
}

void SceneRenderer::DrawEdges(int width, int height) {
    // The strips are one plain list of corners, not instances of one strip: the browser's
    // software GL draws each instance on its own.
    stats_.outlines = static_cast<int>(outline_.size() / 4);
    if (outline_.empty()) return;
    Upload(outlineVbo_, outline_);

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
    glBindVertexArray(outlineVao_);
    for (std::size_t first = 0; first < static_cast<std::size_t>(stats_.outlines); first += kOutlinesPerDraw) {
        const auto strips = std::min<std::size_t>(kOutlinesPerDraw, static_cast<std::size_t>(stats_.outlines) - first);
        if (first > 0) PointFloats(outlineVbo_, kOutlineAttributes, sizeof(OutlineVertex), 4 * first * sizeof(OutlineVertex), false);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(6 * strips), GL_UNSIGNED_SHORT, nullptr);
    }
    if (stats_.outlines > kOutlinesPerDraw) PointFloats(outlineVbo_, kOutlineAttributes, sizeof(OutlineVertex), 0, false);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void SceneRenderer::DrawTransparent() {
    if (transparent_.empty()) return;
    passes_[kNearFade]->Use();  // see-through things fade near the lens too
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t i = 0; i < transparent_.size();) {
        std::size_t j = i + 1;
        while (j < transparent_.size() && transparent_[j].mesh == transparent_[i].mesh) ++j;
        const auto m = static_cast<std::size_t>(transparent_[i].mesh);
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

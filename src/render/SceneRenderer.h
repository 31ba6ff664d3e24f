#pragma once
// Draws the world's rendering model through the main camera: a sky that fades into the fog at the
// horizon, the mesh renderers flat-shaded by the directional light and the ambient light (opaque
// ones batched by mesh, with smoothed outlines; transparent ones back to front), blob shadows under the shadow casters,
// line ribbons and particles, all in distance fog. Needs a current GL 3.3 core context.
#include <epoxy/gl.h>

#include <vector>

#include "engine/Rendering.h"
#include "engine/World.h"
#include "render/ComponentKinds.h"
#include "render/Meshes.h"
#include "render/Shader.h"

namespace render {

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the bound framebuffer, whose size is the screen's.
    void Draw(engine::World& world, int width, int height);

    // False: the opaque meshes' outlines are left as one sample a pixel draws them.
    bool smoothEdges = true;

    // What the last frame drew, for the bench and tests.
    struct Stats { int meshes = 0, transparent = 0, shadows = 0, particles = 0, lineSegments = 0, outlines = 0; };
    const Stats& stats() const { return stats_; }

private:
    struct Instance { float model[16]; float color[4]; float emission[4]; float normals[9]; };  // emission.w: unlit
    struct Transparent { float depth; int mesh; std::size_t order; Instance instance; };
    struct Box { engine::Vector3 min, max; const engine::GameObject* root; };
    struct Caster { engine::Vector3 feet; engine::Vector3 extents; const engine::GameObject* root; };
    struct ShadowInstance { float centre[3]; float radiusX, radiusZ, strength; };
    struct ParticleInstance { float position[3]; float size; float color[4]; };
    struct LineVertex { float position[3]; float color[4]; };
    struct SkyVertex { float x, y; float r, g, b; };  // x, y on the screen from -1 to 1
    struct OutlineVertex { float from[3], to[3], normal[3], color[4], emission[4], corner[2]; };  // in the world

    void Collect(engine::World& world, const engine::Vector3& eye, const engine::Vector3& forward);
    void AddMesh(const engine::MeshRenderer& r, const engine::Vector3& eye, const engine::Vector3& forward);
    void AddLine(const engine::LineRenderer& r, const engine::Vector3& eye);
    void ClearToSky(const engine::Camera& cam, int width, int height);
    void DrawOpaque();
    void AddOutlines(const std::vector<MeshEdge>& edges, const Instance& in);
    void DrawEdges(int width, int height);
    void DrawTransparent();
    void DrawShadows();
    void DrawParticles(const engine::Camera& cam);
    void DrawLines();
    void SetFrameUniforms(const Shader& s);
    void SetLitUniforms(const Shader& s);

    // The shape drawn for a mesh renderer: its mesh, cut as finely as its size on the screen needs.
    int ShapeFor(const engine::MeshRenderer& r, const engine::Matrix4& model, float distance) const;

    // The lit programs, each for the meshes that need no more of the fog than it works out (see
    // LitFog), and the one with the near fade.
    enum Pass { kNoFog, kCornerFog, kPixelFog, kNearFade, kPassCount };
    void AddOpaque(int shape, const Instance& in, const engine::Matrix4& model);

    const Shader* passes_[kPassCount];
    const Shader &edge_, &skyShader_, &shadow_, &particle_, &line_;
    // The shapes: each primitive mesh in each of its cuts, the finest first.
    int firstShape_[kPrimitiveMeshCount] = {};
    std::vector<GLuint> meshVao_, meshVbo_;
    std::vector<GLsizei> meshVertices_;
    std::vector<std::vector<MeshEdge>> edges_;
    std::vector<std::size_t> opaqueFirst_;
    GLuint instanceVbo_ = 0, skyVao_ = 0, skyVbo_ = 0;
    GLuint shadowVao_ = 0, shadowVbo_ = 0, particleVao_ = 0, particleVbo_ = 0, lineVao_ = 0, lineVbo_ = 0;
    GLuint outlineVao_ = 0, outlineVbo_ = 0, outlineIndices_ = 0;

    // Frame data, kept between frames so steady play does not allocate.
    std::size_t shapeCount_ = 0;
    std::vector<std::vector<Instance>> opaque_;  // by pass, then shape
    std::vector<Transparent> transparent_;
    std::vector<Instance> upload_;
    std::vector<Box> receivers_;
    std::vector<Caster> casters_;
    std::vector<ShadowInstance> shadows_;
    std::vector<ParticleInstance> particles_;
    std::vector<LineVertex> lines_;
    std::vector<SkyVertex> sky_;
    std::vector<OutlineVertex> outline_;
    std::size_t order_ = 0;
    std::size_t transparentFirst_ = 0;

    ComponentKinds kinds_;
    const engine::Light* light_ = nullptr;  // found as the scene is collected

    // Frame constants.
    engine::Matrix4 viewProj_{1};
    engine::Vector3 eye_{0}, lightDir_{0, -1, 0}, lightColor_{1};
    engine::RenderSettings settings_{};
    float cullDistance_ = 0;
    float pixelsPerMetre_ = 0;  // on the screen, a metre from the eye
    float fogStray_ = 0;
    Stats stats_;
};

}  // namespace render

#pragma once
// The rendering model: what is drawn and how it looks. It holds no GPU state; the renderer in
// src/render/ draws it. Materials are data assets that renderers share or copy; mesh renderers
// draw primitive meshes (simple models are trees of them); particle effects emit particles that
// the model simulates; a main camera projects between the world and the screen.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color Lerp(const Color& x, const Color& y, float t);  // t clamped
    static Color FromHex(uint32_t rgb, float alpha = 1);
    bool operator==(const Color&) const = default;
};

// Colour and number properties by name; "_Color" and "_EmissionColor" are the main colour and the
// emission, "_Alpha" is the main colour's alpha.
class Material : public Asset {
public:
    Color color{};
    Color emission{0, 0, 0, 1};
    bool transparent = false;
    bool unlit = false;

    void SetColor(std::string_view property, const Color& c);
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;
    bool HasProperty(std::string_view property) const;
    // A copy that a renderer owns; its name ends in " (Instance)".
    std::unique_ptr<Material> Clone() const;
    void CopyPropertiesFrom(const Material& other);
    // Blends every property from `a` towards `b` by `t` (clamped), as renderers' colour flashes do.
    void Lerp(const Material& a, const Material& b, float t);
    std::string name;  // display name (an asset's name when it is one)

private:
    struct FloatProp { std::string name; float value; };
    struct ColorProp { std::string name; Color value; };
    std::vector<FloatProp> floats_;
    std::vector<ColorProp> colors_;
};

enum class PrimitiveMesh { Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone, Wedge };

// Base of what draws; `enabled` hides it.
class Renderer : public Component {
public:
    // The shared material (an asset or someone else's copy).
    Material* sharedMaterial() const { return shared_; }
    void sharedMaterial(Material* m) { shared_ = m; owned_.reset(); }
    // This renderer's own copy of its material, made on first use.
    Material* material();
    void material(const Material& m);  // sets an owned copy
    // The material drawn: the own copy when there is one, else the shared one.
    const Material* drawnMaterial() const { return owned_ ? owned_.get() : shared_; }
    virtual Bounds bounds() const;

private:
    Material* shared_ = nullptr;
    std::unique_ptr<Material> owned_;
};

// A primitive mesh of unit size, placed by the object's transform plus an offset and size.
class MeshRenderer : public Renderer {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Vector3 offset{0};
    Vector3 size{1};
    bool castShadow = false;  // the character's blob shadow
    // A look-only fade: drawn with this share of its material's opacity (below 1: see-through).
    float fade = 1;
    Bounds bounds() const override;
};

// The character's body stand-in (an animated model in a full engine).
class SkinnedMeshRenderer : public MeshRenderer {};

class LineRenderer : public Renderer {
public:
    std::vector<Vector3> positions;  // world space unless useWorldSpace is false
    bool useWorldSpace = true;
    float width = 0.1f;
    Color color{};
    void SetPosition(int index, const Vector3& p);
    int positionCount() const { return static_cast<int>(positions.size()); }
    void positionCount(int n) { positions.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
};

// Emits particles on request and moves them every frame.
class ParticleSystem : public Component {
public:
    Color startColor{1, 1, 1, 1};
    float startSize = 0.2f;
    float startSpeed = 3.0f;
    float startLifetime = 0.6f;
    float gravity = 4.0f;
    float spread = 1.0f;      // 0: straight up, 1: every direction of the upper half
    int burstCount = 12;      // particles emitted by Play()
    int maxParticles = 256;
    bool playOnAwake = false;

    struct Particle { Vector3 position; Vector3 velocity; float age; float lifetime; float size; Color color; };

    void Play();
    void Stop();
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    int emittedTotal() const { return emittedTotal_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void Update() override;

private:
    std::vector<Particle> particles_;
    int emittedTotal_ = 0;
};

struct Screen {
    int width = 1280;
    int height = 720;
    float dpi = 96;
    static Screen& Current();
};

// A perspective camera. The first enabled camera tagged "MainCamera" is the main camera.
class Camera : public Component {
public:
    float fieldOfView = 55;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 400;
    Color backgroundColor = Color::FromHex(0x9fd8f5);

    static Camera* main();
    // Screen point in pixels from the bottom left; z is the distance along the view direction.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Ray ScreenPointToRay(const Vector2& screen) const;
    Matrix4 viewMatrix() const;        // world to view: x right, y up, z forward
    Matrix4 projectionMatrix() const;  // view to clip, z forward mapped to depth [-1, 1]
};

class Light : public Component {
public:
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 1.0f;  // directional along the object's forward axis
};

// Scene-wide look: ambient light, sky and fog.
struct RenderSettings {
    Color ambient{0.55f, 0.58f, 0.65f, 1};
    Color fogColor = Color::FromHex(0xcdeaf7);
    float fogStart = 40;
    float fogEnd = 160;
    bool fog = true;
    static RenderSettings& Current();
};

}  // namespace engine

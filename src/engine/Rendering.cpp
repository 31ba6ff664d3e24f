/*
 * Stores and blends material properties, gives renderers private material copies, simulates
 * particles and converts between world and screen points. Reserved property names go to plain
 * fields, while other names are searched for in small lists. Particles are launched in world space
 * from the emitter's position and then move on their own in Update. The camera's screen
 * conversions both build on its view and projection matrices, and both read the current Screen for
 * the pixel size.
 */
#include "engine/Rendering.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/World.h"

namespace engine {

Color Color::Lerp(const Color& x, const Color& y, float t) {
    t = math::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Unpacks red from the high byte: 0xff8000 gives (1, 0.502, 0).
Color Color::FromHex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}

// ---- Material

void Material::SetColor(std::string_view p, const Color& c) {
    if (p == "_Color") { color = c; return; }
    if (p == "_EmissionColor") { emission = c; return; }
    for (auto& x : colors_) if (x.name == p) { x.value = c; return; }
    colors_.push_back({std::string(p), c});
}
// An unknown name gives transparent black, so use HasProperty to tell a missing colour from a
// stored one.
Color Material::GetColor(std::string_view p) const {
    if (p == "_Color") return color;
    if (p == "_EmissionColor") return emission;
    for (auto& x : colors_) if (x.name == p) return x.value;
    return {0, 0, 0, 0};
}
void Material::SetFloat(std::string_view p, float v) {
    if (p == "_Alpha") { color.a = v; return; }
    for (auto& x : floats_) if (x.name == p) { x.value = v; return; }
    floats_.push_back({std::string(p), v});
}
float Material::GetFloat(std::string_view p) const {
    if (p == "_Alpha") return color.a;
    for (auto& x : floats_) if (x.name == p) return x.value;
    return 0;
}
bool Material::HasProperty(std::string_view p) const {
    if (p == "_Color" || p == "_EmissionColor" || p == "_Alpha") return true;
    for (auto& x : floats_) if (x.name == p) return true;
    for (auto& x : colors_) if (x.name == p) return true;
    return false;
}
std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    m->CopyPropertiesFrom(*this);
    std::string base = name.empty() ? assetName() : name;
    m->name = base + " (Instance)";
    return m;
}
// The name is not copied; Clone sets it separately.
void Material::CopyPropertiesFrom(const Material& o) {
    color = o.color;
    emission = o.emission;
    transparent = o.transparent;
    unlit = o.unlit;
    floats_ = o.floats_;
    colors_ = o.colors_;
}
void Material::Lerp(const Material& a, const Material& b, float t) {
    color = Color::Lerp(a.color, b.color, t);
    emission = Color::Lerp(a.emission, b.emission, t);
    // Color::Lerp clamps its own copy of t, so the float blend below needs this one.
    t = math::Clamp01(t);
    // Walks the names in a; one that b lacks blends towards 0. With 2 in a, 6 in b and t 0.25, the
    // result is 3. If a is this material, each name is found, so the list being walked does not
    // grow.
    for (auto& fa : a.floats_) SetFloat(fa.name, fa.value + (b.GetFloat(fa.name) - fa.value) * t);
    for (auto& ca : a.colors_) SetColor(ca.name, Color::Lerp(ca.value, b.GetColor(ca.name), t));
}

// ---- Renderers

Material* Renderer::material() {
    // The copy belongs to this renderer and no longer follows changes to the shared material. The
    // pointer holds until either material setter replaces or drops the copy.
    if (!owned_) {
        owned_ = shared_ ? shared_->Clone() : std::make_unique<Material>();
    }
    return owned_.get();
}
void Renderer::material(const Material& m) {
    owned_ = m.Clone();
    // Replaces the suffixed name that Clone gave with the source's own name.
    owned_->name = m.name.empty() ? m.assetName() : m.name;
}
Bounds Renderer::bounds() const { return Bounds{transform().position(), Vector3(0)}; }

Bounds MeshRenderer::bounds() const {
    // Box around the rotated, scaled unit mesh.
    Matrix4 m = transform().localToWorldMatrix() * math::TRS(offset, math::Identity(), size);
    Vector3 c = Vector3(m * Vector4(0, 0, 0, 1));
    Vector3 e(0);
    // Each matrix column is a unit mesh axis in world space. Summing the absolute half axes gives
    // the half-size of the enclosing box: a unit cube turned 45 degrees about y reaches 0.707
    // along x and z.
    for (int i = 0; i < 3; ++i) {
        Vector3 axis = Vector3(m[i]) * 0.5f;
        e += glm::abs(axis);
    }
    return Bounds{c, e};
}

// Writing past the end grows the list, so index 3 on an empty line makes four points. Negative
// indices are ignored.
void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= positions.size()) positions.resize(static_cast<std::size_t>(index) + 1);
    positions[static_cast<std::size_t>(index)] = p;
}

// ---- Particles

void ParticleSystem::Awake() {
    // Reserving the cap up front spares Emit from reallocating during play.
    particles_.reserve(static_cast<std::size_t>(maxParticles));
    if (playOnAwake) Play();
}
void ParticleSystem::Play() { Emit(burstCount); }
// Particles appear only inside Emit, so there is no ongoing emission to end; live ones run out
// their lifetime.
void ParticleSystem::Stop() {}
void ParticleSystem::Clear() { particles_.clear(); }
void ParticleSystem::Emit(int count) {
    Random& rnd = Random::Current();
    Vector3 origin = transform().position();
    for (int i = 0; i < count; ++i) {
        ++emittedTotal_;
        if (static_cast<int>(particles_.size()) >= maxParticles) break;
        Vector3 dir = rnd.onUnitSphere();
        // Folding y upwards keeps the direction in the upper half, so blending it with up cannot
        // cancel to a zero vector before the normalize.
        dir.y = std::fabs(dir.y);
        dir = glm::normalize(glm::mix(math::Up, dir, math::Clamp01(spread)) + Vector3(0, 1e-4f, 0));
        particles_.push_back({origin, dir * startSpeed * rnd.Range(0.6f, 1.0f), 0.0f,
                              startLifetime * rnd.Range(0.7f, 1.0f), startSize, startColor});
    }
}
void ParticleSystem::Update() {
    float dt = Time::deltaTime();
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so the move uses the new speed: at gravity 4 and a 0.1
        // s frame, a rise of 3 becomes 2.6 and the particle climbs 0.26.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

// ---- Screen, camera

Screen& Screen::Current() { return World::Current().Singleton<Screen>(); }
RenderSettings& RenderSettings::Current() { return World::Current().Singleton<RenderSettings>(); }

// Returns null when no enabled camera has the tag, so callers must check.
Camera* Camera::main() {
    // Called every frame by followers and projections: the world keeps its cameras apart.
    for (Component* c : World::Current().cameras()) {
        auto* cam = static_cast<Camera*>(c);
        if (cam->isActiveAndEnabled() && cam->gameObject().CompareTag("MainCamera")) return cam;
    }
    return nullptr;
}

Matrix4 Camera::viewMatrix() const {
    // Left-handed view space: the camera's right, up and forward become x, y, z.
    Quaternion inv = math::Inverse(transform().rotation());
    Matrix4 r = glm::mat4_cast(inv);
    // Moves the camera to the origin first, then undoes its rotation. The object's scale plays no
    // part.
    return glm::translate(r, -transform().position());
}
Matrix4 Camera::projectionMatrix() const {
    const Screen& s = Screen::Current();
    float aspect = s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
    return glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, aspect, nearClipPlane, farClipPlane);
}
Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Screen& s = Screen::Current();
    Vector4 view = viewMatrix() * Vector4(world, 1);
    Vector4 clip = projectionMatrix() * view;
    // A point level with the camera has no projection, and dividing by w would blow up. Points
    // behind it do get x and y, but mirrored, so check that z is positive before using them.
    if (std::fabs(clip.w) < 1e-6f) return {0, 0, view.z};
    Vector3 ndc = Vector3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(s.width), (ndc.y * 0.5f + 0.5f) * static_cast<float>(s.height),
            view.z};
}
Ray Camera::ScreenPointToRay(const Vector2& p) const {
    const Screen& s = Screen::Current();
    // Maps pixels to [-1, 1]: x 960 on a 1280 wide screen gives 0.5.
    float nx = s.width > 0 ? p.x / static_cast<float>(s.width) * 2.0f - 1.0f : 0.0f;
    float ny = s.height > 0 ? p.y / static_cast<float>(s.height) * 2.0f - 1.0f : 0.0f;
    Matrix4 inv = glm::inverse(projectionMatrix() * viewMatrix());
    // Unprojects the pixel at the near and far depths; the line between them gives the direction,
    // while the ray itself starts at the camera's position.
    Vector4 a = inv * Vector4(nx, ny, -1, 1), b = inv * Vector4(nx, ny, 1, 1);
    Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
    return Ray{transform().position(), math::Normalized(pb - pa)};
}

}  // namespace engine

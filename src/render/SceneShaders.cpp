/*
 * Builds the GLSL 3.30 source text for the scene's lit meshes, their outlines, the sky, blob
 * shadows, particles and line ribbons; nothing is compiled here. The fogged programs paste in one
 * shared fog block, and the lit faces and their outlines one shared shading block, so an edge gets
 * the same shade and fog as its face. The fog block has to come before the shading block, which
 * reads the uEye it declares. The two stages of a program meet only through the names and types of
 * their in and out variables, so both sides must change together.
 */
#include "render/SceneShaders.h"

namespace render::scene_shaders {

namespace {

// Shared by every shader that sits in the scene: the fog and the light.
constexpr const char* kFogAndLight = R"(
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on
float FogAmount(vec3 world) {
    float d = length(world - uEye);
    return uFog.z * clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
}
)";

}  // namespace

namespace {

// The light on a lit mesh's face, shared by the faces and their edges. A face is flat and the
// light directional, so its shade is the same all over it: worked out at the corners, it costs
// the pixels nothing.
constexpr const char* kShading = R"(
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
vec3 Shade(vec3 normal, vec3 world, vec4 color, vec4 emission) {
    // Flat shading from the face itself: every primitive reads as cut low-poly facets.
    vec3 n = normalize(normal);
    if (dot(n, uEye - world) < 0.0) n = -n;
    vec3 c = color.rgb;
    if (emission.w < 0.5) {
        float diffuse = max(dot(n, -uLightDir), 0.0);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        c = color.rgb * (ambient + uLightColor * diffuse);
    }
    return c + emission.rgb;
}
)";

// The instance attributes of the lit meshes.
constexpr const char* kInstance = R"(
layout(location = 1) in vec4 iM0;
layout(location = 2) in vec4 iM1;
layout(location = 3) in vec4 iM2;
layout(location = 4) in vec4 iM3;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec4 iEmission;
layout(location = 11) in vec3 iN0;  // the normal matrix, worked out once an instance
layout(location = 12) in vec3 iN1;
layout(location = 13) in vec3 iN2;
)";

}  // namespace

// The result has to be linked with a LitFragment made for the same fog value: Pixel hands over
// vWorld, Vertex hands over vFog and None neither, and a fragment stage that reads an input the
// vertex stage does not write fails to link.
std::string LitVertex(LitFog fog) {
    const char* carried = fog == LitFog::Pixel  ? "out vec3 vWorld;\n"
                          : fog == LitFog::Vertex ? "out float vFog;  // before the clamp: a straight line across a face\n"
                                                  : "";
    // The clamp waits for the fragment stage because clamped corners would bend the ramp. With fog
    // from 50 to 150, corners at 30 and 130 give -0.2 and 0.8, so halfway is 0.3; clamped first,
    // they would give 0 and 0.8, and halfway 0.4.
    const char* set = fog == LitFog::Pixel    ? "    vWorld = w.xyz;\n"
                      : fog == LitFog::Vertex ? "    vFog = (length(w.xyz - uEye) - uFog.x) / max(uFog.y - uFog.x, 0.001);\n"
                                              : "";
    // One flat colour is right for the whole triangle because its corners share a normal, and the
    // eye lies on the same side of the plane from any of them, so Shade flips the normal alike at
    // each. The attribute locations here and in kInstance must match the vertex array setup.
    return std::string(R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 7) in vec3 aNormal;
)") + kInstance + R"(
uniform mat4 uViewProj;
flat out vec4 vColor;  // the face's shade and the material's alpha
)" + carried + kFogAndLight + kShading + R"(
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
)" + set + R"(
    // The face's own normal through the instance's stretch: the facets are the mesh's.
    vColor = vec4(Shade(mat3(iN0, iN1, iN2) * aNormal, w.xyz, iColor, iEmission), iColor.a);
    gl_Position = uViewProj * w;
}
)";
}

// nearFade counts only with LitFog::Pixel: the None and Vertex variants return before it is looked
// at, and they carry no world position to measure the fade from.
std::string LitFragment(LitFog fog, bool nearFade) {
    std::string s = std::string(R"(#version 330 core
flat in vec4 vColor;
out vec4 fragColor;
)") + kFogAndLight;
    if (fog == LitFog::None) {
        return s + R"(
void main() {
    fragColor = vColor;
}
)";
    }
    if (fog == LitFog::Vertex) {
        return s + R"(
in float vFog;
void main() {
    fragColor = vec4(mix(vColor.rgb, uFogColor, uFog.z * clamp(vFog, 0.0, 1.0)), vColor.a);
}
)";
    }
    s += "in vec3 vWorld;\n";
    if (!nearFade) {
        return s + R"(
void main() {
    fragColor = vec4(mix(vColor.rgb, uFogColor, FogAmount(vWorld)), vColor.a);
}
)";
    }
    // kNearFadeEnd must stay above 0.8, since smoothstep is undefined otherwise. An opaque mesh
    // keeps alpha 1 and loses pixels instead, so it needs no blending to thin out. The thresholds
    // in the 4 by 4 cell run from 0.5/16 to 15.5/16: at near 0.5 half the pixels survive, at 0
    // none do, and from about 0.97 all do. A colour that is already transparent has its alpha
    // scaled, 0.4 at near 0.5 giving 0.2.
    return s + "const float kNearFadeEnd = " + std::to_string(kNearFadeEnd) + R"(;
void main() {
    // Whatever comes right up to the lens (a part knocked off, a panel passed) thins out into
    // a dither rather than filling the screen.
    float near = smoothstep(0.8, kNearFadeEnd, length(vWorld - uEye));
    float alpha = vColor.a * near;
    if (vColor.a > 0.999 && near < 0.999) {
        vec2 cell = mod(floor(gl_FragCoord.xy), 4.0);
        float threshold = (mod(cell.x + cell.y * 2.0, 4.0) * 4.0 + mod(cell.y, 2.0) * 2.0 + mod(cell.x, 2.0) + 0.5) / 16.0;
        if (near < threshold) discard;
        alpha = 1.0;
    }
    fragColor = vec4(mix(vColor.rgb, uFogColor, FogAmount(vWorld)), alpha);
}
)";
}

// The outlines of opaque meshes, drawn over them and what lies behind: a strip two pixels wide
// along each edge where a face turned to the eye meets one turned away (the renderer picks those
// edges and gives each strip's four corners the edge's ends in the world and the seen face's
// normal), in the colour of the face that is seen, as opaque as a line one pixel wide would cover
// the pixel. That gives the silhouettes the in-between shades four samples a pixel would, on the
// few pixels along them.
std::string EdgeVertex() {
    // Positions are worked out in pixels to agree with gl_FragCoord, then multiplied by the end's
    // own w so that the perspective divide lands them there again. An edge from (100, 50) to (200,
    // 50) has across (0, 1) and vLine (0, 1, -50), so a pixel centre at y 50.5 is 0.5 away. The
    // strip also runs a pixel past each end, from x 99 to 201. All four corners need the same two
    // ends and normal, because vLine and vColor are flat.
    return std::string(R"(#version 330 core
layout(location = 0) in vec3 aFrom;
layout(location = 1) in vec3 aTo;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aEmission;
layout(location = 5) in vec2 aCorner;  // along, across
uniform mat4 uViewProj;
uniform vec2 uViewport;
out vec3 vWorld;
flat out vec3 vColor;  // the seen face's shade
flat out vec3 vLine;  // the edge on the screen: dot(vec3(pixel, 1), vLine) is the distance to it
const float kHalfWidth = 1.0;  // pixels
// The strip's depth is that of the edge a hundredth farther from the eye: a strip gives way to
// any surface at the edge's own depth, so the rim of a thing that lies on the track (a lane
// line's side, a centimetre high) does not paint a line along it; the sky and things well behind
// are beyond it at any distance.
const float kDepthBehind = 1.01;
)") + kFogAndLight + kShading + R"(
void main() {
    vec4 cf = uViewProj * vec4(aFrom, 1.0);
    vec4 ct = uViewProj * vec4(aTo, 1.0);
    vec2 sf = (cf.xy / cf.w * 0.5 + 0.5) * uViewport;
    vec2 st = (ct.xy / ct.w * 0.5 + 0.5) * uViewport;
    float len = length(st - sf);
    // Too close to the lens to be put on the screen, or seen end on: every corner of the strip
    // goes beyond the far plane, and the strip is not drawn.
    if (min(cf.w, ct.w) < 0.05 || len < 1e-3) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }
    vec2 dir = (st - sf) / len;
    vec2 across = vec2(-dir.y, dir.x);
    vLine = vec3(across, -dot(across, sf));
    bool atTo = aCorner.x > 0.5;
    vec4 c = atTo ? ct : cf;
    vec2 s = (atTo ? st : sf) + (across * aCorner.y + dir * (atTo ? 1.0 : -1.0)) * kHalfWidth;
    c.xy = (s / uViewport * 2.0 - 1.0) * c.w;
    vWorld = atTo ? aTo : aFrom;
    vColor = Shade(aNormal, vWorld, aColor, aEmission);
    vec4 behind = uViewProj * vec4(uEye + (vWorld - uEye) * kDepthBehind, 1.0);
    c.z = behind.z / behind.w * c.w;
    gl_Position = c;
}
)";
}

std::string EdgeFragment() {
    // Coverage is 0.75 on the edge, 0.25 at half a pixel and zero from 0.75 of a pixel, inside the
    // strip's half width of one, so the strip's own border never shows. It goes out as alpha and
    // needs blending to have its effect.
    return std::string(R"(#version 330 core
in vec3 vWorld;
flat in vec3 vColor;
flat in vec3 vLine;
out vec4 fragColor;
)") + kFogAndLight + "const float kNearFadeEnd = " + std::to_string(kNearFadeEnd) + R"(;
void main() {
    float coverage = clamp(0.75 - abs(dot(vec3(gl_FragCoord.xy, 1.0), vLine)), 0.0, 1.0);
    // Faces near the lens are dithered: their outline would show through the gaps.
    if (coverage <= 0.0 || length(vWorld - uEye) < kNearFadeEnd) discard;
    fragColor = vec4(mix(vColor, uFogColor, FogAmount(vWorld)), coverage);
}
)";
}

// The corners are already in clip space, so no camera matrix applies. Their depth is the middle of
// the range, not the far plane: what keeps the sky behind the scene is the caller's draw order and
// depth state.
const char* const kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aColor;
out vec3 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The corners come from gl_VertexID: 0 to 3 give (-1, -1), (1, -1), (-1, 1) and (1, 1), the order
// of a four-vertex triangle strip. Both attributes must therefore advance once an instance. The
// quad lies level at the centre's height.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 iCentre;
layout(location = 1) in vec3 iShape;  // radius x, radius z, strength
uniform mat4 uViewProj;
out vec2 vLocal;
out vec3 vWorld;
flat out float vStrength;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, (gl_VertexID & 2) == 0 ? -1.0 : 1.0);
    vLocal = corner;
    vStrength = iShape.z;
    vWorld = iCentre + vec3(corner.x * iShape.x, 0.0, corner.y * iShape.y);
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

std::string ShadowFragment() {
    // Fog thins the shadow instead of tinting it, so the ground's own fogged colour shows through.
    // Strength 0.5 at r 0.6 gives alpha 0.25, and half fog brings that to 0.125. Beyond r 1 the
    // alpha is zero, which rounds off the quad's corners.
    return std::string(R"(#version 330 core
in vec2 vLocal;
in vec3 vWorld;
flat in float vStrength;
out vec4 fragColor;
)") + kFogAndLight + R"(
void main() {
    float r = length(vLocal);
    float a = vStrength * (1.0 - smoothstep(0.2, 1.0, r)) * (1.0 - FogAmount(vWorld));
    fragColor = vec4(0.12, 0.14, 0.24, a);
}
)";
}

// The quad is spanned by the camera's right and up vectors, so it faces the view. They need unit
// length for iPosSize.w to be the full width in world units, hence the half.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vLocal;
out vec3 vWorld;
flat out vec4 vColor;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, (gl_VertexID & 2) == 0 ? -1.0 : 1.0);
    vLocal = corner;
    vColor = iColor;
    vWorld = iPosSize.xyz + (uCamRight * corner.x + uCamUp * corner.y) * (0.5 * iPosSize.w);
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

std::string ParticleFragment() {
    // The disc is solid out to r 0.6 and half as opaque at 0.8. Fog changes the colour but not the
    // alpha, so a distant particle takes on the fog's colour.
    return std::string(R"(#version 330 core
in vec2 vLocal;
in vec3 vWorld;
flat in vec4 vColor;
out vec4 fragColor;
)") + kFogAndLight + R"(
void main() {
    float r = length(vLocal);
    if (r > 1.0) discard;
    float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, r));
    fragColor = vec4(mix(vColor.rgb, uFogColor, FogAmount(vWorld)), a);
}
)";
}

// Vertices arrive in world space with the ribbon's width already built in. The colour is not flat,
// so it blends between vertices along the ribbon.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

std::string LineFragment() {
    return std::string(R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
out vec4 fragColor;
)") + kFogAndLight + R"(
void main() {
    fragColor = vec4(mix(vColor.rgb, uFogColor, FogAmount(vWorld)), vColor.a);
}
)";
}

}  // namespace render::scene_shaders

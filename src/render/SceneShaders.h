#pragma once
// The GLSL sources of the scene's shaders: lit meshes and their outlines, blob shadows, particles and
// lines. The fragment shaders share one fog-and-light block.
#include <string>

namespace render::scene_shaders {

// Nearer to the eye than this, a lit mesh dithers away (it would fill the screen otherwise).
inline constexpr float kNearFadeEnd = 2.6f;

std::string LitVertex();
// `nearFade`: the variant for meshes within reach of the fade (its discard costs every pixel).
std::string LitFragment(bool nearFade);
std::string EdgeVertex();
std::string EdgeFragment();
// The sky's fade: a strip across the screen in colours given at its corners.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kShadowVertex;
std::string ShadowFragment();
extern const char* const kParticleVertex;
std::string ParticleFragment();
extern const char* const kLineVertex;
std::string LineFragment();

}  // namespace render::scene_shaders

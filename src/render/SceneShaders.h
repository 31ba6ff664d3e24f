#pragma once
// The GLSL sources of the scene's shaders: lit meshes and their outlines, blob shadows, particles and
// lines. The fragment shaders share one fog-and-light block.
#include <string>

namespace render::scene_shaders {

extern const char* const kLitVertex;
std::string LitFragment();
extern const char* const kEdgeVertex;
std::string EdgeFragment();
extern const char* const kShadowVertex;
std::string ShadowFragment();
extern const char* const kParticleVertex;
std::string ParticleFragment();
extern const char* const kLineVertex;
std::string LineFragment();

}  // namespace render::scene_shaders

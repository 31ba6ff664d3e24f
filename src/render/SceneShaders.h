#pragma once
// The GLSL sources of the scene's shaders: lit meshes and their outlines, blob shadows, particles and
// lines. The fragment shaders share one fog-and-light block.
#include <string>

namespace render::scene_shaders {

// Nearer to the eye than this, a lit mesh dithers away (it would fill the screen otherwise).
inline constexpr float kNearFadeEnd = 2.6f;

// How a lit mesh's pixels take the fog. The software GL pays for every value carried from the
// corners to the pixels, so each mesh is drawn with the least its place in the fog needs: none
// wholly nearer than where the fog starts; worked out at the corners and carried in a straight
// line across the faces where that is as good as exact (a face small beside its distance, as a
// distance is nearly straight across it); from the position at each pixel otherwise.
enum class LitFog { None, Vertex, Pixel };
std::string LitVertex(LitFog fog);
// `nearFade`: the variant for meshes within reach of the fade (its discard costs every pixel);
// its fog is the pixel's.
std::string LitFragment(LitFog fog, bool nearFade = false);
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

// Programs are compiled once per GL context and shared by every renderer made in it, until the
// context's owner releases them.
#include "render/Shader.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/RenderSupport.h"

namespace {

constexpr const char* kVertex =
    "#version 330 core\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
constexpr const char* kFragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";

TEST(SharedShader, OneProgramPerNameUntilTheContextReleasesThem) {
    render_test::Context();
    const render::Shader& first = render::SharedShader("shared-test", kVertex, kFragment);
    EXPECT_EQ(&render::SharedShader("shared-test", kVertex, kFragment), &first) << "compiled once";
    const GLuint id = first.id();
    EXPECT_TRUE(glIsProgram(id));

    render::ReleaseSharedShaders(SDL_GL_GetCurrentContext());
    EXPECT_FALSE(glIsProgram(id)) << "released with the context";
    const render::Shader& again = render::SharedShader("shared-test", kVertex, kFragment);
    EXPECT_TRUE(glIsProgram(again.id()));
    // The other renderers of this test program take theirs again on their next construction.
    render::ReleaseSharedShaders(SDL_GL_GetCurrentContext());
}

}  // namespace

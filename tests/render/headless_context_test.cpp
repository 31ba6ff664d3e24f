// A shot makes its GL context and compiles its programs on a thread of its own while the world is
// built, then draws on the main thread: the context, and the programs kept for it, go with it.
#include "render/HeadlessContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "render/Offscreen.h"
#include "render/Shader.h"

namespace {

// One triangle over the whole frame, in one colour.
constexpr const char* kFullFrameVertex =
    "#version 330 core\n"
    "void main() { vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
    "              gl_Position = vec4(p, 0.0, 1.0); }\n";
constexpr const char* kOrangeFragment =
    "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.5, 0.0, 1.0); }\n";

TEST(HeadlessContext, DrawsOnTheThreadItIsHandedToWithTheProgramsCompiledBeforeIt) {
    std::unique_ptr<render::HeadlessContext> context;
    const render::Shader* compiled = nullptr;
    std::thread maker([&] {
        context = std::make_unique<render::HeadlessContext>();
        compiled = &render::SharedShader("handed-over", kFullFrameVertex, kOrangeFragment);
        context->LetGo();
    });
    maker.join();
    ASSERT_TRUE(context && compiled);

    context->MakeCurrent();
    const render::Shader& program = render::SharedShader("handed-over", kFullFrameVertex, kOrangeFragment);
    EXPECT_EQ(&program, compiled) << "the context's programs are its own on any thread, not compiled again";
    render::Framebuffer target(8, 8);
    target.Bind();
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glViewport(0, 0, 8, 8);
    program.Use();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    const std::vector<std::uint8_t> pixels = target.ReadPixels();
    glDeleteVertexArrays(1, &vao);
    ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_EQ(pixels[i], 255);
        EXPECT_NEAR(pixels[i + 1], 128, 1);
        EXPECT_EQ(pixels[i + 2], 0);
    }
}

}  // namespace

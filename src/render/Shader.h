#pragma once
// A linked GL program from vertex and fragment sources; compile and link errors throw with the
// driver's log, naming the program. Renderers take theirs from the shared ones of the context.
#include <epoxy/gl.h>

#include <string>

namespace render {

class Shader {
public:
    Shader() = default;
    Shader(const char* name, const char* vertexSource, const char* fragmentSource);
    ~Shader();
    Shader(Shader&& o) noexcept;
    Shader& operator=(Shader&& o) noexcept;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    GLuint id() const { return id_; }
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

// The program called `name` in the current GL context, compiled on its first request there:
// every renderer made in one context shares it, so a process compiles each program once.
const Shader& SharedShader(const char* name, const char* vertexSource, const char* fragmentSource);
// Names the context just made current on this thread (null: none), as its owner knows it: the
// shared programs are kept by that name. Window and HeadlessContext call it.
void NoteCurrentContext(void* context);
// Deletes the shared programs of `context`, which must be current and have no renderer left;
// its owner calls it before the context goes.
void ReleaseSharedShaders(void* context);

}  // namespace render

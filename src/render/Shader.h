#pragma once
// A linked GL program from vertex and fragment sources; compile and link errors throw with the
// driver's log, naming the program.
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

}  // namespace render

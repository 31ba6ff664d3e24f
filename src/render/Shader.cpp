#include "render/Shader.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace render {

namespace {
#ifdef __EMSCRIPTEN__
// The shaders are written for GL 3.3 core; WebGL 2 takes the same code as GLSL ES 3.00 once its
// version line is swapped and default precisions are given.
std::string ForTheWeb(const char* source) {
    constexpr std::string_view kCore = "#version 330 core";
    std::string_view text(source);
    if (text.starts_with(kCore)) text.remove_prefix(kCore.size());
    return std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n"
                       "precision highp sampler2D;\nprecision highp sampler2DShadow;\n") +
           std::string(text);
}
#endif

GLuint Compile(const char* name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
#ifdef __EMSCRIPTEN__
    const std::string web = ForTheWeb(source);
    source = web.c_str();
#endif
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader '") + name + "' (" +
                                 (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + log);
    }
    return s;
}
struct SharedEntry {
    void* context;
    std::string name;
    std::unique_ptr<Shader> shader;  // stays at its address while the list grows
};
// Never destroyed: at exit the driver may be gone before the programs could be deleted; a
// context's owner releases them while it still can.
std::vector<SharedEntry>& Shared() {
    static auto* entries = new std::vector<SharedEntry>();
    return *entries;
}

thread_local void* current = nullptr;

}  // namespace

void NoteCurrentContext(void* context) { current = context; }

const Shader& SharedShader(const char* name, const char* vs, const char* fs) {
    void* context = current;
    for (const SharedEntry& e : Shared())
        if (e.context == context && e.name == name) return *e.shader;
    auto shader = std::make_unique<Shader>(name, vs, fs);
    Shared().push_back({context, name, std::move(shader)});
    return *Shared().back().shader;
}

void ReleaseSharedShaders(void* context) {
    std::erase_if(Shared(), [context](const SharedEntry& e) { return e.context == context; });
}

Shader::Shader(const char* name, const char* vs, const char* fs) {
    GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs);
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(std::string("shader '") + name + "' does not link: " + log);
    }
}

Shader::~Shader() {
    if (id_) glDeleteProgram(id_);
}
Shader::Shader(Shader&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
Shader& Shader::operator=(Shader&& o) noexcept {
    std::swap(id_, o.id_);
    return *this;
}

}  // namespace render

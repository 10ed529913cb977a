/*
 * Turns a pair of GLSL sources into a linked GL program: each stage is compiled, both are linked,
 * and the result replaces the held one only on success. A failure at any step frees what that
 * attempt made and reports the driver's log.
 */
#include "app/player/GlProgram.h"

#include <vector>

namespace pv {

namespace {
// The driver's log of a shader or program, via the matching pair of GL getters.
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint len = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the terminating zero; with no log it is 0, and the single zero
    // byte kept here yields an empty string.
    std::vector<char> log(size_t(len > 1 ? len : 1), '\0');
    getLog(object, len, nullptr, log.data());
    return log.data();
}

GLuint compile(GLenum type, const char* src, const char* name, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (error)
            *error = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                     " shader does not compile: " + infoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

// Needs the GL context still current if a program was built.
GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* name, const char* vs, const char* fs, std::string* error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, name, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, name, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Still attached, the shaders are only marked for deletion and go with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = std::string(name) + " program does not link: " + infoLog(p, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(p);
        return false;
    }
    // Locations looked up from the old program must be fetched again after this.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    return true;
}

}  // namespace pv

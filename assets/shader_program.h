// Builds linked GL programs from GLSL files: vertex+fragment, +geometry, and compute; and the
// variants of those programs that the settings ask for, from the files' text with lines
// changed.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

#include "load_failures.h"

// Compiles and links the two files, printing progress and the driver's logs on standard
// output. Returns the program even when a compile or the link failed; returns 0 only when
// the vertex file cannot be opened (after a message). Given `failures`, adds to it each file
// that cannot be read ("PATH: REASON"), each failed compile (its log, every line after the
// file's path) and a failed link (its log, after the program's files).
GLuint buildShaderProgram(const char* vertexPath, const char* fragmentPath,
                          LoadFailures* failures = nullptr);

// As buildShaderProgram, with a geometry stage; the shaders are detached after linking.
GLuint buildShaderProgramWithGeometry(const char* vertexPath, const char* fragmentPath,
                                      const char* geometryPath, LoadFailures* failures = nullptr);

// Compiles and links one compute file, printing two progress lines and no logs.
// A missing file is compiled as an empty source; the program is returned all the same.
GLuint buildComputeProgram(const char* computePath);

// Why the program buildComputeProgram made from `computePath` is not usable: empty when it
// linked; otherwise the compile log of its shader (or the link log), every line after the
// path. Asks the driver for the program's status and logs: call it only on suspicion, when
// the program shows it is broken (uniforms the file uses are missing), not on every start.
std::string describeComputeFailure(GLuint program, const char* computePath);

// The file's lines, each followed by one line feed; empty (after a message) when the file
// cannot be opened.
std::string readShaderSourceLines(const char* path);

// Replaces the first `from` in `source` by `to`; false, and `source` unchanged, when the text
// lacks it (a shader file changed since the variant was written).
bool patchShaderSource(std::string& source, const std::string& from, const std::string& to);

// One stage of a program built from text: GL_VERTEX_SHADER, GL_FRAGMENT_SHADER or
// GL_GEOMETRY_SHADER, and its source.
struct ShaderText {
  GLenum type;
  std::string source;
};

// Compiles the stages and links them into a program, each shader detached and deleted once
// linked. A stage that does not compile, and a link that fails, each print one line on
// standard error: "room_demo: NAME: the vertex stage did not compile: LOG" or "room_demo:
// NAME did not link: LOG". Returns the program all the same (it draws nothing after a
// failure, as a broken file's does).
GLuint buildProgramFromText(const std::vector<ShaderText>& stages, const char* name);

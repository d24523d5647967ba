// Builds linked GL programs from GLSL files: vertex+fragment, +geometry, and compute.
#pragma once

#include <GL/glew.h>

#include <string>

// Compiles and links the two files, printing progress and the driver's logs on standard
// output. Returns the program even when a compile or the link failed; returns 0 only when
// the vertex file cannot be opened (after a message).
GLuint buildShaderProgram(const char* vertexPath, const char* fragmentPath);

// As buildShaderProgram, with a geometry stage; the shaders are detached after linking.
GLuint buildShaderProgramWithGeometry(const char* vertexPath, const char* fragmentPath,
                                      const char* geometryPath);

// Compiles and links one compute file, printing two progress lines and no logs.
// A missing file is compiled as an empty source; the program is returned all the same.
GLuint buildComputeProgram(const char* computePath);

// The file's lines, each followed by one line feed; empty (after a message) when the file
// cannot be opened.
std::string readShaderSourceLines(const char* path);

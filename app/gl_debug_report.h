// Prints every OpenGL debug message as a six-line block on standard output.
#pragma once

#include <GL/glew.h>

#include <cstdio>

// The debug-output callback installed at start-up. Drops four chatty driver ids,
// prints everything else; never changes the program's course.
void GLAPIENTRY reportGlDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                                     GLsizei length, const GLchar* message, const void* userParam);

// The same block written to `out`, so that the exact text can be checked.
// Each line is flushed as soon as it is written.
void writeGlDebugMessage(std::FILE* out, GLenum source, GLenum type, GLuint id, GLenum severity,
                         const GLchar* message);

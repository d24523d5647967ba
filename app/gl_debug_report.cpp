// Text tables and printing of OpenGL debug messages.
#include "gl_debug_report.h"

#include <cstddef>

namespace {

struct EnumText {
  GLenum value;
  const char* text;
};

// Ids that drivers raise for routine buffer and texture placement notes.
constexpr GLuint ignoredIds[] = {131169, 131185, 131204, 131218};

constexpr EnumText sourceTexts[] = {
    {GL_DEBUG_SOURCE_API, "Source: API"},
    {GL_DEBUG_SOURCE_WINDOW_SYSTEM, "Source: Window System"},
    {GL_DEBUG_SOURCE_SHADER_COMPILER, "Source: Shader Compiler"},
    {GL_DEBUG_SOURCE_THIRD_PARTY, "Source: Third Party"},
    {GL_DEBUG_SOURCE_APPLICATION, "Source: Application"},
    {GL_DEBUG_SOURCE_OTHER, "Source: Other"},
};

constexpr EnumText typeTexts[] = {
    {GL_DEBUG_TYPE_ERROR, "Type: Error"},
    {GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, "Type: Deprecated Behaviour"},
    {GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, "Type: Undefined Behaviour"},
    {GL_DEBUG_TYPE_PORTABILITY, "Type: Portability"},
    {GL_DEBUG_TYPE_PERFORMANCE, "Type: Performance"},
    {GL_DEBUG_TYPE_MARKER, "Type: Marker"},
    {GL_DEBUG_TYPE_PUSH_GROUP, "Type: Push Group"},
    {GL_DEBUG_TYPE_POP_GROUP, "Type: Pop Group"},
    {GL_DEBUG_TYPE_OTHER, "Type: Other"},
};

constexpr EnumText severityTexts[] = {
    {GL_DEBUG_SEVERITY_HIGH, "Severity: high"},
    {GL_DEBUG_SEVERITY_MEDIUM, "Severity: medium"},
    {GL_DEBUG_SEVERITY_LOW, "Severity: low"},
    {GL_DEBUG_SEVERITY_NOTIFICATION, "Severity: notification"},
};

// A value outside the table gives an empty text, so its line stays empty.
template <std::size_t N>
const char* lookUp(const EnumText (&table)[N], GLenum value) {
  for (const EnumText& entry : table) {
    if (entry.value == value) return entry.text;
  }
  return "";
}

void writeLine(std::FILE* out, const char* text) {
  std::fprintf(out, "%s\n", text);
  std::fflush(out);
}

}  // namespace

void writeGlDebugMessage(std::FILE* out, GLenum source, GLenum type, GLuint id, GLenum severity,
                         const GLchar* message) {
  for (GLuint ignored : ignoredIds) {
    if (id == ignored) return;
  }
  writeLine(out, "---------------");
  std::fprintf(out, "Debug message (%u): %s\n", id, message);
  std::fflush(out);
  writeLine(out, lookUp(sourceTexts, source));
  writeLine(out, lookUp(typeTexts, type));
  writeLine(out, lookUp(severityTexts, severity));
  writeLine(out, "");
}

void GLAPIENTRY reportGlDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                                     GLsizei /*length*/, const GLchar* message,
                                     const void* /*userParam*/) {
  writeGlDebugMessage(stdout, source, type, id, severity, message);
}

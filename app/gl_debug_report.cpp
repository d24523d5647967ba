// Text tables and printing of OpenGL debug messages, and the counting of repeated ones.
#include "gl_debug_report.h"

#include <cstddef>
#include <string>

#include "load_failures.h"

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

bool isIgnoredId(GLuint id) {
  for (GLuint ignored : ignoredIds) {
    if (id == ignored) return true;
  }
  return false;
}

// One count line: "Debug message (ID) repeated N more times SPAN: TEXT". The text is cut at
// its first line break, so that each message's count stays on one line. The count goes
// through std::to_string, which leaves no printf length modifier to the C library.
void writeCountLine(std::FILE* out, const RepeatedGlDebugMessage& message,
                    unsigned long long count, const char* span) {
  const std::string text = message.text.substr(0, message.text.find_first_of("\r\n"));
  std::fprintf(out, "Debug message (%u) repeated %s more %s %s: %s\n", message.id,
               std::to_string(count).c_str(), count == 1 ? "time" : "times", span, text.c_str());
  std::fflush(out);
}

// Counted into by the driver's callback, which has no record of its own to reach: the demo
// installs it with a null user parameter.
GlDebugRepeats programRepeats;

}  // namespace

bool countGlDebugMessage(GlDebugRepeats& repeats, GLenum source, GLenum type, GLuint id,
                         GLenum severity, const GLchar* message) {
  const char* text = message != nullptr ? message : "";
  for (RepeatedGlDebugMessage& seen : repeats.messages) {
    if (seen.id == id && seen.source == source && seen.type == type &&
        seen.severity == severity && seen.text == text) {
      seen.timesSeen += 1;
      if (seen.timesSeen <= glDebugMessagePrintLimit) return true;
      seen.repeatsSinceReport += 1;
      return false;
    }
  }
  if (repeats.messages.size() < glDebugRepeatsCapacity) {
    repeats.messages.push_back({source, type, id, severity, text, 1, 0});
  }
  return true;
}

void reportRepeatedGlDebugMessages(GlDebugRepeats& repeats, std::FILE* out, double now) {
  if (!repeats.windowOpen) {
    // Arrivals before the first window are left to the totals: they did not come "in the
    // last second".
    for (RepeatedGlDebugMessage& message : repeats.messages) message.repeatsSinceReport = 0;
    repeats.windowOpen = true;
    repeats.windowStartTime = now;
    return;
  }
  if (now - repeats.windowStartTime < 1.0) return;
  for (RepeatedGlDebugMessage& message : repeats.messages) {
    if (message.repeatsSinceReport == 0) continue;
    writeCountLine(out, message, message.repeatsSinceReport, "in the last second");
    message.repeatsSinceReport = 0;
  }
  // The next window starts now rather than a second after this one: a long frame should not
  // be followed by a burst of windows that each catch up on an empty fraction of a second.
  repeats.windowStartTime = now;
}

void reportGlDebugRepeatTotals(const GlDebugRepeats& repeats, std::FILE* out) {
  for (const RepeatedGlDebugMessage& message : repeats.messages) {
    if (message.timesSeen <= glDebugMessagePrintLimit) continue;
    writeCountLine(out, message, message.timesSeen - glDebugMessagePrintLimit, "in all");
  }
}

GlDebugRepeats& programGlDebugRepeats() { return programRepeats; }

void resetProgramGlDebugRepeats() { programRepeats = GlDebugRepeats{}; }

void writeGlDebugMessage(std::FILE* out, GLenum source, GLenum type, GLuint id, GLenum severity,
                         const GLchar* message) {
  if (isIgnoredId(id)) return;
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
  // The dropped ids are not counted either: they never print, repeated or not.
  if (isIgnoredId(id)) return;
  if (type == GL_DEBUG_TYPE_ERROR) countReportedGlError();
  if (!countGlDebugMessage(programRepeats, source, type, id, severity, message)) return;
  writeGlDebugMessage(stdout, source, type, id, severity, message);
}

// Debug message blocks: exact text for the table cases, and a real driver message.
#include "gl_debug_report.h"
#include "test_files.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string blockFor(GLenum source, GLenum type, GLuint id, GLenum severity, const char* message) {
  std::FILE* out = openScratchFile();
  writeGlDebugMessage(out, source, type, id, severity, message);
  std::string text;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(char(c));
  std::fclose(out);
  return text;
}

TEST(GlDebugReport, PrintsSixLineBlocks) {
  struct Case {
    GLenum source, type, severity;
    GLuint id;
    const char* expected;
  };
  const Case cases[] = {
      {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, 1282,
       "---------------\nDebug message (1282): bad value\nSource: API\nType: Error\n"
       "Severity: high\n\n"},
      {GL_DEBUG_SOURCE_WINDOW_SYSTEM, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR,
       GL_DEBUG_SEVERITY_MEDIUM, 7,
       "---------------\nDebug message (7): bad value\nSource: Window System\n"
       "Type: Deprecated Behaviour\nSeverity: medium\n\n"},
      {GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, GL_DEBUG_SEVERITY_LOW,
       4294967295u,
       "---------------\nDebug message (4294967295): bad value\nSource: Shader Compiler\n"
       "Type: Undefined Behaviour\nSeverity: low\n\n"},
      {GL_DEBUG_SOURCE_THIRD_PARTY, GL_DEBUG_TYPE_PORTABILITY, GL_DEBUG_SEVERITY_NOTIFICATION, 0,
       "---------------\nDebug message (0): bad value\nSource: Third Party\n"
       "Type: Portability\nSeverity: notification\n\n"},
      {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_SEVERITY_HIGH, 1,
       "---------------\nDebug message (1): bad value\nSource: Application\n"
       "Type: Performance\nSeverity: high\n\n"},
      {GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_MARKER, GL_DEBUG_SEVERITY_HIGH, 2,
       "---------------\nDebug message (2): bad value\nSource: Other\nType: Marker\n"
       "Severity: high\n\n"},
      {GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_PUSH_GROUP, GL_DEBUG_SEVERITY_HIGH, 3,
       "---------------\nDebug message (3): bad value\nSource: Other\nType: Push Group\n"
       "Severity: high\n\n"},
      {GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_POP_GROUP, GL_DEBUG_SEVERITY_HIGH, 4,
       "---------------\nDebug message (4): bad value\nSource: Other\nType: Pop Group\n"
       "Severity: high\n\n"},
      {GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_HIGH, 5,
       "---------------\nDebug message (5): bad value\nSource: Other\nType: Other\n"
       "Severity: high\n\n"},
      // Values outside the tables leave their lines empty: still six lines.
      {GL_NONE, GL_NONE, GL_NONE, 6, "---------------\nDebug message (6): bad value\n\n\n\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blockFor(c.source, c.type, c.id, c.severity, "bad value"), c.expected) << c.id;
  }
}

TEST(GlDebugReport, IgnoredIdsPrintNothing) {
  for (GLuint id : {131169u, 131185u, 131204u, 131218u}) {
    for (GLenum severity : {GL_DEBUG_SEVERITY_HIGH, GL_DEBUG_SEVERITY_NOTIFICATION}) {
      EXPECT_EQ(blockFor(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, id, severity, "x"), "") << id;
    }
  }
  // Neighbours of the ignored ids are printed.
  EXPECT_NE(blockFor(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131170, GL_NONE, "x"), "");
}

TEST(GlDebugReport, MessageIsPrintedUpToItsTerminator) {
  testing::internal::CaptureStdout();
  // The length argument says 3, the text is longer: the whole text is printed.
  reportGlDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 9, GL_DEBUG_SEVERITY_HIGH, 3,
                       "the whole message", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "---------------\nDebug message (9): the whole message\nSource: API\nType: Error\n"
            "Severity: high\n\n");
}

TEST(GlDebugReport, DriverErrorsReachTheReporter) {
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(reportGlDebugMessage, nullptr);
  glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);

  testing::internal::CaptureStdout();
  glBindBuffer(GL_TEXTURE_2D, 0);  // not a buffer target: an API error
  const std::string output = testing::internal::GetCapturedStdout();
  glDebugMessageCallback(nullptr, nullptr);

  EXPECT_EQ(output.rfind("---------------\nDebug message (", 0), 0u) << output;
  EXPECT_NE(output.find("\nSource: API\nType: Error\nSeverity: high\n\n"), std::string::npos)
      << output;
}

}  // namespace

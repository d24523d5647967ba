// Debug message blocks: exact text for the table cases, the counting of repeated messages,
// and real driver messages, single and repeated.
#include "gl_debug_report.h"
#include "load_failures.h"
#include "test_files.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What `write` prints to a file of its own.
template <typename Write>
std::string printedBy(Write write) {
  std::FILE* out = openScratchFile();
  write(out);
  std::string text;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(char(c));
  std::fclose(out);
  return text;
}

std::string blockFor(GLenum source, GLenum type, GLuint id, GLenum severity, const char* message) {
  return printedBy(
      [&](std::FILE* out) { writeGlDebugMessage(out, source, type, id, severity, message); });
}

std::string countLinesAt(GlDebugRepeats& repeats, double now) {
  return printedBy([&](std::FILE* out) { reportRepeatedGlDebugMessages(repeats, out, now); });
}

std::string totalLines(const GlDebugRepeats& repeats) {
  return printedBy([&](std::FILE* out) { reportGlDebugRepeatTotals(repeats, out); });
}

// The five values that tell one message from another.
struct Message {
  GLenum source, type;
  GLuint id;
  GLenum severity;
  const char* text;
};

constexpr Message badValue = {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282,
                              GL_DEBUG_SEVERITY_HIGH, "bad value"};

bool count(GlDebugRepeats& repeats, const Message& m) {
  return countGlDebugMessage(repeats, m.source, m.type, m.id, m.severity, m.text);
}

// Whether each of `times` arrivals of `m` is to be printed, in order.
std::vector<bool> arrivals(GlDebugRepeats& repeats, const Message& m, int times) {
  std::vector<bool> printed;
  for (int i = 0; i < times; ++i) printed.push_back(count(repeats, m));
  return printed;
}

const std::vector<bool> threePrintedThenCounted = {true, true, true, false, false};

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
  resetProgramGlDebugRepeats();
  testing::internal::CaptureStdout();
  // The length argument says 3, the text is longer: the whole text is printed.
  reportGlDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 9, GL_DEBUG_SEVERITY_HIGH, 3,
                       "the whole message", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "---------------\nDebug message (9): the whole message\nSource: API\nType: Error\n"
            "Severity: high\n\n");
}

TEST(GlDebugReport, DriverErrorsReachTheReporter) {
  resetProgramGlDebugRepeats();  // an earlier test may have raised the same error already
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(reportGlDebugMessage, nullptr);
  glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);

  testing::internal::CaptureStdout();
  const unsigned long long errorsBefore = glErrorsReported();
  // Not a buffer target: an API error, raised more often than it is printed; each one counts
  // for the loaders that learn of a failed build from the count.
  for (int i = 0; i < 5; ++i) glBindBuffer(GL_TEXTURE_2D, 0);
  glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 7,
                       GL_DEBUG_SEVERITY_NOTIFICATION, -1, "not an error, not counted");
  const unsigned long long errorsSeen = glErrorsReported() - errorsBefore;
  const std::string output = testing::internal::GetCapturedStdout();
  glDebugMessageCallback(nullptr, nullptr);

  EXPECT_EQ(errorsSeen, 5u);

  EXPECT_EQ(output.rfind("---------------\nDebug message (", 0), 0u) << output;
  EXPECT_NE(output.find("\nSource: API\nType: Error\nSeverity: high\n\n"), std::string::npos)
      << output;
}

TEST(GlDebugRepeats, EachDistinctMessagePrintsThreeTimesThenIsCounted) {
  // Each case differs from badValue in one of the five values, and so is a message of its own.
  struct Case {
    const char* differs;
    Message other;
  };
  const Case cases[] = {
      {"source", {GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_ERROR, 1282,
                  GL_DEBUG_SEVERITY_HIGH, "bad value"}},
      {"type", {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_PERFORMANCE, 1282, GL_DEBUG_SEVERITY_HIGH,
                "bad value"}},
      {"id", {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1281, GL_DEBUG_SEVERITY_HIGH,
              "bad value"}},
      {"severity", {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282, GL_DEBUG_SEVERITY_MEDIUM,
                    "bad value"}},
      {"text", {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282, GL_DEBUG_SEVERITY_HIGH,
                "bad values"}},
      {"text cut short", {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282, GL_DEBUG_SEVERITY_HIGH,
                          "bad valu"}},
      {"text case", {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282, GL_DEBUG_SEVERITY_HIGH,
                     "Bad value"}},
      {"text line break", {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282,
                           GL_DEBUG_SEVERITY_HIGH, "bad value\n"}},
  };
  for (const Case& c : cases) {
    GlDebugRepeats repeats;
    EXPECT_EQ(arrivals(repeats, badValue, 5), threePrintedThenCounted) << c.differs;
    EXPECT_EQ(arrivals(repeats, c.other, 5), threePrintedThenCounted) << c.differs;
    EXPECT_FALSE(count(repeats, badValue)) << c.differs;
    ASSERT_EQ(repeats.messages.size(), 2u) << c.differs;
    EXPECT_EQ(repeats.messages[0].timesSeen, 6u) << c.differs;
    EXPECT_EQ(repeats.messages[1].timesSeen, 5u) << c.differs;
  }
}

TEST(GlDebugRepeats, InterleavedMessagesKeepTheirOwnCounts) {
  // A repeat need not follow its previous arrival directly: other messages may come between.
  const Message other = {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1281, GL_DEBUG_SEVERITY_HIGH,
                         "bad enum"};
  GlDebugRepeats repeats;
  std::vector<bool> printed;
  for (int i = 0; i < 4; ++i) {
    printed.push_back(count(repeats, badValue));
    printed.push_back(count(repeats, other));
  }
  EXPECT_EQ(printed, (std::vector<bool>{true, true, true, true, true, true, false, false}));

  // A null text is the empty text.
  const Message empty = {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 5, GL_DEBUG_SEVERITY_HIGH, ""};
  const Message null = {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 5, GL_DEBUG_SEVERITY_HIGH,
                        nullptr};
  EXPECT_EQ(arrivals(repeats, empty, 2), (std::vector<bool>{true, true}));
  EXPECT_EQ(arrivals(repeats, null, 2), (std::vector<bool>{true, false}));
}

TEST(GlDebugRepeats, CountLinesComeOncePerSecondWhileRepeatsCome) {
  // Its text has two lines: the count lines carry the first.
  const Message other = {GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_OTHER, 7,
                         GL_DEBUG_SEVERITY_LOW, "first line\nsecond line"};
  // Each step: arrivals of the two messages, then a report at the clock reading `now`.
  struct Step {
    int badValueArrivals, otherArrivals;
    double now;
    const char* expected;
  };
  const Step steps[] = {
      // The first report opens the window; the repeats before it are left to the totals.
      {5, 4, 0.0, ""},
      {10, 0, 0.5, ""},
      {0, 0, 0.999, ""},
      {0, 2, 1.0,
       "Debug message (1282) repeated 10 more times in the last second: bad value\n"
       "Debug message (7) repeated 2 more times in the last second: first line\n"},
      {0, 0, 1.5, ""},
      {0, 0, 2.2, ""},  // a whole second without repeats: no line
      {1, 0, 2.4, ""},
      {0, 0, 3.2, "Debug message (1282) repeated 1 more time in the last second: bad value\n"},
      // A long frame: one line, then a new window from this reading, not a burst of lines.
      {0, 7, 9.0, "Debug message (7) repeated 7 more times in the last second: first line\n"},
      {3, 0, 9.9, ""},
      {0, 0, 9.95, ""},
      {0, 0, 10.0, "Debug message (1282) repeated 3 more times in the last second: bad value\n"},
  };
  GlDebugRepeats repeats;
  for (const Step& step : steps) {
    arrivals(repeats, badValue, step.badValueArrivals);
    arrivals(repeats, other, step.otherArrivals);
    EXPECT_EQ(countLinesAt(repeats, step.now), step.expected) << step.now;
  }
  // 19 and 13 arrivals, three of each printed.
  EXPECT_EQ(totalLines(repeats),
            "Debug message (1282) repeated 16 more times in all: bad value\n"
            "Debug message (7) repeated 10 more times in all: first line\n");
}

TEST(GlDebugRepeats, TotalsCountEveryUnprintedArrivalOfTheRun) {
  struct Case {
    int arrivals;
    const char* expected;
  };
  const Case cases[] = {
      {0, ""},
      {1, ""},
      {3, ""},  // printed in full every time: nothing to add
      {4, "Debug message (1282) repeated 1 more time in all: bad value\n"},
      {190338, "Debug message (1282) repeated 190335 more times in all: bad value\n"},
  };
  for (const Case& c : cases) {
    GlDebugRepeats repeats;
    // Half before the first window, half within it: the totals hold both, and count lines
    // printed on the way take nothing from them.
    arrivals(repeats, badValue, c.arrivals / 2);
    countLinesAt(repeats, 0.0);
    arrivals(repeats, badValue, c.arrivals - c.arrivals / 2);
    countLinesAt(repeats, 1.0);
    EXPECT_EQ(totalLines(repeats), c.expected) << c.arrivals;
    EXPECT_EQ(totalLines(repeats), c.expected) << "printing the totals changes nothing";
  }
}

TEST(GlDebugRepeats, MessagesPastTheCapacityAreAlwaysPrinted) {
  GlDebugRepeats repeats;
  for (GLuint id = 0; id < glDebugRepeatsCapacity; ++id) {
    EXPECT_TRUE(count(repeats, {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, id,
                                GL_DEBUG_SEVERITY_HIGH, "bad value"}));
  }
  const Message late = {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1000000,
                        GL_DEBUG_SEVERITY_HIGH, "bad value"};
  EXPECT_EQ(arrivals(repeats, late, 5), std::vector<bool>(5, true));
  EXPECT_EQ(repeats.messages.size(), glDebugRepeatsCapacity);
  // The messages in the record are still counted.
  const Message first = {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 0, GL_DEBUG_SEVERITY_HIGH,
                         "bad value"};
  EXPECT_EQ(arrivals(repeats, first, 3), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(totalLines(repeats), "Debug message (0) repeated 1 more time in all: bad value\n");
}

TEST(GlDebugReport, CallbackCountsIntoTheProgramRecord) {
  resetProgramGlDebugRepeats();
  const std::string block =
      "---------------\nDebug message (9): again\nSource: API\nType: Error\nSeverity: high\n\n";
  testing::internal::CaptureStdout();
  for (int i = 0; i < 5; ++i) {
    reportGlDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 9, GL_DEBUG_SEVERITY_HIGH, 5,
                         "again", nullptr);
    // A dropped id is not counted either.
    reportGlDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131185, GL_DEBUG_SEVERITY_LOW,
                         4, "note", nullptr);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), block + block + block);
  EXPECT_EQ(programGlDebugRepeats().messages.size(), 1u);
  EXPECT_EQ(totalLines(programGlDebugRepeats()),
            "Debug message (9) repeated 2 more times in all: again\n");

  // After a reset the message is new again.
  resetProgramGlDebugRepeats();
  EXPECT_TRUE(programGlDebugRepeats().messages.empty());
  EXPECT_FALSE(programGlDebugRepeats().windowOpen);
  testing::internal::CaptureStdout();
  reportGlDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 9, GL_DEBUG_SEVERITY_HIGH, 5,
                       "again", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), block);
  resetProgramGlDebugRepeats();
}

TEST(GlDebugReport, RepeatedDriverErrorPrintsThreeBlocksThenCounts) {
  resetProgramGlDebugRepeats();
  GlDebugRepeats& repeats = programGlDebugRepeats();
  EXPECT_EQ(countLinesAt(repeats, 0.0), "");  // opens the window, as the demo's first frame does
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(reportGlDebugMessage, nullptr);
  glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);

  testing::internal::CaptureStdout();
  for (int i = 0; i < 500; ++i) glBindBuffer(GL_TEXTURE_2D, 0);  // the same API error each time
  const std::string output = testing::internal::GetCapturedStdout();
  glDebugMessageCallback(nullptr, nullptr);
  while (glGetError() != GL_NO_ERROR) {
  }

  // Three identical six-line blocks of the driver's message, nothing more.
  ASSERT_EQ(output.size() % 3, 0u) << output;
  const std::string block = output.substr(0, output.size() / 3);
  EXPECT_EQ(output, block + block + block);
  EXPECT_EQ(block.rfind("---------------\nDebug message (", 0), 0u) << block;
  EXPECT_NE(block.find("\nSource: API\nType: Error\nSeverity: high\n\n"), std::string::npos)
      << block;

  // Its second line, "Debug message (ID): TEXT", gives the start and the end of the counts.
  const std::size_t lineStart = block.find('\n') + 1;
  const std::string line = block.substr(lineStart, block.find('\n', lineStart) - lineStart);
  const std::size_t colon = line.find("): ");
  ASSERT_NE(colon, std::string::npos) << line;
  const std::string start = line.substr(0, colon + 1);
  const std::string text = line.substr(colon + 3);
  EXPECT_EQ(countLinesAt(repeats, 0.5), "");
  EXPECT_EQ(countLinesAt(repeats, 1.0),
            start + " repeated 497 more times in the last second: " + text + "\n");
  EXPECT_EQ(countLinesAt(repeats, 2.0), "");  // the repeats stopped, and so do the lines
  EXPECT_EQ(totalLines(repeats), start + " repeated 497 more times in all: " + text + "\n");
  resetProgramGlDebugRepeats();
}

}  // namespace

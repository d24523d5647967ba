// Prints every OpenGL debug message as a six-line block on standard output; a message that
// repeats identically is printed a few times, then only counted and reported as a count.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// One distinct message: the five values that tell messages apart, and how often it came.
struct RepeatedGlDebugMessage {
  GLenum source = 0;
  GLenum type = 0;
  GLuint id = 0;
  GLenum severity = 0;
  std::string text;
  unsigned long long timesSeen = 0;           // every arrival over the run, printed or not
  unsigned long long repeatsSinceReport = 0;  // arrivals not printed since the last count line
};

// The distinct messages seen so far, in the order they first came, and the one-second window
// of the count report.
struct GlDebugRepeats {
  std::vector<RepeatedGlDebugMessage> messages;
  bool windowOpen = false;       // false until the first reportRepeatedGlDebugMessages call
  double windowStartTime = 0.0;  // clock reading that opened the current window, seconds
};

// A message is printed in full on this many arrivals, then only counted.
constexpr unsigned long long glDebugMessagePrintLimit = 3;

// The record tells this many distinct messages apart. A message first seen when it is full is
// always printed, as if it were new: a run of ever-changing texts cannot grow it without bound.
constexpr std::size_t glDebugRepeatsCapacity = 1024;

// Counts one arrival of a message in `repeats` and tells whether to print its block: true on
// its first glDebugMessagePrintLimit arrivals, false after. Two messages are the same when
// source, type, id, severity and text are all equal. A null `message` counts as empty text.
bool countGlDebugMessage(GlDebugRepeats& repeats, GLenum source, GLenum type, GLuint id,
                         GLenum severity, const GLchar* message);

// Takes this frame's clock reading `now` in seconds. The first call opens a window (arrivals
// before it count only in the totals); once the window has run a whole second, writes one
// line to `out` for each message that arrived and was not printed within it, "Debug message
// (ID) repeated N more times in the last second: TEXT" ("time" when N is 1; the text up to
// its first line break), and opens the next window at `now`. Prints nothing else.
void reportRepeatedGlDebugMessages(GlDebugRepeats& repeats, std::FILE* out, double now);

// For the end of the run: one line to `out` for each message that was left unprinted at least
// once, "Debug message (ID) repeated N more times in all: TEXT", N counting the whole run.
void reportGlDebugRepeatTotals(const GlDebugRepeats& repeats, std::FILE* out);

// The record reportGlDebugMessage counts into, one for the whole program. The demo installs
// the callback as synchronous, so it runs on the thread that makes the GL calls and reads this.
GlDebugRepeats& programGlDebugRepeats();

// For tests: empties the program-wide record, so that one test's messages are new to the next.
void resetProgramGlDebugRepeats();

// The debug-output callback installed at start-up. Drops four chatty driver ids, counts the
// rest in programGlDebugRepeats() and prints those it says to print; never changes the
// program's course.
void GLAPIENTRY reportGlDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                                     GLsizei length, const GLchar* message, const void* userParam);

// The same block written to `out`, so that the exact text can be checked. Prints every
// message but the four dropped ids, repeated or not.
// Each line is flushed as soon as it is written.
void writeGlDebugMessage(std::FILE* out, GLenum source, GLenum type, GLuint id, GLenum severity,
                         const GLchar* message);

// The GL errors the demo's debug reporter has seen in this process, for tests that run the
// demo in-process: any one fails the test, as it would a whole-program run.
#pragma once

#include <string>

#include "gl_debug_report.h"

// Each distinct debug message of type error counted so far, one line each; empty when none.
inline std::string glErrorMessagesSeen() {
  std::string errors;
  for (const RepeatedGlDebugMessage& message : programGlDebugRepeats().messages) {
    if (message.type != GL_DEBUG_TYPE_ERROR) continue;
    errors += "Debug message (" + std::to_string(message.id) + "): " + message.text + "\n";
  }
  return errors;
}

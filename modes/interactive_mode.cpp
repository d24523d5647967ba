// The interactive demo: the frame loop with the user's keys, mouse and window, until Escape
// or a close request. The mode of a run that names no other.
#include <filesystem>
#include <string>
#include <system_error>

#include "keys.h"
#include "mode.h"
#include "window.h"

namespace {

bool interactiveChosen(const CommandLine& /*commandLine*/) { return true; }

// Screenshots go where the demo was started, whichever folder its data is read from.
std::string startFolder;

int prepareInteractiveRun(CommandLine& /*commandLine*/, DemoOptions& /*options*/) {
  std::error_code noFolder;
  startFolder = std::filesystem::current_path(noFolder).string();
  return 0;
}

// Ends with the overlay's objects deleted, before the demo's.
int runInteractively(Demo& demo, const DemoOptions& options, const CommandLine& /*commandLine*/) {
  Controls controls;
  controls.screenshotFolder = startFolder;
  controls.samples = options.quality.samples;
  if (options.window.windowed) {
    controls.windowedPlace.width = options.window.width;
    controls.windowedPlace.height = options.window.height;
  }
  installControls(demo, controls);
  if (options.overlay) toggleOverlay(controls.overlay, demo);
  bool quit = false;
  while (!quit) {
    if (!beforeFrame(demo, controls)) {
      // Minimised: nothing to draw until the window comes back.
      waitForWindowEvents(0.1);
      quit = quitRequested(demo);
      continue;
    }
    drawControlledFrame(demo, controls, options);
    afterFrameDrawn(demo, controls);
    quit = finishFrame(demo);
    afterFrameShown(demo, controls);
  }
  releaseOverlay(controls.overlay);
  return 0;
}

}  // namespace

extern const Mode interactiveMode;
const Mode interactiveMode = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    0,
    "\n"
    "Controls:\n"
    "  Escape       quit (so does closing the window)\n"
    "  F1           show or hide the overlay: frame times, the GPU time of each pass,\n"
    "               the renderer, the tour time, the flakes, the options, the keys\n"
    "  F2           show or hide the settings panel (the mouse works it while it is\n"
    "               shown; free look resumes when it closes)\n"
    "  F3           show or hide the shadow map in the corner (view.shadow-map)\n"
    "  F4           switch wireframe on or off (view.wireframe)\n"
    "  P            pause or resume: the tour and the snow stop\n"
    "  R            start the tour again from 0 s\n"
    "  F12          save the picture (with the overlay if shown) as a PNG in the folder\n"
    "               the demo was started in\n"
    "  F11          switch between full screen and a window\n"
    "  mouse        turn the camera, once the 30-second tour is over\n"
    "  arrow keys   move: Up and Down along the view, Left and Right sideways,\n"
    "               once the tour is over\n",
    interactiveChosen,
    nullptr,
    false,
    false,
    prepareInteractiveRun,
    runInteractively,
    nullptr,
};

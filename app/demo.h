// The demo's whole state and its three phases: start-up, one frame, shutdown.
#pragma once

#include <GL/glew.h>

#include "demo_options.h"
#include "report_clock.h"
#include "render_target.h"
#include "headless_context.h"
#include "room_assets.h"
#include "scene_table.h"
#include "shaded_pass.h"
#include "shadow_map_pass.h"
#include "debug_views.h"
#include "settings.h"
#include "particle_system.h"

struct GLFWwindow;

// Everything the program holds for the whole run; owned by `main`.
struct Demo {
  GLFWwindow* window = nullptr;  // none when headless through EGL
  HeadlessContext headless;      // the context when headless through EGL
  WindowSystemAbilities abilities;  // what the window system gives: input, a swap
  int clientWidth = 0;  // the window's size in screen coordinates: the cursor's space
  int clientHeight = 0;
  int framebufferWidth = 0;  // the frame's size in pixels, the viewport: the window's (larger on
  int framebufferHeight = 0;  // a scaled display), or the off-screen frame's
  FrameTarget frameTarget;  // where frames are drawn: the window, or a multisampled stand-in
  GLuint sceneVertexArray = 0;

  RoomTextures textures{};  // the DDS texture and the image textures, by slot
  RoomMeshes meshes;        // the models, by slot

  ShadedPass shadedPass;
  ShadowMapPass shadowMapPass;
  SceneObjects sceneObjects;  // the fifteen drawables, over the meshes and textures above
  ParticleSystem particles;

  // With no swap to pace them (headless), frames are held to this many in flight, as a swap
  // chain holds them: each ends with a fence, and the one two frames back is waited for.
  GLsync framesInFlight[2] = {};
  long framesFinished = 0;

  // The settings in force (settings.h): the panel changes them between frames, and each
  // frame hands each pass the values it needs.
  Settings settings;
  InspectViews views;            // the shadow-map corner and the light's box, made when first shown
  bool freeLookApplied = false;  // tour.free-look has ended the tour

  int exitStatus = 0;  // after a failed start-up: the status the process should end with

  ReportClock clock;
  std::FILE* frameTimeReport = stdout;  // where the once-a-second frame time goes; null: nowhere
  double loopStartTime = 0.0;
  double frameTime = 0.0;  // this frame's clock reading, taken after the shadow-map pass
  float frameDelta = 0.0f;
};

// Particles are drawn from the first frame but move only once the loop has run this long.
constexpr double particleStartDelay = 13.7;

// Opens the window (full screen unless the options ask for a window), or headless a context
// with no window (window.system must then be headless), and creates every GPU
// resource in order. On failure prints on standard error why (a line for the window system,
// for a quality value beyond the driver's limits, or per file that failed to load), closes
// the window, waits for Enter when standard input is a terminal, and returns false; the
// process should then end with `demo.exitStatus`: -1 for the window system, 2 for a value
// beyond the limits, 1 for the files.
bool startDemo(Demo& demo, const DemoOptions& options = {});

// Draws and advances one frame, up to (not including) the buffer swap, the picture in the
// window's back buffer: runs every step of frameSteps in order.
void renderFrame(Demo& demo);

// One step of the frame. renderFrame is exactly these steps in this order; they are exposed
// so that a benchmark can time each one between the same calls. A frame run without drawing
// (advanceFrameWithoutDrawing) walks the same list and runs, of each step, what changes the
// state that later frames see: `withoutDrawing`, null for a step that only draws.
struct FrameStep {
  const char* name;
  void (*run)(Demo& demo);
  void (*withoutDrawing)(Demo& demo);
};
extern const FrameStep frameSteps[8];

// Swaps and polls (where there is a window to swap and events to poll; with none, waits until
// no more than two frames are in flight), then tells whether the user asked to quit (Escape
// first, then a close request, or an interrupt).
bool finishFrame(Demo& demo);

// Whether the user asked to quit, as of the last event poll: Escape, or a close request; or,
// once stopOnInterrupt was called, Ctrl+C or a termination request.
bool quitRequested(const Demo& demo);


// Prints the totals of repeated debug messages, then deletes every GPU object in the reverse
// of start-up and terminates GLFW.
void shutdownDemo(Demo& demo);

// One frame of the loop with nothing drawn: the `withoutDrawing` part of each frame step, in
// the frame's order (the clock, the camera update the shaded pass makes, the particle step
// past the start delay), then an event poll. Leaves the state a drawn frame would leave, minus
// the pictures; for runs that need the state at a late tour time but the pixels of later
// frames only.
void advanceFrameWithoutDrawing(Demo& demo);

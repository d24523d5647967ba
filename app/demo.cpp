// Start-up order, the frame sequence and the shutdown order of the demo.
#include "demo.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "camera.h"
#include "dds_texture.h"
#include "demo_clock.h"
#include "gl_debug_report.h"
#include "main_window.h"
#include "system.h"
#include "window.h"
#include "window_system.h"

namespace {

// Holds a console window open until the user has read the messages above, when there is a
// user at a terminal to press Enter; never waits on a pipe or a closed stream.
void waitForEnterAtTerminal() {
  if (!inputIsATerminal()) return;
  std::fprintf(stderr, "Press Enter to close.\n");
  for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
  }
}

// The process's status after a failure of the window system.
constexpr int windowSystemFailureStatus = -1;

void closeWindowOrContext(Demo& demo);

// A start-up failure: the message on standard error; the window, if any, is closed (a
// full-screen window would hide the console), then the console is held open until the user
// answers. Sets the status the process should end with.
bool failStartup(Demo& demo, const std::string& message, bool closeContext,
                 int exitStatus = windowSystemFailureStatus) {
  std::fprintf(stderr, "%s\n", message.c_str());
  if (closeContext) closeWindowOrContext(demo);
  mainWindow = nullptr;
  demo.window = nullptr;
  demo.exitStatus = exitStatus;
  waitForEnterAtTerminal();
  return false;
}

// The failures of the files, one per line, each naming its file (a file loaded twice, like
// the room's plane, once).
std::string loadFailureReport(const LoadFailures& failures) {
  std::string report;
  LoadFailures told;
  for (const std::string& failure : failures) {
    if (std::find(told.begin(), told.end(), failure) != told.end()) continue;
    told.push_back(failure);
    report += (report.empty() ? "" : "\n") + failure;
  }
  return report;
}

void installDebugOutput() {
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(reportGlDebugMessage, nullptr);
  glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
}

// Why a quality value the command line gave is beyond the current context's driver, as one
// line; empty when every value fits. Only the limits of the values given are asked for.
std::string qualityBeyondDriver(const QualityOptions& quality) {
  if (quality.shadowMapSizeGiven) {
    GLint texture = 0, viewport[2] = {0, 0}, framebuffer[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_FRAMEBUFFER_WIDTH, &framebuffer[0]);
    glGetIntegerv(GL_MAX_FRAMEBUFFER_HEIGHT, &framebuffer[1]);
    const GLint largest =
        std::min({texture, viewport[0], viewport[1], framebuffer[0], framebuffer[1]});
    if (quality.shadowMapSize > largest) {
      return "--shadow-map-size " + std::to_string(quality.shadowMapSize) + " is larger than " +
             std::to_string(largest) + ", the largest depth map this OpenGL driver draws";
    }
  }
  if (quality.particlesGiven) {
    GLint64 largestBlock = 0;
    GLint groups = 0;
    glGetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &largestBlock);
    glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, 0, &groups);
    const GLint64 bytes = GLint64(quality.particles) * 16;
    const GLint64 mostFlakes = std::min(largestBlock / 16,
                                        (GLint64(groups) - 1) * particleWorkGroupSize + 255);
    if (quality.particles > mostFlakes) {
      return "--particles " + std::to_string(quality.particles) + " is more than " +
             std::to_string(mostFlakes) + ", the most flakes this OpenGL driver steps (" +
             std::to_string(bytes) + " bytes a buffer against its largest storage block of " +
             std::to_string(largestBlock) + ", " + std::to_string(quality.particles / 256 + 1) +
             " work groups against its " + std::to_string(groups) + ")";
    }
  }
  if (quality.samplesGiven) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    if (quality.samples > most) {
      return "--samples " + std::to_string(quality.samples) + " is more than " +
             std::to_string(most) + ", the most samples per pixel this OpenGL driver offers";
    }
  }
  return {};
}

// Closes what the start-up opened: the window and GLFW, or the headless context.
void closeWindowOrContext(Demo& demo) {
  OpenedWindow opened;
  opened.window = demo.window;
  opened.headless = demo.headless;
  closeWindow(opened);
  demo.headless = HeadlessContext{};
  mainWindow = nullptr;
  demo.window = nullptr;
}

// The window and its context, current on this thread: full screen, or a window when asked;
// for a run drawn off-screen, a window that only shows it (visible with input, or hidden when
// headless on a system whose OpenGL needs a window); or headless through EGL, no window.
bool openWindowOrContext(Demo& demo, const DemoOptions& options) {
  const WindowOptions& window = options.window;
  const bool hidden = window.system == WindowSystem::headless;
  OpenedWindow opened;
  std::string failure;
  if (hidden && headlessContextThroughEgl()) {
    failure = openHeadlessWindow(window.frameWidth, window.frameHeight, opened);
  } else {
    WindowRequest request;
    request.system = window.system;
    request.hidden = hidden;
    request.windowed = window.windowed;
    request.width = hidden ? window.frameWidth : window.width;
    request.height = hidden ? window.frameHeight : window.height;
    // A window that only shows an off-screen frame needs no samples of its own, and a
    // single-sample window takes the frame scaled to its size.
    request.samples = options.offscreen || hidden ? 0 : options.quality.samples;
    failure = openWindow(request, opened);
  }
  if (!failure.empty()) return failStartup(demo, failure, false);
  demo.window = opened.window;
  demo.headless = opened.headless;
  demo.clientWidth = opened.clientWidth;
  demo.clientHeight = opened.clientHeight;
  demo.framebufferWidth = opened.framebufferWidth;
  demo.framebufferHeight = opened.framebufferHeight;
  if (demo.window != nullptr && demo.abilities.input && !options.cameraIgnoresInput) {
    mainWindow = demo.window;
  }
  return true;
}

}  // namespace

const char* vsyncName(Vsync vsync) {
  switch (vsync) {
    case Vsync::on:
      return "on";
    case Vsync::off:
      return "off";
    default:
      return "the driver's default";
  }
}

bool startDemo(Demo& demo, const DemoOptions& options) {
  const WindowOptions& window = options.window;
  const QualityOptions& quality = options.quality;
  keepFreedMemory();
  demo.settings = options.settings;
  // The map's size setting starts as the map is made (--shadow-map-size).
  if (demo.settings.shadow.mapSize == ShadowSettings{}.mapSize) {
    demo.settings.shadow.mapSize = quality.shadowMapSize;
  }

  // Window and context.
  demo.abilities = windowSystemAbilities(window.system);
  const bool offscreen = options.offscreen || window.system == WindowSystem::headless;
  if (!openWindowOrContext(demo, options)) return false;

  const std::string notLoaded = loadGlEntryPoints();
  if (!notLoaded.empty()) {
    return failStartup(demo, "Failed to initialize GLEW: " + notLoaded, true);
  }
  if (offscreen) {
    demo.framebufferWidth = window.frameWidth;
    demo.framebufferHeight = window.frameHeight;
    const std::string tooLarge =
        frameTooLargeToDraw(demo.framebufferWidth, demo.framebufferHeight, "--size");
    if (!tooLarge.empty()) return failStartup(demo, "room_demo: " + tooLarge, true, 2);
  } else if (window.windowed) {
    const std::string tooLarge =
        frameTooLargeToDraw(demo.framebufferWidth, demo.framebufferHeight, "--windowed");
    if (!tooLarge.empty()) return failStartup(demo, "room_demo: " + tooLarge, true, 2);
  }
  const std::string beyondDriver = qualityBeyondDriver(quality);
  if (!beyondDriver.empty()) return failStartup(demo, "room_demo: " + beyondDriver, true, 2);
  if (demo.window != nullptr && quality.vsync != Vsync::driverDefault) {
    setSwapInterval(quality.vsync == Vsync::on);
  }
  installDebugOutput();

  // Input: a hidden, unbounded cursor that starts in the middle of the window; Escape alone
  // where the camera takes no input.
  if (demo.window != nullptr && demo.abilities.input) {
    keepKeyPresses(demo.window);
  }
  if (mainWindow != nullptr) {
    holdCursorForCamera(demo.window, demo.clientWidth / 2, demo.clientHeight / 2);
  }

  // Global GL state; blending stays off except inside the particle draw.
  glClearColor(0.0f, 0.0f, 0.4f, 0.0f);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);

  // Four samples per pixel (unless asked otherwise): in the window or in a framebuffer of the
  // demo's own, or off-screen, resolved into a framebuffer that is read back.
  const bool targetMade =
      offscreen ? createOffscreenFrameTarget(demo.frameTarget, demo.framebufferWidth,
                                             demo.framebufferHeight, quality.samples)
                : createFrameTarget(demo.frameTarget, demo.framebufferWidth,
                                    demo.framebufferHeight, quality.samples);
  if (!targetMade) return failStartup(demo, "The multisampled frame buffer is incomplete", true);

  // Every mesh is uploaded and drawn under this vertex array.
  glGenVertexArrays(1, &demo.sceneVertexArray);
  glBindVertexArray(demo.sceneVertexArray);

  // Every file is loaded, whatever failed before it, so that one run names every file at
  // fault; any failure then ends the demo before its first frame.
  LoadFailures failures;

  // Shaded pass program, then the shadow-map pass: its framebuffer must be complete.
  createShadedPass(demo.shadedPass, &failures);
  if (!createShadowMapPass(demo.shadowMapPass, &failures, quality.shadowMapSize)) {
    return failStartup(demo, "Shadow map framebuffer is incomplete", true);
  }

  demo.textures[uvmapTexture] = readDdsTexture(uvmapTextureFile, &failures);
  buildParticlePrograms(demo.particles, &failures);
  loadImageTextures(demo.textures, &failures);

  // Every model read, indexed and uploaded.
  loadRoomMeshes(demo.meshes, &failures);
  if (!failures.empty()) return failStartup(demo, loadFailureReport(failures), true, 1);

  // Scene table: the fifteen objects over the meshes and textures.
  buildSceneTable(demo.meshes, demo.textures, demo.sceneObjects);

  startReportClock(demo.clock, demoClockNow());
  createParticleBuffersAt(demo.particles, options.fixedSeed ? 0 : std::time(nullptr),
                          quality.particles);
  demo.loopStartTime = demoClockNow();
  return true;
}

namespace {

LightPlacement settingsLight(const Settings& settings) {
  return placeLight(settings.light.azimuth, settings.light.elevation);
}

// What of the settings the camera takes: the tour's pace, and free look once asked for.
void tourSettingsStep(Demo& demo) {
  setCameraTourSpeed(demo.settings.tour.speed);
  if (demo.settings.tour.freeLook && !demo.freeLookApplied) setCameraTourTime(cameraTourLength);
  demo.freeLookApplied = demo.settings.tour.freeLook;
}

// 1. Shadow-map pass, at the map's size and from the light the settings ask for.
void shadowMapStep(Demo& demo) {
  ShadowMapPass& pass = demo.shadowMapPass;
  if (demo.settings.shadow.mapSize != pass.size &&
      !resizeShadowMap(pass, demo.settings.shadow.mapSize)) {
    std::fprintf(stderr, "The shadow map framebuffer is incomplete at %d\n", pass.size);
  }
  renderShadowMapPass(pass, demo.sceneVertexArray, demo.sceneObjects,
                      settingsLight(demo.settings));
}

ShadowLookup lookupOf(ShadowFilter filter) {
  switch (filter) {
    case ShadowFilter::nearest:
      return ShadowLookup::nearest;
    case ShadowFilter::tent:
      return ShadowLookup::tent;
    default:
      return ShadowLookup::single;
  }
}

// 2. Frame clock and the once-per-second reports: frame time, and repeated debug messages.
void clockStep(Demo& demo) {
  demo.frameTime = demoClockNow();
  demo.frameDelta = tickReportClock(demo.clock, demo.frameTime, demo.frameTimeReport);
  reportRepeatedGlDebugMessages(programGlDebugRepeats(), stdout, demo.frameTime);
}

// 3. Shaded pass (updates the camera once).
void shadedPassStep(Demo& demo) {
  tourSettingsStep(demo);
  const Settings& settings = demo.settings;
  ShadedLook look;
  look.towardsLight = settingsLight(settings).towardsLight;
  look.wireframe = settings.view.wireframe;
  look.lookup = lookupOf(settings.shadow.filter);
  look.biasScale = settings.shadow.bias;
  renderShadedPass(demo.shadedPass, demo.sceneObjects, demo.shadowMapPass.depthMap,
                   demo.frameTarget.framebuffer, demo.framebufferWidth, demo.framebufferHeight,
                   look);
}

// What of the shaded pass a frame without drawing keeps: the camera's update.
void cameraStep(Demo& demo) {
  tourSettingsStep(demo);
  updateCameraFromInput();
}

// 4. Particle drawing with this frame's camera matrices.
void particleDrawStep(Demo& demo) {
  drawParticles(demo.particles, cameraViewMatrix(), cameraProjectionMatrix(),
                demo.settings.snow.flakes, demo.settings.snow.size);
}

// 5. The views that look inside: the light's box in the room, the shadow map in the corner.
void viewsStep(Demo& demo) {
  const ViewSettings& view = demo.settings.view;
  if (view.lightBox) {
    drawLightBox(demo.views, lightProjectionMatrix() * lightViewMatrix(settingsLight(demo.settings)),
                 cameraProjectionMatrix() * cameraViewMatrix(), demo.frameTarget.framebuffer);
  }
  if (view.shadowMap) {
    drawShadowMapCorner(demo.views, demo.shadowMapPass.depthMap, demo.frameTarget.framebuffer,
                        demo.framebufferWidth, demo.framebufferHeight);
  }
}

// 5. Particle step, only once the start delay has passed (by this frame's clock reading), and
// not while the demo is paused.
void particleMoveStep(Demo& demo) {
  if (!demoClockPaused() && !demo.settings.snow.paused && demo.frameTime - demo.loopStartTime > particleStartDelay) {
    stepParticles(demo.particles, demo.frameDelta);
  }
}

// 6. The shaded pass's attribute arrays are switched off at the end of every frame.
void attributesOffStep(Demo& demo) {
  glBindVertexArray(demo.sceneVertexArray);
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  glDisableVertexAttribArray(2);
}

// 7. The frame into the window, when it was drawn into a multisampled stand-in.
void resolveStep(Demo& demo) { resolveFrameTarget(demo.frameTarget); }

}  // namespace

// The frame, in order.
const FrameStep frameSteps[8] = {
    {"shadow map", shadowMapStep, nullptr},
    {"clock", clockStep, clockStep},
    {"shaded pass", shadedPassStep, cameraStep},
    {"particle draw", particleDrawStep, nullptr},
    {"views", viewsStep, nullptr},
    {"particle step", particleMoveStep, particleMoveStep},
    {"attributes off", attributesOffStep, nullptr},
    {"resolve", resolveStep, nullptr},
};

void renderFrame(Demo& demo) {
  for (const FrameStep& step : frameSteps) step.run(demo);
}

namespace {

// What a swap chain does for a window: the CPU runs at most two frames ahead of the GPU, so
// that a frame's wall time is the GPU's pace, not the time to queue its commands.
void holdFramesInFlight(Demo& demo) {
  GLsync& oldest = demo.framesInFlight[demo.framesFinished % 2];
  if (oldest != nullptr) {
    while (glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) ==
           GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(oldest);
  }
  oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  ++demo.framesFinished;
}

}  // namespace

bool finishFrame(Demo& demo) {
  if (demo.abilities.swap) {
    swapWindow(demo.window);
  } else {
    holdFramesInFlight(demo);
  }
  if (demo.window != nullptr) pollWindowEvents();
  return quitRequested(demo);
}

bool quitRequested(const Demo& demo) {
  if (interruptRequested()) return true;
  if (demo.window == nullptr || !demo.abilities.input) return false;
  return escapeOrCloseRequested(demo.window);
}


void shutdownDemo(Demo& demo) {
  reportGlDebugRepeatTotals(programGlDebugRepeats(), stdout);
  for (GLsync& fence : demo.framesInFlight) {
    if (fence != nullptr) glDeleteSync(fence);
    fence = nullptr;
  }
  releaseInspectViews(demo.views);
  releaseRoomMeshes(demo.meshes);
  releaseParticleSystem(demo.particles);
  releaseShadedPass(demo.shadedPass);
  releaseRoomTextures(demo.textures);  // the DDS texture first, then the image textures
  glDeleteVertexArrays(1, &demo.sceneVertexArray);
  demo.sceneVertexArray = 0;
  releaseShadowMapPass(demo.shadowMapPass);  // program, framebuffer, depth map
  releaseFrameTarget(demo.frameTarget);
  closeWindowOrContext(demo);
}

void advanceFrameWithoutDrawing(Demo& demo) {
  for (const FrameStep& step : frameSteps) {
    if (step.withoutDrawing != nullptr) step.withoutDrawing(demo);
  }
  // The events of finishFrame; there is nothing to swap.
  if (demo.window != nullptr) pollWindowEvents();
}

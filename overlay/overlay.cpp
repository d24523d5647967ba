// The overlay: ImGui's window in the top left corner, over the resolved frame.
#include "overlay.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "camera.h"
#include "demo.h"
#include "demo_clock.h"
#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_opengl3.h"
#include "main_window.h"
#include "window.h"
#include "settings_panel.h"
#include "window_system.h"

namespace {

const char* const keysHelp =
    "F1 overlay   F2 settings   F3 shadow map   F4 wireframe\n"
    "P pause   R restart the tour\n"
    "F12 screenshot   F11 full screen   Esc quit";

void createOverlay(Overlay& overlay, Demo& demo) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the demo
  // The overlay only shows: the mouse stays the camera's, and its cursor stays hidden.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  // A frame drawn off-screen has its own size, and may have no window at all.
  overlay.windowBackEnd = demo.frameTarget.outputFramebuffer == 0;
  if (overlay.windowBackEnd) ImGui_ImplGlfw_InitForOpenGL(demo.window, true);
  ImGui_ImplOpenGL3_Init("#version 450 core");
  createPassTimer(overlay.timer);
  overlay.renderer = glText(GL_RENDERER) + "\nOpenGL " + glText(GL_VERSION) +
                     "\nwindow system: " + windowSystemDescription();
  overlay.created = true;
}

// Takes this frame's wall time (since the previous frame began) and the latest GPU times into
// the graph; the first frame after a show has no previous one and only starts the count.
void recordFrame(Overlay& overlay, const PassTimes& latest) {
  const auto now = std::chrono::steady_clock::now();
  const auto previous = overlay.lastFrameStart;
  overlay.lastFrameStart = now;
  overlay.latest = latest;
  if (previous == std::chrono::steady_clock::time_point{}) return;
  overlay.wallMs[overlay.historyNext] =
      std::chrono::duration<float, std::milli>(now - previous).count();
  overlay.gpuMs[overlay.historyNext] =
      float(std::accumulate(std::begin(latest.ms), std::end(latest.ms), 0.0));
  overlay.historyNext = (overlay.historyNext + 1) % overlayHistory;
  overlay.historyCount = std::min(overlay.historyCount + 1, overlayHistory);
}

// The mean of the graph's last `count` wall times, in milliseconds.
float recentWallMs(const Overlay& overlay, int count) {
  count = std::min(count, overlay.historyCount);
  if (count == 0) return 0.0f;
  float sum = 0.0f;
  for (int i = 1; i <= count; ++i) {
    sum += overlay.wallMs[(overlay.historyNext - i + overlayHistory) % overlayHistory];
  }
  return sum / float(count);
}

void beginUiFrame(const Overlay& overlay, const Demo& demo) {
  // The mouse is ImGui's only while the panel is shown; the overlay alone only shows.
  ImGuiIO& uiIo = ImGui::GetIO();
  if (overlay.panelShown) {
    uiIo.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
  } else {
    uiIo.ConfigFlags |= ImGuiConfigFlags_NoMouse;
  }
  ImGui_ImplOpenGL3_NewFrame();
  if (overlay.windowBackEnd) {
    ImGui_ImplGlfw_NewFrame();
    // Two frames within one clock tick (the layout and the drawn one) would have no time.
    ImGuiIO& io = ImGui::GetIO();
    if (io.DeltaTime <= 0.0f) io.DeltaTime = 1e-6f;
  } else {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(demo.framebufferWidth), float(demo.framebufferHeight));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    const float frameMs = overlay.historyCount > 0 ? overlay.wallMs[(overlay.historyNext +
                                                                     overlayHistory - 1) %
                                                                    overlayHistory]
                                                   : 0.0f;
    io.DeltaTime = frameMs > 0.0f ? frameMs / 1000.0f : 1.0f / 60.0f;
  }
  ImGui::NewFrame();
}

void drawOverlayWindow(const Overlay& overlay, const Demo& demo, const DemoOptions& options) {
  ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f));
  ImGui::SetNextWindowBgAlpha(0.8f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  ImGui::Begin("Room demo", nullptr, flags);
  const float meanMs = recentWallMs(overlay, 30);
  ImGui::Text("%.1f frames/s, %.1f ms a frame (last 30)", meanMs > 0.0f ? 1000.0f / meanMs : 0.0f,
              meanMs);
  const int offset = overlay.historyCount < overlayHistory ? 0 : overlay.historyNext;
  const float* wall = overlay.wallMs;
  const float* gpu = overlay.gpuMs;
  // Both graphs on one scale, from 0 to the longest frame they hold.
  const float top = std::max(1.0f, *std::max_element(wall, wall + overlayHistory));
  char scale[32];
  std::snprintf(scale, sizeof scale, "0 to %.0f ms", double(top));
  ImGui::PlotLines("wall", wall, overlay.historyCount, offset, scale, 0.0f, top,
                   ImVec2(300.0f, 60.0f));
  ImGui::PlotLines("GPU", gpu, overlay.historyCount, offset, scale, 0.0f, top,
                   ImVec2(300.0f, 60.0f));
  for (int pass = 0; pass < timedPassCount; ++pass) {
    ImGui::Text("%-14s %7.2f ms GPU", timedPassNames[pass], overlay.latest.ms[pass]);
  }
  ImGui::Separator();
  ImGui::TextUnformatted(overlay.renderer.c_str());
  const CameraState camera = readCameraState();
  const double tourTime = camera.previousUpdateTime - camera.tourStartTime;
  const char* paused = demoClockPaused() ? ", paused" : "";
  if (tourTime < cameraTourLength) {
    ImGui::Text("tour %.1f s%s", tourTime, paused);
  } else {
    ImGui::Text("free look%s", paused);
  }
  ImGui::Text("flakes %d of %d", demo.particles.liveCount, demo.particles.capacity);
  const QualityOptions& quality = options.quality;
  const char* shown = !overlay.windowBackEnd                        ? "off-screen"
                      : windowIsFullScreen(demo.window)             ? "full screen"
                                                                     : "window";
  ImGui::Text("%dx%d %s, %d samples, shadow map %d, vsync %s", demo.framebufferWidth,
              demo.framebufferHeight, shown,
              frameTargetSamples(demo.frameTarget), quality.shadowMapSize,
              vsyncName(quality.vsync));
  const std::string changed = settingsChanged(demo.settings);
  ImGui::Text("settings: %s", changed.empty() ? "the defaults" : changed.c_str());
  ImGui::Separator();
  ImGui::TextUnformatted(keysHelp);
  ImGui::End();
}

void endUiFrame(const Demo& demo) {
  ImGui::Render();
  // Over the resolved picture: the window's back buffer whatever the frame drew into, or
  // off-screen the framebuffer that is read back.
  glBindFramebuffer(GL_FRAMEBUFFER, demo.frameTarget.outputFramebuffer);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace

void toggleOverlay(Overlay& overlay, Demo& demo) {
  if (!overlay.created) createOverlay(overlay, demo);
  overlay.shown = !overlay.shown;
  overlay.laidOut = false;
  overlay.lastFrameStart = {};
}

void toggleSettingsPanel(Overlay& overlay, Demo& demo) {
  if (!overlay.created) createOverlay(overlay, demo);
  overlay.panelShown = !overlay.panelShown;
  overlay.laidOut = false;
  if (demo.window == nullptr || !overlay.windowBackEnd) return;
  // The camera's window while the panel is shown (none where the camera takes no input).
  static GLFWwindow* cameraWindow = nullptr;
  if (overlay.panelShown) {
    cameraWindow = mainWindow;
    freeCursor(demo.window);
    mainWindow = nullptr;  // the camera reads neither the mouse nor the keys meanwhile
  } else {
    if (cameraWindow != nullptr) holdCursorForCamera(demo.window, cursorAnchorX, cursorAnchorY);
    mainWindow = cameraWindow;
  }
}

void renderFrameWithOverlay(Demo& demo, Overlay& overlay, const DemoOptions& options) {
  if (!overlay.shown && !overlay.panelShown) {
    renderFrame(demo);
    return;
  }
  if (!overlay.shown) {
    renderFrame(demo);
    drawOverlay(overlay, demo, options, overlay.latest);
    return;
  }
  renderTimedFrame(demo, overlay.timer, overlay.timesRead);
  collectPassTimes(overlay.timer, false, overlay.timesRead);
  const PassTimes latest = overlay.timesRead.empty() ? overlay.latest : overlay.timesRead.back();
  overlay.timesRead.clear();
  drawOverlay(overlay, demo, options, latest);
}

void drawOverlay(Overlay& overlay, Demo& demo, const DemoOptions& options,
                 const PassTimes& latest) {
  recordFrame(overlay, latest);
  // A window that sizes itself to its contents is hidden in its first frame, which measures
  // them: just shown, the windows are laid out once without being drawn.
  for (const bool drawn : {overlay.laidOut, true}) {
    beginUiFrame(overlay, demo);
    if (overlay.shown) drawOverlayWindow(overlay, demo, options);
    if (overlay.panelShown) drawSettingsPanel(demo);
    if (drawn) break;
    ImGui::EndFrame();
  }
  overlay.laidOut = true;
  endUiFrame(demo);
}

void releaseOverlay(Overlay& overlay) {
  if (!overlay.created) return;
  releasePassTimer(overlay.timer);
  ImGui_ImplOpenGL3_Shutdown();
  if (overlay.windowBackEnd) ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  overlay = Overlay{};
}

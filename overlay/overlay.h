// The frame-time overlay (Dear ImGui), shown and hidden with F1: a graph of the last frames'
// wall and GPU times, each pass's GPU time, frames per second, the renderer, the tour time,
// the live flakes, the options in force and the keys. Nothing of it exists until it is first
// shown: a run that never shows it makes no call for it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "pass_timer.h"

struct Demo;
struct DemoOptions;

// Frames the graph holds.
constexpr int overlayHistory = 300;

struct Overlay {
  bool created = false;  // ImGui's context, its back-ends and the pass timer exist
  bool windowBackEnd = false;  // ImGui's GLFW back-end is in use: the frame is the window's
  bool shown = false;
  bool panelShown = false;  // the settings panel (F2), beside the overlay
  // ImGui has sized the windows since they were last shown: a window that sizes itself to
  // its contents is hidden in its first frame, which measures them.
  bool laidOut = false;
  PassTimer timer;
  std::vector<PassTimes> timesRead;  // the timer's results not yet taken into the graph
  PassTimes latest;                  // the last frame whose GPU times are known
  float wallMs[overlayHistory] = {};
  float gpuMs[overlayHistory] = {};  // the four passes together
  int historyCount = 0;              // frames in the graph, up to overlayHistory
  int historyNext = 0;               // where the next frame goes
  std::chrono::steady_clock::time_point lastFrameStart;
  std::string renderer;  // the driver's renderer and version, read when first shown
};

// Shows or hides the overlay. The first show makes ImGui's context, its GLFW back-end (whose
// input callbacks call the window's own first; not for a frame drawn off-screen, which the
// overlay then covers at the frame's size) and its OpenGL 3 back-end, and the pass timer;
// needs the demo's context current.
void toggleOverlay(Overlay& overlay, Demo& demo);

// Shows or hides the settings panel (settings_panel.h), making ImGui's context first as
// toggleOverlay does. While it is shown the cursor is free and the mouse works the panel (the
// camera reads no input); hidden, the camera's cursor is held again and free look resumes.
void toggleSettingsPanel(Overlay& overlay, Demo& demo);

// Draws the frame: with the overlay and the panel hidden, renderFrame; shown, the frame with each pass
// timed, then the overlay over the window's back buffer.
void renderFrameWithOverlay(Demo& demo, Overlay& overlay, const DemoOptions& options);

// Draws the overlay over the window's back buffer, the frame's wall time (since the previous
// call) and `latest`, the last GPU times known, taken into it. For a frame timed elsewhere
// (the benchmark's); renderFrameWithOverlay calls it.
void drawOverlay(Overlay& overlay, Demo& demo, const DemoOptions& options,
                 const PassTimes& latest);

// Deletes what the first show made, if anything; before the window's context goes.
void releaseOverlay(Overlay& overlay);

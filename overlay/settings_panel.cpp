// The settings panel's controls, one per setting, in the table's order.
#include "settings_panel.h"

#include <algorithm>

#include "camera.h"
#include "demo.h"
#include "imgui.h"

namespace {

// Edits demo.settings in place through one immediate-mode window, rebuilt on each call, so a
// control's change is in the record as soon as the call returns. It must run between ImGui's
// NewFrame and Render. These names are indexed by ShadowFilter's value, so their order must match
// the enum's.
const char* const filterNames[] = {"single", "nearest", "tent"};

}  // namespace

void drawSettingsPanel(Demo& demo) {
  Settings& s = demo.settings;
  // In a frame 1280 pixels wide the left edge is at 1280 - 340 - 10 = 930.
  ImGui::SetNextWindowPos(
      ImVec2(float(demo.framebufferWidth) - settingsPanelWidth - settingsPanelMargin,
             settingsPanelMargin));
  // A height of 0 lets ImGui fit the height to the controls.
  ImGui::SetNextWindowSize(ImVec2(settingsPanelWidth, 0.0f));
  ImGui::SetNextWindowBgAlpha(0.85f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_AlwaysAutoResize;
  ImGui::Begin("Settings (F2)", nullptr, flags);
  ImGui::PushItemWidth(170.0f);

  ImGui::Checkbox("shadow map (F3)", &s.view.shadowMap);
  ImGui::Checkbox("light's box", &s.view.lightBox);
  ImGui::Checkbox("wireframe (F4)", &s.view.wireframe);

  ImGui::Separator();
  ImGui::TextUnformatted("shadow");
  // Combo works on an int, so the enum is copied out and cast back only on a change.
  int filter = int(s.shadow.filter);
  if (ImGui::Combo("filter", &filter, filterNames, IM_ARRAYSIZE(filterNames))) {
    s.shadow.filter = ShadowFilter(filter);
  }
  ImGui::SliderFloat("bias", &s.shadow.bias, 0.0f, 4.0f, "%.2f");
  ImGui::SliderInt("map size", &s.shadow.mapSize, 512, 8192, "%d",
                   ImGuiSliderFlags_AlwaysClamp);

  ImGui::Separator();
  ImGui::TextUnformatted("light");
  ImGui::SliderFloat("azimuth", &s.light.azimuth, -180.0f, 180.0f, "%.2f",
                     ImGuiSliderFlags_AlwaysClamp);
  ImGui::SliderFloat("elevation", &s.light.elevation, 1.0f, 90.0f, "%.2f",
                     ImGuiSliderFlags_AlwaysClamp);

  ImGui::Separator();
  ImGui::TextUnformatted("snow");
  ImGui::Checkbox("paused", &s.snow.paused);
  // At least 1, so the slider's range stays valid with a capacity of 0.
  const int capacity = std::max(1, demo.particles.capacity);
  // Only the shown value is capped: a setting of 5000 with a capacity of 2000 shows 2000 and stays
  // 5000 until the slider is moved.
  int flakes = std::min(s.snow.flakes, capacity);
  if (ImGui::SliderInt("flakes", &flakes, 1, capacity, "%d", ImGuiSliderFlags_AlwaysClamp)) {
    s.snow.flakes = flakes;
  }
  ImGui::SliderFloat("flake size", &s.snow.size, 0.25f, 4.0f, "%.2f",
                     ImGuiSliderFlags_AlwaysClamp);

  ImGui::Separator();
  ImGui::TextUnformatted("tour");
  ImGui::SliderFloat("speed", &s.tour.speed, 0.25f, 4.0f, "%.2fx", ImGuiSliderFlags_AlwaysClamp);
  // Once the tour is over the slider rests at its right end.
  float tourTime = float(std::min(cameraTourTime(), cameraTourLength));
  if (ImGui::SliderFloat("tour time", &tourTime, 0.0f, float(cameraTourLength), "%.1f s")) {
    setCameraTourTime(double(tourTime));
  }
  // A tour time equal to the tour's length already counts as free look in the overlay's test.
  if (ImGui::Button("free look now")) setCameraTourTime(cameraTourLength);
  ImGui::SameLine();
  ImGui::Checkbox("free look from the start", &s.tour.freeLook);

  ImGui::Separator();
  // Replaces the whole record, the views included.
  if (ImGui::Button("Defaults")) s = Settings{};
  ImGui::PopItemWidth();
  ImGui::End();
}

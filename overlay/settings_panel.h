// The settings panel (F2): a Dear ImGui window beside the overlay whose controls change the
// demo's settings record (settings.h) between frames: the views, the shadow, the light, the
// snow and the tour, and "Defaults", which puts every setting back.
#pragma once

struct Demo;

// The panel's place: the top right corner of the frame, this many pixels wide.
constexpr float settingsPanelWidth = 340.0f;
constexpr float settingsPanelMargin = 10.0f;

// Draws the panel's window into the current ImGui frame, changing `demo.settings` (and the
// camera's tour time, for the tour's slider and "free look now") as its controls are used.
void drawSettingsPanel(Demo& demo);

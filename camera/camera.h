// The viewer: a 30-second scripted tour through the room, then mouse and arrow-key free look.
#pragma once

#include <glm/glm.hpp>

// The camera's whole state. One program-wide instance lives in camera.cpp.
struct CameraState {
  glm::vec3 cameraPosition{-8.0f, 4.0f, 2.0f};  // eye position, world units
  float cameraYaw = 3.14f;                      // heading about world y, radians (not pi)
  float cameraPitch = -0.3f;                    // elevation, radians; positive looks up
  glm::mat4 cameraView{1.0f};                   // view matrix of the last update
  glm::mat4 cameraProjection{1.0f};             // projection matrix of the last update
  bool updated = false;                         // whether the first update has run
  bool cursorHeld = false;   // whether the previous update saw the window focused and left the
  double cursorX = 0.0;      // cursor here (the anchor, unless the window system ignored the
  double cursorY = 0.0;      // move); motion is measured from here
  double previousUpdateTime = 0.0;              // clock reading of the previous update
  double tourStartTime = 0.0;                   // clock reading that is the tour's t = 0
  double tourSpeed = 1.0;        // tour seconds per clock second (setCameraTourSpeed)
  double pendingTourTime = -1.0;  // a tour time asked for before the first update; -1: none
};

// Where each update puts the cursor back, in window coordinates, after reading how far it
// moved since the previous update.
constexpr double cursorAnchorX = 512.0;
constexpr double cursorAnchorY = 384.0;

// The pitch's bound either way, short of straight up or down (pi/2), so that the view never
// turns over.
constexpr float cameraPitchLimit = 1.55f;

// The tour runs while t (seconds since the first update) is below this; free look after.
constexpr double cameraTourLength = 30.0;

// One step of the scripted tour at tour time t (0 <= t < 30): moves `position` along the
// segment's direction by dt seconds of travel, then returns the point to look at, worked
// out from the moved position. Pure arithmetic, no clock and no input.
glm::vec3 followCameraTour(glm::vec3& position, double t, float dt);

// Reads the demo's clock (demo_clock.h), the cursor of `mainWindow` (then puts it back at
// the anchor) and, from t = 30 on, the arrow keys; updates the camera and both matrices.
// Call exactly once per frame. Without a `mainWindow` (a run with no input: headless) there is
// no cursor and no key, and free look holds still. The angles turn only by how far the
// mouse moved the cursor between two updates that both saw the window focused: not at the
// first update, not while another window has the focus (when window systems ignore cursor
// moves), not on the first update after the focus comes back. The pitch stays short of
// straight up and down. A long frame moves the tour in steps of 1/30 s, as frames at that
// rate would; free look moves by at most half a second's travel.
void updateCameraFromInput();

// From the next update on, the tour's time runs `speed` times as fast as the clock (1: the
// demo's own pace, the same arithmetic as before).
void setCameraTourSpeed(double speed);

// Puts the camera at tour time `t` (0 to cameraTourLength; at the length, free look): the
// position replayed along the tour from its start in 1/30 s steps, the tour's time then
// running on from `t`. Before the first update, the first update starts there.
void setCameraTourTime(double t);

// The tour time of the last update (at least cameraTourLength once in free look).
double cameraTourTime();

// Copies of the matrices of the last update; both are the identity before the first one.
glm::mat4 cameraViewMatrix();
glm::mat4 cameraProjectionMatrix();

// A copy of the whole state, for tests and diagnostics.
CameraState readCameraState();

// Puts back the initial state (the next update is a first update again). Tests only: the
// program never resets its camera.
void resetCameraState();

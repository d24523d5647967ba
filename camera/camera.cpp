// The camera tour, mouse turning and arrow-key flight, and the view and projection matrices.
#include "camera.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "demo_clock.h"
#include "main_window.h"

namespace {

constexpr float moveSpeed = 3.0f;    // world units per second
constexpr float turnRate = 0.005f;   // radians per pixel of cursor travel
constexpr float rightAngle = 1.57f;  // between the heading and the right vector (not pi/2)

// A long frame (a stall, a slow machine) moves the tour in steps of a 30-frames-per-second
// frame (tourFrameStep), each with the segment in force at its end, as such frames would: the
// path does not depend on how often frames come, and a stall cannot carry the camera off its
// path.
constexpr double tourStepLength = tourFrameStep;
// Free look moves by at most this much time's worth of travel in one frame, so that a stall
// with a key held does not carry the camera through a wall.
constexpr float freeLookStepLimit = 0.5f;

CameraState camera;

// a + (b - a) * factor per component: the factor stays in double precision, the result is
// stored as float.
glm::vec3 blend(glm::vec3 a, glm::vec3 b, double factor) {
  const glm::vec3 d = b - a;
  return glm::vec3(float(a.x + d.x * factor), float(a.y + d.y * factor),
                   float(a.z + d.z * factor));
}

// Segment 1: the look offset swings from +x through -z to -x.
glm::vec3 swingFromXToMinusX(glm::vec3 position, double t) {
  if (t <= 3.5) return position + glm::vec3(1.0f, 0.0f, 0.0f);
  if (t <= 4.5) return position + glm::vec3(float(4.5 - t), 0.0f, float(3.5 - t));
  return position + glm::vec3(float(4.5 - t), 0.0f, float(t - 5.5));
}

glm::vec3 lookAlongMinusX(glm::vec3 position, double) {
  return position + glm::vec3(-1.0f, 0.0f, 0.0f);
}

glm::vec3 lookAlongPlusX(glm::vec3 position, double) {
  return position + glm::vec3(1.0f, 0.0f, 0.0f);
}

const glm::vec3 warshipPoint(-2.0f, 8.65f, 1.0f);
const glm::vec3 upperShelfPoint(4.0f, 17.0f, 0.0f);
const glm::vec3 roomCentrePoint(0.0f, 9.0f, 0.0f);

// Segment 3: along -x, then from 8.8 s turning towards the warship. The test uses the
// double 8.8, the blend subtracts the float 8.8 widened to double.
glm::vec3 turnToWarship(glm::vec3 position, double t) {
  const glm::vec3 ahead = position + glm::vec3(-2.0f, 0.0f, 0.0f);
  if (t < 8.8) return ahead;
  return blend(ahead, warshipPoint, t - double(8.8f));
}

glm::vec3 lookAtWarship(glm::vec3, double) { return warshipPoint; }

// Segment 7: along +x, then from 14.5 s turning towards the upper shelf over 1.5 s.
glm::vec3 turnToUpperShelf(glm::vec3 position, double t) {
  const glm::vec3 ahead = position + glm::vec3(1.0f, 0.0f, 0.0f);
  if (t <= 14.5) return ahead;
  return blend(ahead, upperShelfPoint, (t - 14.5) / 1.5);
}

glm::vec3 lookAtUpperShelf(glm::vec3, double) { return upperShelfPoint; }

glm::vec3 panToRoomCentre(glm::vec3, double t) {
  return blend(upperShelfPoint, roomCentrePoint, (t - 18.0) / 7.0);
}

glm::vec3 lookAtRoomCentre(glm::vec3, double) { return roomCentrePoint; }

struct TourSegment {
  double endTime;        // the segment applies while t < endTime
  glm::vec3 direction;   // travel per second before the speed; not normalised
  glm::vec3 (*lookTarget)(glm::vec3 movedPosition, double t);
};

const float squareRootOfTwo = std::sqrt(2.0f);

const TourSegment cameraTour[] = {
    {5.5, {1.0f, 0.0f, 0.0f}, swingFromXToMinusX},
    {7.5, {0.0f, 1.0f, 0.0f}, lookAlongMinusX},
    {9.8, {-1.0f, 0.0f, 0.0f}, turnToWarship},
    {11.0, {-squareRootOfTwo, 0.0f, -squareRootOfTwo}, lookAtWarship},
    {12.2, {-squareRootOfTwo, 0.0f, squareRootOfTwo}, lookAtWarship},
    {13.7, {0.0f, 1.0f, 0.0f}, lookAlongPlusX},
    {16.0, {1.0f, 0.0f, 0.0f}, turnToUpperShelf},
    {18.0, {0.0f, 0.0f, 0.0f}, lookAtUpperShelf},
    {25.0, {0.0f, 0.1f, 1.0f}, panToRoomCentre},
    {cameraTourLength, {0.0f, 0.0f, 0.0f}, lookAtRoomCentre},
};

// Free look: the arrow keys in the order they are tested, each moving along an axis.
enum class FreeLookAxis { forward, right };
struct FreeLookKey {
  int key;
  FreeLookAxis axis;
  float sign;
};
const FreeLookKey freeLookKeys[] = {
    {GLFW_KEY_UP, FreeLookAxis::forward, 1.0f},
    {GLFW_KEY_DOWN, FreeLookAxis::forward, -1.0f},
    {GLFW_KEY_RIGHT, FreeLookAxis::right, 1.0f},
    {GLFW_KEY_LEFT, FreeLookAxis::right, -1.0f},
};

}  // namespace

glm::vec3 followCameraTour(glm::vec3& position, double t, float dt) {
  assert(t < cameraTourLength);
  const TourSegment* segment = &cameraTour[0];
  while (segment->endTime <= t && segment != &cameraTour[std::size(cameraTour) - 1]) ++segment;
  position += segment->direction * dt * moveSpeed;
  return segment->lookTarget(position, t);
}

namespace {

// Moves `position` along the tour from tour time `from` to `to` (below the tour's end) and
// returns the point to look at. A step no longer than a 30-frames-per-second frame is one
// step of `dt`, the frame's own; a longer one is split into equal steps of at most that.
glm::vec3 moveAlongTour(glm::vec3& position, double from, double to, float dt) {
  const double gap = to - from;
  // The margin keeps a frame of exactly 1/30 s, whatever its rounding, in one step.
  const int steps = gap > tourStepLength ? int(std::ceil(gap / tourStepLength - 1e-6)) : 1;
  if (steps <= 1) return followCameraTour(position, to, dt);
  const double step = gap / steps;
  glm::vec3 target(0.0f);
  double previous = from;
  for (int k = 1; k <= steps; ++k) {
    const double at = k == steps ? to : from + k * step;
    target = followCameraTour(position, at, float(at - previous));
    previous = at;
  }
  return target;
}

// The mouse turns the camera during the tour too; the tour just does not look at it. Only
// motion counts: the cursor's travel since the previous update left it, while the window
// has kept the focus. An unfocused window's cursor is not the demo's to move (window systems
// ignore the move back to the anchor), and where it stands then is no motion.
void turnByMouse() {
  if (mainWindow == nullptr) return;  // no window, no input: the camera holds its direction
  const bool focused = glfwGetWindowAttrib(mainWindow, GLFW_FOCUSED) == GLFW_TRUE;
  if (!focused) {
    camera.cursorHeld = false;
    return;
  }
  double cursorX = 0.0;
  double cursorY = 0.0;
  glfwGetCursorPos(mainWindow, &cursorX, &cursorY);
  if (camera.cursorHeld) {
    camera.cameraYaw += turnRate * float(camera.cursorX - cursorX);
    camera.cameraPitch += turnRate * float(camera.cursorY - cursorY);
    camera.cameraPitch = std::clamp(camera.cameraPitch, -cameraPitchLimit, cameraPitchLimit);
  }
  glfwSetCursorPos(mainWindow, cursorAnchorX, cursorAnchorY);
  // Where the cursor now is: the anchor, or where it was if the move was not made.
  glfwGetCursorPos(mainWindow, &camera.cursorX, &camera.cursorY);
  camera.cursorHeld = true;
}

}  // namespace

void updateCameraFromInput() {
  if (!camera.updated) {
    camera.previousUpdateTime = demoClockNow();
    camera.tourStartTime = demoClockNow();
    camera.updated = true;
    if (camera.pendingTourTime >= 0.0) {
      const double pending = camera.pendingTourTime;
      camera.pendingTourTime = -1.0;
      setCameraTourTime(pending);
    }
  }
  const double now = demoClockNow();
  // At another speed the tour's start moves, so that its time runs that much faster or slower
  // than the clock; the tour travels by the tour time passed.
  const double previousT = camera.previousUpdateTime - camera.tourStartTime;
  if (camera.tourSpeed != 1.0) {
    camera.tourStartTime -= (now - camera.previousUpdateTime) * (camera.tourSpeed - 1.0);
  }
  const double t = now - camera.tourStartTime;
  const float dt = camera.tourSpeed != 1.0 ? float(t - previousT)
                                           : float(now - camera.previousUpdateTime);

  turnByMouse();

  const float yaw = camera.cameraYaw;
  const float pitch = camera.cameraPitch;
  const glm::vec3 forward(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                          std::cos(pitch) * std::cos(yaw));
  const glm::vec3 right(std::sin(yaw - rightAngle), 0.0f, std::cos(yaw - rightAngle));
  const glm::vec3 up = glm::cross(right, forward);

  glm::vec3 target;
  glm::vec3 viewUp;
  if (t < cameraTourLength) {
    target = moveAlongTour(camera.cameraPosition, previousT, t, dt);
    viewUp = glm::vec3(0.0f, 1.0f, 0.0f);
  } else {
    // A frame that ends the tour first finishes its path.
    if (previousT < cameraTourLength) {
      const double tourEnd = std::nextafter(cameraTourLength, 0.0);
      moveAlongTour(camera.cameraPosition, previousT, tourEnd, float(tourEnd - previousT));
    }
    const float step = std::min(dt, freeLookStepLimit);
    for (const FreeLookKey& k : freeLookKeys) {
      if (mainWindow == nullptr || glfwGetKey(mainWindow, k.key) != GLFW_PRESS) continue;
      const glm::vec3 axis = k.axis == FreeLookAxis::forward ? forward : right;
      camera.cameraPosition += (k.sign * axis) * step * moveSpeed;
    }
    target = camera.cameraPosition + forward;
    viewUp = up;
  }

  camera.cameraProjection = glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 0.1f, 100.0f);
  camera.cameraView = glm::lookAt(camera.cameraPosition, target, viewUp);
  camera.previousUpdateTime = now;
}

void setCameraTourSpeed(double speed) { camera.tourSpeed = speed; }

void setCameraTourTime(double t) {
  if (!camera.updated) {
    camera.pendingTourTime = t;
    return;
  }
  t = std::clamp(t, 0.0, cameraTourLength);
  camera.cameraPosition = CameraState{}.cameraPosition;
  const double end = std::min(t, std::nextafter(cameraTourLength, 0.0));
  if (end > 0.0) moveAlongTour(camera.cameraPosition, 0.0, end, float(end));
  camera.tourStartTime = camera.previousUpdateTime - t;
}

double cameraTourTime() { return camera.previousUpdateTime - camera.tourStartTime; }

glm::mat4 cameraViewMatrix() { return camera.cameraView; }

glm::mat4 cameraProjectionMatrix() { return camera.cameraProjection; }

CameraState readCameraState() { return camera; }

void resetCameraState() { camera = CameraState{}; }

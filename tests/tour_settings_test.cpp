// The tour's settings in the camera: its speed, a tour time set at once (the panel's slider,
// free look now), and a time set before the first update; on the fixed clock, no window.
#include "camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "demo_clock.h"

namespace {

// The camera after updates every 1/30 s of the clock from 0 to `seconds`, at `speed`.
CameraState runTo(double seconds, double speed) {
  resetCameraState();
  setCameraTourSpeed(speed);
  const long frames = std::lround(seconds * 30.0);
  for (long k = 0; k <= frames; ++k) {
    setFixedDemoClock(double(k) / 30.0);
    updateCameraFromInput();
  }
  return readCameraState();
}

float distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b); }

TEST(TourSettings, TheSpeedScalesTheTourTimeAndItsPath) {
  struct Case {
    double clockSeconds, speed, tourSeconds;
  };
  const Case cases[] = {{10.0, 1.0, 10.0}, {5.0, 2.0, 10.0}, {2.5, 4.0, 10.0}, {20.0, 0.5, 10.0},
                        {40.0, 0.25, 10.0}};
  const CameraState own = runTo(10.0, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    const CameraState state = runTo(c.clockSeconds, c.speed);
    EXPECT_NEAR(cameraTourTime(), c.tourSeconds, 1e-9);
    // The same place on the tour, up to where the steps meet the segments' ends: a step
    // travels along the segment its end lies in, up to a 1/30 s step's travel (0.1) off at
    // each of the three ends passed by 10 s.
    EXPECT_LT(distance(state.cameraPosition, own.cameraPosition), 0.35f);
  }
  setCameraTourSpeed(1.0);
}

TEST(TourSettings, ATourTimeSetPutsTheCameraOnTheTourThereAndRunsOnFromIt) {
  for (double at : {0.0, 6.0, 14.5, 20.0, 29.9}) {
    SCOPED_TRACE(at);
    const CameraState drawn = runTo(at, 1.0);
    // Set at once after a first update at clock 100.
    resetCameraState();
    setFixedDemoClock(100.0);
    updateCameraFromInput();
    setCameraTourTime(at);
    EXPECT_NEAR(cameraTourTime(), at, 1e-9);
    EXPECT_LT(distance(readCameraState().cameraPosition, drawn.cameraPosition), 0.05f);
    // Set before the first update: the first update starts there.
    resetCameraState();
    setCameraTourTime(at);
    setFixedDemoClock(50.0);
    updateCameraFromInput();
    EXPECT_NEAR(cameraTourTime(), at, 1e-9);
    EXPECT_LT(distance(readCameraState().cameraPosition, drawn.cameraPosition), 0.05f);
    // And runs on from there with the clock.
    setFixedDemoClock(50.0 + 1.0 / 30.0);
    updateCameraFromInput();
    EXPECT_NEAR(cameraTourTime(), at + 1.0 / 30.0, 1e-9);
  }
  // Free look now: the tour's end, and the camera stays in free look.
  resetCameraState();
  setFixedDemoClock(3.0);
  updateCameraFromInput();
  setCameraTourTime(cameraTourLength);
  setFixedDemoClock(3.5);
  updateCameraFromInput();
  EXPECT_GE(cameraTourTime(), cameraTourLength);
  // Where the tour ends, as a run through the whole tour leaves it, up to one 1/30 s step's
  // travel (0.1) where the replay's steps and the frames meet a segment's end differently.
  const glm::vec3 freeLookPlace = readCameraState().cameraPosition;
  EXPECT_LT(distance(freeLookPlace, runTo(31.0, 1.0).cameraPosition), 0.15f);
}

}  // namespace

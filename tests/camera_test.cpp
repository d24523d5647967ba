// Camera: tour arithmetic at exact times, and whole updates driven by the GLFW clock, the
// cursor and real key events on a focused window of the virtual display.
#include "camera.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX  // windows.h's min and max macros would hide std::min and std::max
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <glm/gtc/matrix_transform.hpp>

#include "demo_clock.h"
#include "main_window.h"

namespace {

// The timer under the demo's clock: the camera reads exactly the time a test sets, however
// long the machine takes between setting and reading it.
double testClock = 0.0;

double readTestClock() { return testClock; }

void setTestClock(double seconds) {
  setDemoClockTimer(readTestClock);
  testClock = seconds;
}

void expectVecNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
  }
}

void expectMatNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << c << r;
  }
}

// The direction a right-handed view matrix looks along, in world space.
glm::vec3 viewDirection(const glm::mat4& view) {
  return -glm::vec3(view[0][2], view[1][2], view[2][2]);
}

// ---- The tour's arithmetic at exact times, no clock and no window. ----

TEST(CameraTour, LookTargetsAtExactTimes) {
  // dt = 0 leaves the position where it is, so the target shows the segment's look rule.
  struct Case {
    double t;
    bool fromPosition;  // the expected value is an offset from the position
    glm::vec3 expected;
  };
  const Case cases[] = {
      {0.0, true, {1.0f, 0.0f, 0.0f}},
      {3.5, true, {1.0f, 0.0f, 0.0f}},  // the last instant of the fixed +x offset
      {4.0, true, {0.5f, 0.0f, -0.5f}},
      {4.5, true, {0.0f, 0.0f, -1.0f}},
      {5.0, true, {-0.5f, 0.0f, -0.5f}},
      {5.5, true, {-1.0f, 0.0f, 0.0f}},  // segment 2 takes over without a jump
      {7.5, true, {-2.0f, 0.0f, 0.0f}},  // segment 3 before its turn
      {9.8, false, {-2.0f, 8.65f, 1.0f}},
      {12.2, true, {1.0f, 0.0f, 0.0f}},  // the one jump inside the tour
      {13.7, true, {1.0f, 0.0f, 0.0f}},
      {14.5, true, {1.0f, 0.0f, 0.0f}},  // the last instant before segment 7 turns
      {16.0, false, {4.0f, 17.0f, 0.0f}},
      {18.0, false, {4.0f, 17.0f, 0.0f}},
      {21.5, false, {2.0f, 13.0f, 0.0f}},
      {25.0, false, {0.0f, 9.0f, 0.0f}},
      {29.999, false, {0.0f, 9.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const glm::vec3 start(1.25f, 6.5f, -2.0f);
    glm::vec3 position = start;
    const glm::vec3 target = followCameraTour(position, c.t, 0.0f);
    EXPECT_EQ(position, start) << c.t;
    expectVecNear(c.fromPosition ? target - position : target, c.expected, 1e-6f,
                  "t = " + std::to_string(c.t));
  }
}

TEST(CameraTour, SegmentBlendsMoveSmoothly) {
  // Inside the turning segments the target lies on the straight line between the two ends.
  glm::vec3 position(2.0f, 10.0f, 2.0f);
  glm::vec3 target = followCameraTour(position, 15.25, 0.0f);  // half-way through 14.5..16
  expectVecNear(target, (position + glm::vec3(1, 0, 0) + glm::vec3(4, 17, 0)) * 0.5f, 1e-5f,
                "segment 7 half-way");
  target = followCameraTour(position, 9.3, 0.0f);  // half-way through 8.8..9.8
  expectVecNear(target, (position + glm::vec3(-2, 0, 0) + glm::vec3(-2, 8.65f, 1)) * 0.5f, 1e-5f,
                "segment 3 half-way");
}

TEST(CameraTour, SegmentTurnStartsAtTheDoubleEightPointEight) {
  // At t = 8.8 (double) the turn has begun, with a factor of 8.8 - 8.8f, a little below 0.
  const glm::vec3 start(-0.4f, 10.0f, 2.0f);
  const glm::vec3 ahead = start + glm::vec3(-2.0f, 0.0f, 0.0f);
  const glm::vec3 warship(-2.0f, 8.65f, 1.0f);
  const double factor = 8.8 - double(8.8f);
  ASSERT_LT(factor, 0.0);

  glm::vec3 position = start;
  const glm::vec3 atTurn = followCameraTour(position, 8.8, 0.0f);
  const glm::vec3 expected(float(ahead.x + (warship - ahead).x * factor),
                           float(ahead.y + (warship - ahead).y * factor),
                           float(ahead.z + (warship - ahead).z * factor));
  EXPECT_EQ(atTurn, expected);
  EXPECT_NE(atTurn, ahead);  // float arithmetic throughout would look straight ahead here

  // Just before 8.8 the target is straight ahead, and again where the factor is exactly 0.
  position = start;
  EXPECT_EQ(followCameraTour(position, std::nextafter(8.8, 0.0), 0.0f), ahead);
  position = start;
  EXPECT_EQ(followCameraTour(position, double(8.8f), 0.0f), ahead);
}

TEST(CameraTour, SegmentsMoveAlongTheirDirections) {
  struct Case {
    double t;
    glm::vec3 perSecond;  // direction times the speed of 3 units per second
  };
  const float diagonal = 3.0f * std::sqrt(2.0f);
  const Case cases[] = {
      {1.0, {3, 0, 0}},           {6.0, {0, 3, 0}},           {9.0, {-3, 0, 0}},
      {10.0, {-diagonal, 0, -diagonal}}, {12.0, {-diagonal, 0, diagonal}},
      {13.0, {0, 3, 0}},          {15.0, {3, 0, 0}},          {17.0, {0, 0, 0}},
      {20.0, {0, 0.3f, 3}},       {27.0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    glm::vec3 position(0.0f, 0.0f, 0.0f);
    followCameraTour(position, c.t, 0.5f);
    expectVecNear(position, c.perSecond * 0.5f, 1e-6f, "t = " + std::to_string(c.t));
  }
}

#if GTEST_HAS_DEATH_TEST
// The tests link the library built with assert() enabled: the tour is asked only for times
// before its end (the update turns to free look there), and a time at the end stops it.
TEST(CameraTourDeathTest, TimeAtTheTourEndAborts) {
  glm::vec3 position(0.0f);
  EXPECT_DEATH(followCameraTour(position, cameraTourLength, 0.0f), "Assertion.*cameraTourLength");
}
#endif

// ---- Whole updates on a focused window, as the demo runs them. ----

// Presses ("keydown NAMES") or releases ("keyup NAMES") keys named as xdotool names them, with
// real key events: through the X server with xdotool, on Windows through the system's input
// queue, as a keyboard sends them.
#if defined(_WIN32)
void sendKeys(const std::string& arguments) {
  struct NamedKey {
    const char* name;
    WORD virtualKey;
  };
  constexpr NamedKey namedKeys[] = {
      {"Up", VK_UP}, {"Down", VK_DOWN}, {"Left", VK_LEFT}, {"Right", VK_RIGHT}};
  std::istringstream words(arguments);
  std::string action;
  words >> action;
  ASSERT_TRUE(action == "keydown" || action == "keyup") << arguments;
  std::vector<INPUT> inputs;
  for (std::string name; words >> name;) {
    const auto named = [&](const NamedKey& key) { return name == key.name; };
    const NamedKey* key = std::find_if(std::begin(namedKeys), std::end(namedKeys), named);
    ASSERT_NE(key, std::end(namedKeys)) << "no virtual key for " << name;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key->virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key->virtualKey, MAPVK_VK_TO_VSC));
    // The arrows are extended keys, which GLFW tells apart from the keypad's by that flag.
    input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (action == "keyup" ? KEYEVENTF_KEYUP : 0);
    inputs.push_back(input);
  }
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
            inputs.size());
}
#else
void sendKeys(const std::string& arguments) {
  const std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}
#endif

// Polls events until every key of the list reads `state` (at most about two seconds).
bool waitForKeys(std::initializer_list<int> keys, int state) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    glfwPollEvents();
    bool all = true;
    for (int key : keys) all = all && glfwGetKey(mainWindow, key) == state;
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class CameraUpdate : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(glfwInit()) << "camera tests need an X display (run them under xvfb-run)";
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_FOCUSED, GLFW_TRUE);
    window = glfwCreateWindow(640, 480, "camera test", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    mainWindow = window;
    // The demo's input set-up: sticky keys and a hidden, unbounded cursor.
    glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_TRUE);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    for (int i = 0; i < 100 && !glfwGetWindowAttrib(window, GLFW_FOCUSED); ++i) {
      glfwPollEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  static void TearDownTestSuite() {
    glfwDestroyWindow(window);
    glfwTerminate();
    mainWindow = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(window, nullptr);
    // The cursor can only be placed while the window has the input focus.
    ASSERT_TRUE(glfwGetWindowAttrib(window, GLFW_FOCUSED));
    resetCameraState();
    glfwSetCursorPos(window, 512.0, 384.0);
  }

  // Sets the clock and runs one update at once.
  static void updateAt(double clock) {
    setTestClock(clock);
    updateCameraFromInput();
  }

  // The first update, with the cursor where the demo leaves it before its first frame.
  static double firstUpdateFromCentredCursor(double clock) {
    glfwSetCursorPos(window, 960.0, 540.0);
    updateAt(clock);
    return readCameraState().tourStartTime;
  }

  static GLFWwindow* window;
};

GLFWwindow* CameraUpdate::window = nullptr;

TEST_F(CameraUpdate, MatricesAreIdentityBeforeTheFirstUpdate) {
  EXPECT_EQ(cameraViewMatrix(), glm::mat4(1.0f));
  EXPECT_EQ(cameraProjectionMatrix(), glm::mat4(1.0f));
}

TEST_F(CameraUpdate, FirstUpdateStartsTheTourWithoutTurning) {
  const double start = firstUpdateFromCentredCursor(100.0);
  const CameraState camera = readCameraState();

  // The cursor was centred, 448 pixels right of and 156 below the anchor (512, 384), by the
  // start-up, not by the mouse: the angles keep their first values.
  EXPECT_EQ(camera.cameraYaw, 3.14f);
  EXPECT_EQ(camera.cameraPitch, -0.3f);
  double x = 0.0;
  double y = 0.0;
  glfwGetCursorPos(window, &x, &y);
  EXPECT_EQ(x, 512.0);
  EXPECT_EQ(y, 384.0);

  // Both clock readings were taken at the first update: t and dt start at about 0.
  EXPECT_NEAR(start, 100.0, 0.05);
  EXPECT_GE(camera.previousUpdateTime, start);
  expectVecNear(camera.cameraPosition, {-8.0f, 4.0f, 2.0f}, 1e-3f, "position");
  expectVecNear(viewDirection(cameraViewMatrix()), {1.0f, 0.0f, 0.0f}, 1e-6f, "direction");

  // The projection: 45 degrees vertically, aspect 4/3 (not the window's), near 0.1, far 100.
  glm::mat4 projection(0.0f);
  projection[0][0] = 1.0f / (4.0f / 3.0f * std::tan(glm::radians(22.5f)));
  projection[1][1] = 1.0f / std::tan(glm::radians(22.5f));
  projection[2][2] = -1.002002f;
  projection[2][3] = -1.0f;
  projection[3][2] = -0.2002002f;
  expectMatNear(cameraProjectionMatrix(), projection, 1e-6f);
}

TEST_F(CameraUpdate, MouseTurnsTheAnglesDuringTheTourToo) {
  const double start = firstUpdateFromCentredCursor(50.0);
  const CameraState before = readCameraState();
  glfwSetCursorPos(window, 522.0, 374.0);  // 10 pixels right, 10 up
  updateAt(start + 1.0);
  const CameraState after = readCameraState();
  EXPECT_FLOAT_EQ(after.cameraYaw, before.cameraYaw - 0.05f);
  EXPECT_FLOAT_EQ(after.cameraPitch, before.cameraPitch + 0.05f);
  // The tour does not use them: it still looks along +x.
  expectVecNear(viewDirection(cameraViewMatrix()), {1.0f, 0.0f, 0.0f}, 1e-6f, "direction");
}

TEST_F(CameraUpdate, LookOffsetSwingsBetweenThreeAndAHalfAndFourAndAHalf) {
  const double start = firstUpdateFromCentredCursor(10.0);
  updateAt(start + 3.5);
  expectVecNear(viewDirection(cameraViewMatrix()), {1.0f, 0.0f, 0.0f}, 1e-4f, "t = 3.5");
  updateAt(start + 4.5);
  expectVecNear(viewDirection(cameraViewMatrix()), {0.0f, 0.0f, -1.0f}, 1e-4f, "t = 4.5");
}

TEST_F(CameraUpdate, FreeLookBeginsAtThirtySeconds) {
  const double start = firstUpdateFromCentredCursor(200.0);
  updateAt(start + 29.99);
  const CameraState tour = readCameraState();
  const glm::vec3 toCentre = glm::normalize(glm::vec3(0, 9, 0) - tour.cameraPosition);
  expectVecNear(viewDirection(tour.cameraView), toCentre, 1e-5f, "last tour frame");

  updateAt(start + 30.0);
  const CameraState free = readCameraState();
  EXPECT_EQ(free.cameraPosition, tour.cameraPosition);  // no key held, no motion
  // Without mouse motion, free look starts at the first angles, which look the way the tour
  // ended, give or take a few degrees.
  EXPECT_EQ(free.cameraYaw, 3.14f);
  EXPECT_EQ(free.cameraPitch, -0.3f);
  EXPECT_GT(glm::dot(viewDirection(free.cameraView), toCentre), std::cos(glm::radians(5.0f)));
  // The view at yaw 3.14, pitch -0.3, worked out by hand in double precision: forward is
  // (cos pitch sin yaw, sin pitch, cos pitch cos yaw) = (0.0015215, -0.2955202, -0.9553353);
  // the camera's right, a quarter turn less (1.57) about y, (sin 1.57, 0, cos 1.57) =
  // (0.9999997, 0, 0.0007963); up = right x forward. A look-at view's rows are then
  // side = normalise(forward x up) = (0.9999988, 0.0002248, 0.0015231), up' = side x forward =
  // (0.0002353, 0.9553365, -0.2955202) and -forward; its translation takes the camera's
  // position to the origin.
  const glm::vec3 rows[3] = {{0.9999988f, 0.0002248f, 0.0015231f},
                             {0.0002353f, 0.9553365f, -0.2955202f},
                             {-0.0015215f, 0.2955202f, 0.9553353f}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      EXPECT_NEAR(free.cameraView[column][row], rows[row][column], 1e-6f)
          << "row " << row << ", column " << column;
    }
    EXPECT_EQ(free.cameraView[row][3], 0.0f) << "column " << row;
  }
  EXPECT_EQ(free.cameraView[3][3], 1.0f);
  const glm::vec4 eye = free.cameraView * glm::vec4(free.cameraPosition, 1.0f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], 0.0f, 1e-4f) << "the camera at the origin, " << i;
  expectVecNear(viewDirection(free.cameraView), {0.0015215f, -0.2955202f, -0.9553353f}, 1e-6f,
                "free look");
}

// Polls events until the window's focus reads `focused` (at most about two seconds).
bool waitForFocus(GLFWwindow* window, bool focused) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    glfwPollEvents();
    if ((glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE) == focused) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(CameraUpdate, OnlyMouseMotionOnAFocusedWindowTurns) {
  const double start = firstUpdateFromCentredCursor(500.0);
  updateAt(start + 30.0);

  // Free look without motion: frames a second apart look the same way.
  updateAt(start + 31.0);
  const glm::mat4 still = readCameraState().cameraView;
  updateAt(start + 32.0);
  EXPECT_EQ(readCameraState().cameraView, still);

  // The cursor moved 20 pixels right, then another window takes the focus. The motion turns
  // the camera once; after that the cursor stays where it is, since the window system no
  // longer lets the demo move it, and that is no motion.
  glfwSetCursorPos(window, 532.0, 384.0);
  glfwWindowHint(GLFW_FOCUSED, GLFW_TRUE);
  GLFWwindow* other = glfwCreateWindow(200, 200, "camera test, another window", nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(waitForFocus(window, false));
  updateAt(start + 33.0);
  const CameraState unfocused = readCameraState();
  EXPECT_EQ(unfocused.cameraYaw, 3.14f);  // the motion came before an update of its own
  for (double t : {34.0, 35.0}) {
    updateAt(start + t);
    EXPECT_EQ(readCameraState().cameraView, unfocused.cameraView) << "unfocused, t = " << t;
  }

  // Back in focus: the first update only takes the cursor back; motion turns again after it.
  glfwDestroyWindow(other);
  glfwFocusWindow(window);
  ASSERT_TRUE(waitForFocus(window, true));
  updateAt(start + 36.0);
  EXPECT_EQ(readCameraState().cameraView, unfocused.cameraView);
  glfwSetCursorPos(window, 502.0, 384.0);  // 10 pixels left
  updateAt(start + 37.0);
  EXPECT_FLOAT_EQ(readCameraState().cameraYaw, 3.14f + 0.05f);
}

TEST_F(CameraUpdate, PitchStopsShortOfStraightUpAndDown) {
  const double start = firstUpdateFromCentredCursor(600.0);
  updateAt(start + 30.0);
  double clock = start + 30.0;
  // A mouse pushed far up, then far down: the pitch stops at its bound each way, and the
  // view keeps the world's up above it (a view turned over would have it below).
  for (const double y : {-2000.0, 2000.0, 4000.0}) {
    SCOPED_TRACE(y);
    glfwSetCursorPos(window, 512.0, y);
    clock += 0.1;
    updateAt(clock);
    const CameraState camera = readCameraState();
    EXPECT_EQ(std::abs(camera.cameraPitch), cameraPitchLimit);
    EXPECT_LT(cameraPitchLimit, 3.14159265f / 2.0f);
    const glm::vec3 viewUp(camera.cameraView[0][1], camera.cameraView[1][1],
                           camera.cameraView[2][1]);
    EXPECT_GT(viewUp.y, 0.0f);
  }
}

TEST_F(CameraUpdate, ArrowKeysMoveAlongForwardAndRight) {
  struct Case {
    const char* keys;          // for sendKeys
    std::initializer_list<int> glfwKeys;
    float forwardSteps;        // expected motion in units of forward * dt * 3
    float rightSteps;
  };
  const Case cases[] = {
      {"Up Down", {GLFW_KEY_UP, GLFW_KEY_DOWN}, 0.0f, 0.0f},
      {"Right Left", {GLFW_KEY_RIGHT, GLFW_KEY_LEFT}, 0.0f, 0.0f},
      {"Up", {GLFW_KEY_UP}, 1.0f, 0.0f},
      {"Down", {GLFW_KEY_DOWN}, -1.0f, 0.0f},
      {"Left", {GLFW_KEY_LEFT}, 0.0f, -1.0f},
      {"Up Right", {GLFW_KEY_UP, GLFW_KEY_RIGHT}, 1.0f, 1.0f},
  };
  const double start = firstUpdateFromCentredCursor(300.0);
  updateAt(start + 30.0);
  double clock = start + 30.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    sendKeys(std::string("keydown ") + c.keys);
    ASSERT_TRUE(waitForKeys(c.glfwKeys, GLFW_PRESS));
    const CameraState before = readCameraState();
    clock += 0.5;
    updateAt(clock);
    const CameraState after = readCameraState();
    sendKeys(std::string("keyup ") + c.keys);
    ASSERT_TRUE(waitForKeys(c.glfwKeys, GLFW_RELEASE));  // also clears the sticky presses

    const float dt = float(after.previousUpdateTime - before.previousUpdateTime);
    const float yaw = after.cameraYaw;
    const float pitch = after.cameraPitch;
    const glm::vec3 forward(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                            std::cos(pitch) * std::cos(yaw));
    const glm::vec3 right(std::sin(yaw - 1.57f), 0.0f, std::cos(yaw - 1.57f));
    const glm::vec3 motion = (c.forwardSteps * forward + c.rightSteps * right) * dt * 3.0f;
    expectVecNear(after.cameraPosition, before.cameraPosition + motion, 1e-5f, "position");
  }
}

TEST_F(CameraUpdate, KeysDuringTheTourWaitForFreeLook) {
  const double start = firstUpdateFromCentredCursor(400.0);
  updateAt(start + 25.5);  // into the last segment, which does not move
  const glm::vec3 expected = readCameraState().cameraPosition;

  // Held during the last segment of the tour, which does not move: the position stays.
  sendKeys("keydown Up");
  ASSERT_TRUE(waitForKeys({GLFW_KEY_UP}, GLFW_PRESS));
  updateAt(start + 26.0);
  sendKeys("keyup Up");
  // A press and release while the tour runs is kept by sticky keys; give the events time
  // to arrive without reading the key.
  for (int i = 0; i < 20; ++i) {
    glfwPollEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  updateAt(start + 29.0);
  expectVecNear(readCameraState().cameraPosition, expected, 1e-5f, "during the tour");

  // The first free-look update sees the kept press once; the next one does not.
  updateAt(start + 31.0);
  const CameraState first = readCameraState();
  EXPECT_GT(glm::length(first.cameraPosition - expected), 1.0f);
  updateAt(start + 32.0);
  EXPECT_EQ(readCameraState().cameraPosition, first.cameraPosition);
}

TEST_F(CameraUpdate, AStallKeepsTheTourOnItsPath) {
  // One update 15 s after the previous one (the process stopped, say) ends where 450 frames
  // of 1/30 s end, wherever the segments changed in between; so does a stall of 26 s, which
  // runs past the last moving segment. The frames start half a frame after the tour does:
  // the segments change on whole frames of 1/30 s, and a frame ending exactly there would
  // fall on either side by the clock's last digits.
  constexpr double offset = 1.0 / 60.0;
  for (const double gap : {15.0, 26.0}) {
    SCOPED_TRACE(gap);
    const int frames = int(gap * 30.0);
    double start = firstUpdateFromCentredCursor(600.0);
    updateAt(start + offset);
    for (int frame = 1; frame <= frames; ++frame) updateAt(start + offset + frame / 30.0);
    const CameraState framed = readCameraState();

    resetCameraState();
    start = firstUpdateFromCentredCursor(700.0);
    updateAt(start + offset);
    updateAt(start + offset + gap);
    const CameraState stalled = readCameraState();
    expectVecNear(stalled.cameraPosition, framed.cameraPosition, 1e-4f, "position");
    expectMatNear(stalled.cameraView, framed.cameraView, 1e-4f);
    resetCameraState();
  }
}

TEST_F(CameraUpdate, AStallInFreeLookMovesHalfASecondsWorthAtMost) {
  const double start = firstUpdateFromCentredCursor(800.0);
  updateAt(start + 30.0);
  const glm::vec3 before = readCameraState().cameraPosition;
  sendKeys("keydown Up");
  ASSERT_TRUE(waitForKeys({GLFW_KEY_UP}, GLFW_PRESS));
  updateAt(start + 45.0);  // 15 s with the key held
  const glm::vec3 after = readCameraState().cameraPosition;
  sendKeys("keyup Up");
  ASSERT_TRUE(waitForKeys({GLFW_KEY_UP}, GLFW_RELEASE));
  EXPECT_NEAR(glm::length(after - before), 0.5f * 3.0f, 1e-4f);
}

TEST_F(CameraUpdate, WholeTourAtSixtyFramesPerSecondEndsAtItsLastPoint) {
  // Frames end half a frame off the segments' ends (whole multiples of 1/60 s): a frame that
  // ended exactly on one would fall on either side by the last digit of its time.
  const double start = firstUpdateFromCentredCursor(1000.0);
  for (int frame = 1; frame < 30 * 60; ++frame) updateAt(start + (frame - 0.5) / 60.0);
  expectVecNear(readCameraState().cameraPosition, {-1.68f, 16.6f, 23.0f}, 0.06f, "tour end");
}

// A pause stops the demo's clock where it is; a resume lets it run on from there, the paused
// time left out of every later reading. The camera stands still while it is stopped.
TEST_F(CameraUpdate, PausedClockHoldsTheTourAndResumesWhereItStopped) {
  setTestClock(10.0);
  EXPECT_EQ(demoClockNow(), 10.0);  // a clock never paused reads its timer unchanged
  updateAt(10.0);
  updateAt(12.0);
  pauseDemoClock(true);
  EXPECT_TRUE(demoClockPaused());
  const CameraState paused = readCameraState();
  for (double timerTime : {13.0, 20.0, 50.0}) {
    updateAt(timerTime);
    EXPECT_EQ(demoClockNow(), 12.0) << timerTime;
    EXPECT_EQ(readCameraState().cameraPosition, paused.cameraPosition) << timerTime;
  }
  pauseDemoClock(false);
  pauseDemoClock(false);  // resuming a running clock changes nothing
  EXPECT_FALSE(demoClockPaused());
  EXPECT_EQ(demoClockNow(), 12.0);
  setTestClock(51.5);
  EXPECT_EQ(demoClockNow(), 13.5);
  updateAt(51.5);
  EXPECT_DOUBLE_EQ(readCameraState().previousUpdateTime - readCameraState().tourStartTime, 3.5);
}

}  // namespace

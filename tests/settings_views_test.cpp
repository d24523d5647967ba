// The settings' views and looks drawn by the whole demo on the real driver, with the room's
// own data (from the build folder), read back from GL: the shadow-map corner shows the depth
// map, wireframe leaves the room mostly the clear colour, a moved light and each filter
// change the picture, and going back to the defaults gives the same pixels again.
#include "demo.h"
#include "gl_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <vector>

#include "camera.h"
#include "demo_clock.h"
#include "readback.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr int width = 320;
constexpr int height = 240;

// A started demo in a 320x240 window with one sample per pixel, on the fixed clock.
struct StartedDemo {
  Demo demo;
  StartedDemo() {
    resetCameraState();
    setFixedDemoClock(16.0);
    DemoOptions options;
    options.window = {true, width, height};
    options.quality.samples = 0;
    options.fixedSeed = true;
    started = startDemo(demo, options);
  }
  ~StartedDemo() {
    if (started) shutdownDemo(demo);
  }
  bool started = false;
};

std::vector<unsigned char> framePixels() {
  std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
  readResolvedWindowPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Draws one frame at tour time 16 s (the camera put there afresh) with `settings`.
std::vector<unsigned char> drawAt16(Demo& demo, const Settings& settings) {
  demo.settings = settings;
  resetCameraState();
  setFixedDemoClock(16.0);
  renderFrame(demo);
  return framePixels();
}

int pixelsDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  int differing = 0;
  for (std::size_t p = 0; p < a.size(); p += 4) {
    differing += a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2];
  }
  return differing;
}

TEST(SettingsViews, EachViewAndLookDrawsWhatItShouldAndTheDefaultsGiveTheSamePixels) {
  StartedDemo run;
  ASSERT_TRUE(run.started);
  Demo& demo = run.demo;
  const Settings defaults;
  const std::vector<unsigned char> own = drawAt16(demo, defaults);

  // The shadow-map corner: each pixel the depth of the map's texel under its centre, as grey.
  {
    Settings settings;
    settings.view.shadowMap = true;
    const std::vector<unsigned char> frame = drawAt16(demo, settings);
    const int size = demo.shadowMapPass.size;
    std::vector<float> depth(std::size_t(size) * size);
    glGetTextureImage(demo.shadowMapPass.depthMap, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                      GLsizei(depth.size() * sizeof(float)), depth.data());
    const int side = shadowMapCornerSide(height);
    ASSERT_EQ(side, 60);
    int checked = 0, notGrey = 0, wrong = 0, spread = 0;
    float least = 1.0f, most = 0.0f;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const int tx = std::min(int(std::floor((x + 0.5f) * float(size) / float(side))), size - 1);
        const int ty = std::min(int(std::floor((y + 0.5f) * float(size) / float(side))), size - 1);
        const float d = depth[std::size_t(ty) * size + tx];
        least = std::min(least, d);
        most = std::max(most, d);
        const unsigned char* p = &frame[(std::size_t(y) * width + x) * 4];
        notGrey += p[0] != p[1] || p[1] != p[2];
        wrong += std::abs(int(p[0]) - int(std::lround(d * 255.0f))) > 1;
        ++checked;
      }
    }
    spread = int((most - least) * 255.0f);
    EXPECT_EQ(checked, 3600);
    EXPECT_EQ(notGrey, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(spread, 10) << "the map shows no depths to speak of";
    // Outside the corner the frame is the demo's own.
    std::vector<unsigned char> outside = frame, ownOutside = own;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        for (int c = 0; c < 4; ++c) outside[(std::size_t(y) * width + x) * 4 + c] = 0;
        for (int c = 0; c < 4; ++c) ownOutside[(std::size_t(y) * width + x) * 4 + c] = 0;
      }
    }
    EXPECT_EQ(pixelsDiffering(outside, ownOutside), 0);
  }

  // Wireframe: most of the room's pixels are the clear colour (0, 0, 0.4); filled, almost none.
  const auto clearPixels = [](const std::vector<unsigned char>& frame) {
    int clear = 0;
    for (std::size_t p = 0; p < frame.size(); p += 4) {
      clear += frame[p] == 0 && frame[p + 1] == 0 && frame[p + 2] == 102;
    }
    return clear;
  };
  {
    Settings settings;
    settings.view.wireframe = true;
    const std::vector<unsigned char> frame = drawAt16(demo, settings);
    EXPECT_GT(clearPixels(frame), width * height / 2);
    EXPECT_LT(clearPixels(own), width * height / 100);
  }

  // The light's box: lines in the room, a few pixels only.
  {
    Settings settings;
    settings.view.lightBox = true;
    const int changed = pixelsDiffering(drawAt16(demo, settings), own);
    EXPECT_GT(changed, 50);
    EXPECT_LT(changed, width * height / 10);
  }

  // The light moved: the shading and the shadows change over much of the picture.
  {
    Settings settings;
    settings.light.elevation = 70.0f;
    settings.light.azimuth = 40.0f;
    EXPECT_GT(pixelsDiffering(drawAt16(demo, settings), own), width * height / 4);
  }

  // Each filter and the bias change the shadowed pixels, and only some of them; the tent
  // differs from the single comparison more than nearest does at a coarse map.
  {
    Settings coarse;
    coarse.shadow.mapSize = 512;
    const std::vector<unsigned char> single = drawAt16(demo, coarse);
    EXPECT_EQ(demo.shadowMapPass.size, 512);
    Settings nearest = coarse, tent = coarse, bias = coarse;
    nearest.shadow.filter = ShadowFilter::nearest;
    tent.shadow.filter = ShadowFilter::tent;
    bias.shadow.bias = 4.0f;
    const int byNearest = pixelsDiffering(drawAt16(demo, nearest), single);
    const int byTent = pixelsDiffering(drawAt16(demo, tent), single);
    const int byBias = pixelsDiffering(drawAt16(demo, bias), single);
    EXPECT_GT(byNearest, 0);
    EXPECT_GT(byTent, 0);
    EXPECT_GT(byBias, 0);
    EXPECT_LT(byNearest, width * height / 4);
    EXPECT_LT(byTent, width * height / 4);
  }

  // Back to every default (the map made again at 2048): the demo's own pixels exactly.
  EXPECT_EQ(pixelsDiffering(drawAt16(demo, defaults), own), 0);
  EXPECT_EQ(demo.shadowMapPass.size, 2048);
  EXPECT_EQ(glErrorMessagesSeen(), "") << "the driver reported GL errors";
}

// The frame at tour time `at` with `settings`, its shadow map changed by `alter` between the
// shadow-map pass and the rest of the frame.
template <typename Alter>
std::vector<unsigned char> drawWithMap(Demo& demo, const Settings& settings, double at,
                                       Alter alter) {
  demo.settings = settings;
  resetCameraState();
  setCameraTourTime(at);  // the first update starts the tour there
  setFixedDemoClock(at);
  frameSteps[0].run(demo);
  alter();
  for (std::size_t step = 1; step < std::size(frameSteps); ++step) frameSteps[step].run(demo);
  return framePixels();
}

constexpr std::size_t globe = 8;  // the snow globe's base in the scene table
constexpr double globeTime = 20.0;  // the globe on the shelf, its shadow on the wall

// The pixels the globe shadows at `settings`: those the frame shows lit (by more than 30 in
// the red channel) once the globe is left out of the shadow map alone, as a mask, with the
// frame lit there (`lit`) and with every fragment shadowed (`dark`: the map cleared to 0).
struct GlobeShadow {
  std::vector<unsigned char> own, lit, dark;
  std::vector<bool> mask;
  int count = 0;
};

GlobeShadow globeShadow(Demo& demo, const Settings& settings) {
  GlobeShadow shadow;
  shadow.own = drawWithMap(demo, settings, globeTime, [] {});
  shadow.lit = drawWithMap(demo, settings, globeTime, [&demo] {
    // The map drawn again without the globe; the shaded pass still draws it where it is.
    SceneObject& object = demo.sceneObjects[globe];
    const glm::mat4 world = object.worldMatrix;
    const glm::mat4 lightMvp = object.lightMvp;
    object.worldMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1000.0f, 0.0f));
    frameSteps[0].run(demo);
    object.worldMatrix = world;
    object.lightMvp = lightMvp;
  });
  shadow.dark = drawWithMap(demo, settings, globeTime, [&demo] {
    const float zero = 0.0f;
    glClearTexImage(demo.shadowMapPass.depthMap, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &zero);
  });

  shadow.mask.assign(std::size_t(width) * height, false);
  for (std::size_t p = 0; p < shadow.mask.size(); ++p) {
    shadow.mask[p] = int(shadow.lit[p * 4]) - int(shadow.own[p * 4]) > 30;
    shadow.count += shadow.mask[p];
  }
  return shadow;
}

// Of the pixels near the globe's shadow (within it or lit once the globe is left out, by any
// amount), those partly lit: visibility between 0.15 and 0.85, as (frame - dark) / (lit -
// dark) in the red channel, where lit and dark differ by at least 60.
int penumbraPixels(const GlobeShadow& shadow, const std::vector<unsigned char>& frame) {
  int partial = 0;
  for (std::size_t p = 0; p < shadow.mask.size(); ++p) {
    const int lit = shadow.lit[p * 4], dark = shadow.dark[p * 4];
    if (lit - dark < 60 || shadow.lit[p * 4] == shadow.own[p * 4]) continue;
    const float visibility = float(int(frame[p * 4]) - dark) / float(lit - dark);
    partial += visibility > 0.15f && visibility < 0.85f;
  }
  return partial;
}

TEST(SettingsViews, MovingTheLightLightsTheGlobesShadowAndEachFilterShapesItsEdge) {
  StartedDemo run;
  ASSERT_TRUE(run.started);
  Demo& demo = run.demo;

  const GlobeShadow shadow = globeShadow(demo, Settings{});
  ASSERT_GT(shadow.count, 200) << "the globe casts no shadow in this frame";

  // The light turned: most of what the globe shadowed is lit, as lit as without the globe
  // (within 30 in red).
  {
    Settings moved;
    moved.light.azimuth = -60.0f;
    moved.light.elevation = 60.0f;
    const std::vector<unsigned char> frame = drawWithMap(demo, moved, globeTime, [] {});
    int nowLit = 0;
    for (std::size_t p = 0; p < shadow.mask.size(); ++p) {
      nowLit += shadow.mask[p] && int(frame[p * 4]) > int(shadow.own[p * 4]) + 30;
    }
    EXPECT_GT(nowLit, shadow.count / 2) << "of " << shadow.count;
  }

  // Across the shadow's edge at a coarse map (512: a texel covers a few pixels): nearest is a
  // hard step (hardly a pixel partly lit), the single filtered comparison a ramp, the tent a
  // wider one.
  Settings coarse;
  coarse.shadow.mapSize = 512;
  const GlobeShadow coarseShadow = globeShadow(demo, coarse);
  ASSERT_GT(coarseShadow.count, 200);
  Settings nearest = coarse, tent = coarse;
  nearest.shadow.filter = ShadowFilter::nearest;
  tent.shadow.filter = ShadowFilter::tent;
  const int singleRamp = penumbraPixels(coarseShadow, coarseShadow.own);
  const std::vector<unsigned char> nearestFrame = drawWithMap(demo, nearest, globeTime, [] {});

  const int nearestRamp = penumbraPixels(coarseShadow, nearestFrame);
  const int tentRamp = penumbraPixels(coarseShadow, drawWithMap(demo, tent, globeTime, [] {}));
  std::printf("partly lit pixels at the globe's shadow: nearest %d, single %d, tent %d\n",
              nearestRamp, singleRamp, tentRamp);
  EXPECT_GT(singleRamp, 20);
  EXPECT_LT(nearestRamp * 4, singleRamp);
  EXPECT_GT(tentRamp * 4, singleRamp * 5) << "the tent's ramp is not wider";
  EXPECT_EQ(glErrorMessagesSeen(), "") << "the driver reported GL errors";
}

}  // namespace

// One frame of the whole demo (its real start-up on the virtual display) with stand-in
// models: the passes are made, the table filled, and the frame leaves the state it should.
#include "demo.h"
#include "gl_errors.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "camera.h"
#include "obj_reader.h"
#include "room_assets.h"
#include "readback.h"
#include "pass_timer.h"
#include "test_files.h"
#include "test_geometry.h"

namespace {

namespace fs = std::filesystem;

// A working directory like build/: the shader and texture files beside a plane for the room
// and a unit box for every other model.
fs::path makeRunDirectory() {
  const fs::path run = makeScratchFolder("demo_frame_test");
  fs::copy(fs::current_path() / "shader", run / "shader", fs::copy_options::recursive);
  fs::copy(fs::current_path() / "texture", run / "texture", fs::copy_options::recursive);
  fs::create_directory(run / "objects");
  const fs::path fixtures = TEST_DATA_DIR "/scene";
  for (const char* model : {"suzanne.obj", "airplaneM.obj", "toycarM.obj", "warshipM.obj",
                            "book_setM.obj", "cardboardM.obj", "shelfM.obj", "shipM.obj",
                            "snowball_baseM.obj"}) {
    fs::copy_file(fixtures / "cube.obj", run / "objects" / model);
  }
  fs::copy_file(fixtures / "plane.obj", run / "objects" / "planM.obj");
  return run;
}

// Whether the ray from `origin` along `direction` meets one of `triangles` (three corners
// each) in front of the origin.
bool rayMeets(const std::vector<glm::vec3>& triangles, glm::vec3 origin, glm::vec3 direction) {
  return std::isfinite(rayDistance(triangles, origin, direction));
}

// Where the frame's picture must be the clear colour and where it must not, worked out by
// casting the camera's rays through the stand-in models' triangles on the CPU: a sample
// whose ray and its four neighbours three pixels away all miss every object shows the clear
// colour, one whose five rays all meet an object shows something else. Rays that pass the
// snow globe, where flakes may be drawn against the sky, are left out.
// The samples lie every 8 pixels; at least the shares `sceneShare` and `skyShare` of them
// must see an object and no object.
void expectTheFrameShowsTheSceneAndNothingElse(const Demo& demo, double sceneShare,
                                               double skyShare) {
  const int width = demo.clientWidth, height = demo.clientHeight;
  std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
  readResolvedWindowPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

  std::vector<std::vector<glm::vec3>> objects;
  for (const SceneObject& object : demo.sceneObjects) {
    const std::size_t slot = std::size_t(object.mesh - demo.meshes.data());
    std::string path;
    for (const MeshFile& file : meshFiles) {
      if (file.slot == slot) path = file.path;
    }
    MeshArrays arrays;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(readObjMesh(path.c_str(), arrays)) << path;
    testing::internal::GetCapturedStdout();
    std::vector<glm::vec3> world;
    for (const glm::vec3& p : arrays.positions) {
      world.emplace_back(object.worldMatrix * glm::vec4(p, 1.0f));
    }
    objects.push_back(std::move(world));
  }
  const glm::vec3 eye = readCameraState().cameraPosition;
  const glm::mat4 toWorld = glm::inverse(cameraProjectionMatrix() * cameraViewMatrix());
  const glm::vec3 globe(4.0f, 15.15f, 0.0f);
  const auto rayThrough = [&](int x, int y) {
    const glm::vec4 far = toWorld * glm::vec4((float(x) + 0.5f) / float(width) * 2.0f - 1.0f,
                                              (float(y) + 0.5f) / float(height) * 2.0f - 1.0f,
                                              1.0f, 1.0f);
    return glm::normalize(glm::vec3(far) / far.w - eye);
  };
  const auto meetsAnything = [&](glm::vec3 ray) {
    for (const std::vector<glm::vec3>& object : objects) {
      if (rayMeets(object, eye, ray)) return true;
    }
    return false;
  };
  int sky = 0, scene = 0, wrongSky = 0, wrongScene = 0;
  std::vector<std::uint32_t> colours;
  for (int y = 4; y + 4 < height; y += 8) {
    for (int x = 4; x + 4 < width; x += 8) {
      const glm::vec3 ray = rayThrough(x, y);
      const glm::vec3 toGlobe = globe - eye;
      const float along = glm::dot(toGlobe, ray);
      if (along > 0.0f && glm::length(toGlobe - along * ray) < 1.6f) continue;
      int meeting = 0;
      for (const glm::ivec2 offset : {glm::ivec2(0, 0), glm::ivec2(3, 0), glm::ivec2(-3, 0),
                                      glm::ivec2(0, 3), glm::ivec2(0, -3)}) {
        meeting += meetsAnything(rayThrough(x + offset.x, y + offset.y));
      }
      const std::size_t index = std::size_t(y) * std::size_t(width) + std::size_t(x);
      const unsigned char* pixel = &pixels[index * 4];
      const bool clear = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 102;
      if (meeting == 0) {
        ++sky;
        if (!clear && ++wrongSky <= 5) {
          ADD_FAILURE() << "pixel " << x << ", " << y << " sees no object but shows "
                        << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2]);
        }
      } else if (meeting == 5) {
        ++scene;
        if (clear && ++wrongScene <= 5) {
          ADD_FAILURE() << "pixel " << x << ", " << y
                        << " sees an object but shows the clear colour";
        }
        colours.push_back(std::uint32_t(pixel[0]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[2]);
      }
    }
  }
  std::sort(colours.begin(), colours.end());
  const std::size_t distinct =
      std::size_t(std::unique(colours.begin(), colours.end()) - colours.begin());
  std::printf("frame samples: %d of the scene (%zu colours), %d of the sky; eye %g %g %g\n",
              scene, distinct, sky, eye.x, eye.y, eye.z);
  EXPECT_EQ(wrongSky, 0) << "samples without an object that are not the clear colour";
  EXPECT_EQ(wrongScene, 0) << "samples of an object that show the clear colour";
  // The room fills most of the first frame, textured and lit: many colours, not a few flat
  // ones.
  const double samples = double((width - 4) / 8) * double((height - 4) / 8);
  EXPECT_GE(scene, sceneShare * samples);
  EXPECT_GE(sky, skyShare * samples);
  EXPECT_GT(distinct, 200u);
}

TEST(DemoFrame, StartUpMakesThePassesAndAFrameDrawsAndCleansUp) {
  const fs::path build = fs::current_path();
  const fs::path run = makeRunDirectory();
  fs::current_path(run);

  Demo demo;
  ASSERT_TRUE(startDemo(demo)) << "start-up failed";
  EXPECT_NE(demo.shadedPass.program, 0u);
  EXPECT_NE(demo.shadowMapPass.depthMap, 0u);
  EXPECT_EQ(demo.sceneObjects[0].mesh, &demo.meshes[suzanneMesh]);
  EXPECT_EQ(demo.sceneObjects[9].mesh, &demo.meshes[wallMesh]);
  EXPECT_EQ(demo.sceneObjects[14].mesh, &demo.meshes[floorMesh]);
  EXPECT_EQ(demo.sceneObjects[14].mesh->indexCount, 6u);
  EXPECT_EQ(cameraViewMatrix(), glm::mat4(1.0f));  // no frame yet

  renderFrame(demo);

  // The shadow-map pass wrote every object's light matrix; the shaded pass moved the camera.
  for (const SceneObject& object : demo.sceneObjects) {
    EXPECT_EQ(object.lightMvp, objectLightMvp(object.worldMatrix));
  }
  EXPECT_NE(cameraViewMatrix(), glm::mat4(1.0f));

  // The frame ends with the scene's vertex array bound and its attribute arrays 0-2 off.
  GLint vertexArray = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  EXPECT_EQ(GLuint(vertexArray), demo.sceneVertexArray);
  for (GLuint attribute = 0; attribute < 3; ++attribute) {
    GLint enabled = GL_TRUE;
    glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE) << attribute;
  }

  // Something besides the clear colour reached the window: the room's walls and floor.
  std::vector<unsigned char> row(std::size_t(demo.clientWidth) * 4);
  readResolvedWindowPixels(0, demo.clientHeight / 2, demo.clientWidth, 1, GL_RGBA,
                           GL_UNSIGNED_BYTE, row.data());
  int drawn = 0;
  for (int x = 0; x < demo.clientWidth; ++x) drawn += row[std::size_t(x) * 4 + 2] != 102;
  EXPECT_GT(drawn, demo.clientWidth / 2);
  // Inside the room every ray meets a wall, the floor or the furniture.
  expectTheFrameShowsTheSceneAndNothingElse(demo, 0.9, 0.0);
  finishFrame(demo);

  // With the walls and the stand-ins for the books and the shelf (cubes 10 and 20 wide: the
  // first frame sees nothing but the books' one, a unit in front of the camera) taken far
  // below, the sky shows through where they stood: the clear colour exactly, and the rest of
  // the room as before.
  for (std::size_t moved : {std::size_t(4), std::size_t(6), std::size_t(9), std::size_t(10),
                            std::size_t(11), std::size_t(12), std::size_t(13)}) {
    demo.sceneObjects[moved].worldMatrix[3][1] -= 1000.0f;
  }
  renderFrame(demo);
  expectTheFrameShowsTheSceneAndNothingElse(demo, 0.2, 0.4);
  finishFrame(demo);
  EXPECT_EQ(glErrorMessagesSeen(), "") << "the driver reported GL errors";
  shutdownDemo(demo);
  EXPECT_EQ(demo.shadowMapPass.depthMap, 0u);
  EXPECT_EQ(demo.shadedPass.program, 0u);

  fs::current_path(build);
  fs::remove_all(run);
}

// The quality options reach the GL objects, and the pass timer gives every timed frame's
// times exactly once, in order, though it reads them back frames later.
TEST(DemoFrame, QualityOptionsSizeTheBuffersAndTimedFramesReportEveryFrameInOrder) {
  const fs::path build = fs::current_path();
  const fs::path run = makeRunDirectory();
  fs::current_path(run);
  resetCameraState();

  DemoOptions options;
  options.window = {true, 320, 240};
  options.quality.particles = 1000;
  options.quality.shadowMapSize = 512;
  options.quality.samples = 0;
  Demo demo;
  ASSERT_TRUE(startDemo(demo, options)) << "start-up failed";
  GLint side = 0;
  glGetTextureLevelParameteriv(demo.shadowMapPass.depthMap, 0, GL_TEXTURE_WIDTH, &side);
  EXPECT_EQ(side, 512);
  for (int pair = 0; pair < 2; ++pair) {
    GLint64 bytes = 0;
    glGetNamedBufferParameteri64v(demo.particles.positionBuffers[pair], GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 1000 * 16) << pair;
    glGetNamedBufferParameteri64v(demo.particles.velocityBuffers[pair], GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 1000 * 16) << pair;
  }
  EXPECT_EQ(demo.particles.liveCount, 1000);
  EXPECT_EQ(demo.particles.capacity, 1000);
  EXPECT_EQ(demo.frameTarget.framebuffer, 0u);  // no samples asked: no stand-in

  PassTimer timer;
  createPassTimer(timer);
  std::vector<PassTimes> times;
  constexpr long frames = 2 * passTimerDepth + 1;
  for (long frame = 0; frame < frames; ++frame) {
    renderTimedFrame(demo, timer, times);
    finishFrame(demo);
    collectPassTimes(timer, false, times);
  }
  collectPassTimes(timer, true, times);
  ASSERT_EQ(long(times.size()), frames);
  for (long frame = 0; frame < frames; ++frame) {
    EXPECT_EQ(times[std::size_t(frame)].frame, frame);
    for (double ms : times[std::size_t(frame)].ms) EXPECT_GE(ms, 0.0) << frame;
    EXPECT_GT(times[std::size_t(frame)].ms[shadedPassTimed], 0.0) << frame;
  }
  releasePassTimer(timer);
  EXPECT_EQ(timer.queries[0][0], 0u);

  EXPECT_EQ(glErrorMessagesSeen(), "") << "the driver reported GL errors";
  shutdownDemo(demo);
  fs::current_path(build);
  fs::remove_all(run);
}

}  // namespace

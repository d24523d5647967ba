// One frame of the whole demo (its real start-up on the virtual display) with stand-in
// models: the passes are made, the table filled, and the frame leaves the state it should.
#include "demo.h"
#include "gl_errors.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "camera.h"
#include "readback.h"
#include "pass_timer.h"
#include "test_files.h"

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

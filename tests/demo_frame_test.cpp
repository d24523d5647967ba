// One frame of the whole demo (its real start-up on the virtual display) with stand-in
// models: the passes are made, the table filled, and the frame leaves the state it should.
#include "demo.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "camera.h"
#include "frame_capture.h"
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
  shutdownDemo(demo);
  EXPECT_EQ(demo.shadowMapPass.depthMap, 0u);
  EXPECT_EQ(demo.shadedPass.program, 0u);

  fs::current_path(build);
  fs::remove_all(run);
}

}  // namespace

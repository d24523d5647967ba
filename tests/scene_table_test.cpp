// Scene numbers without a GL context: the table's model matrices, the light's matrices and
// the shadow lookup, against reference values worked out independently.
#include "scene_table.h"
#include "shaded_pass.h"
#include "shadow_map_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

namespace {

void expectColumns(const glm::mat4& actual, const glm::vec4 (&columns)[4], float tolerance) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      EXPECT_NEAR(actual[c][r], columns[c][r], tolerance) << "column " << c << ", row " << r;
    }
  }
}

void expectVec4Near(const glm::vec4& actual, const glm::vec4& expected, float tolerance) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// A table built from empty meshes and distinct texture names, so that every reference can
// be told apart.
class SceneTable : public testing::Test {
 protected:
  void SetUp() override {
    textures = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111};
    buildSceneTable(meshes, textures, objects);
  }

  RoomMeshes meshes;
  RoomTextures textures{};
  SceneObjects objects;
};

TEST_F(SceneTable, ObjectsNameTheirMeshAndTextureInDrawOrder) {
  struct Row {
    MeshSlot mesh;
    TextureSlot texture;
  };
  const Row expected[sceneObjectCount] = {
      {suzanneMesh, uvmapTexture},
      {airplaneMesh, airplaneTexture},
      {toycarMesh, toycarTexture},
      {warshipMesh, warshipTexture},
      {booksMesh, booksTexture},
      {cardboardMesh, cardboardTexture},
      {shelfMesh, shelfTexture},
      {shipMesh, shipTexture},
      {snowglobeBaseMesh, snowglobeTexture},
      {wallMesh, wallsTexture},
      {wallMesh, wallsTexture},
      {wallMesh, wallsTexture},
      {wallMesh, wallsTexture},
      {wallMesh, wallsTexture},
      {floorMesh, floorTexture},
  };
  int uses[meshSlotCount] = {};
  for (std::size_t i = 0; i < sceneObjectCount; ++i) {
    EXPECT_EQ(objects[i].mesh, &meshes[expected[i].mesh]) << "object " << i + 1;
    EXPECT_EQ(objects[i].texture, textures[expected[i].texture]) << "object " << i + 1;
    EXPECT_EQ(objects[i].lightMvp, glm::mat4(1.0f)) << "object " << i + 1;
    ++uses[objects[i].mesh - meshes.data()];
  }
  // The walls' mesh is drawn five times, every other mesh once.
  for (std::size_t m = 0; m < meshSlotCount; ++m) {
    EXPECT_EQ(uses[m], m == wallMesh ? 5 : 1) << "mesh " << m;
  }
}

TEST_F(SceneTable, BackWallHasTheNotQuiteRightAngleInItsColumns) {
  // Local y ends up along world z with length 10, local z along world -y with length 25;
  // the small off-axis terms come from 1.5708 not being pi/2.
  const glm::vec4 columns[4] = {
      {10, 0, 0, 0}, {0, -0.00009f, 10, 0}, {0, -25, -0.00004f, 0}, {0, 25, -3.5f, 1}};
  expectColumns(objects[9].worldMatrix, columns, 0.000005f);
}

TEST_F(SceneTable, ShelfIsTheRotationThenTheScale) {
  const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), 1.5708f, glm::vec3(0, 1, 0));
  EXPECT_EQ(objects[6].worldMatrix, glm::scale(rotation, glm::vec3(20.0f)));
}

TEST_F(SceneTable, AirplaneTiltsAboutTheNormalisedDiagonalAxis) {
  glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(0, 11, 0));
  expected = glm::rotate(expected, 2.0f, glm::vec3(0, 1, 0));
  expected = glm::rotate(expected, 0.5f, glm::vec3(0, 0.70710678f, 0.70710678f));
  expected = glm::scale(expected, glm::vec3(0.1f));
  const glm::vec4 columns[4] = {expected[0], expected[1], expected[2], expected[3]};
  expectColumns(objects[1].worldMatrix, columns, 1e-6f);
}

TEST_F(SceneTable, SideWallPairsAreMirrorImagesAcrossTheMiddle) {
  // Within a pair only the sign of x in the translation and of the angle about z differ:
  // each wall is the other mirrored through the plane x = 0, rotations about x alike.
  const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
  for (const auto& pair : {std::pair<int, int>{10, 11}, std::pair<int, int>{12, 13}}) {
    const glm::mat4 mirrored = mirror * objects[pair.first].worldMatrix * mirror;
    const glm::mat4& other = objects[pair.second].worldMatrix;
    const glm::vec4 columns[4] = {other[0], other[1], other[2], other[3]};
    SCOPED_TRACE("objects " + std::to_string(pair.first + 1) + " and " +
                 std::to_string(pair.second + 1));
    expectColumns(mirrored, columns, 1e-5f);
  }
  // The plane's normal (local +y) turns towards the room on both sides.
  const glm::vec4 normal(0, 1, 0, 0);
  EXPECT_LT((objects[10].worldMatrix * normal).x, 0.0f);
  EXPECT_GT((objects[11].worldMatrix * normal).x, 0.0f);
}

TEST_F(SceneTable, FloorLiesHalfAUnitUpAlongTheRoom) {
  const glm::vec4 columns[4] = {{40, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 20, 0}, {0, 0.5f, 16.5f, 1}};
  expectColumns(objects[14].worldMatrix, columns, 0.0f);
}

TEST(LightMatrices, ViewAndProjectionToFourDecimals) {
  const glm::vec4 view[4] = {
      {1, 0, 0, 0},
      {0, 0.9749f, 0.2228f, 0},
      {0, -0.2228f, 0.9749f, 0},
      {0, -10.1664f, -22.8395f, 1}};
  expectColumns(lightViewMatrix(), view, 0.00005f);
  const glm::vec4 projection[4] = {
      {0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, -0.0571f, 0}, {0, 0, -0.4286f, 1}};
  expectColumns(lightProjectionMatrix(), projection, 0.00005f);
}

TEST(LightMatrices, PointsThroughTheLight) {
  struct Case {
    const char* what;
    glm::vec4 world;
    glm::vec4 clip;
  };
  const Case cases[] = {
      {"world origin, just below the map", {0, 0, 0, 1}, {0, -1.0166f, 0.8765f, 1}},
      {"object 1's origin", {-4.7f, 3.8f, -0.3f, 1}, {-0.4700f, -0.6395f, 0.8449f, 1}},
      {"the light's eye", {0, 15, 20, 1}, {0, 0, -0.4286f, 1}},
  };
  const glm::mat4 light = lightProjectionMatrix() * lightViewMatrix();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectVec4Near(light * c.world, c.clip, 0.00005f);
  }
  // The light's target lies beyond the far plane.
  EXPECT_NEAR((light * glm::vec4(0, 7, -15, 1)).z, 1.6230f, 0.00005f);
}

TEST_F(SceneTable, ShadowLookupOfObjectOneMapsItsOriginIntoTheDepthMap) {
  const glm::mat4 lightMvp = objectLightMvp(objects[0].worldMatrix);
  expectVec4Near(shadowLookupMatrix(lightMvp) * glm::vec4(0, 0, 0, 1),
                 {0.2650f, 0.1802f, 0.9224f, 1}, 0.00005f);
  // The world origin falls just outside the map's 0 to 1 range in y.
  expectVec4Near(shadowLookupMatrix(lightProjectionMatrix() * lightViewMatrix()) *
                     glm::vec4(0, 0, 0, 1),
                 {0.5f, -0.0083f, 0.9383f, 1}, 0.00005f);
}

}  // namespace

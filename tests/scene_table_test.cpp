// Scene numbers without a GL context: the table's model matrices, the light's matrices and
// the shadow lookup, against reference values worked out independently.
#include "scene_table.h"
#include "shaded_pass.h"
#include "shadow_map_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>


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

// Every object's world matrix, column by column (the translation last), to four decimals.
// Worked out apart from glm and the table's code: each operation of the object's row written
// out as a 4 x 4 matrix (the rotations by Rodrigues' formula about the normalised axis),
// multiplied in order in double precision and rounded. The tiny terms (0.0001, 0.0003) are
// 1.5708 not being pi/2, times the scale.
TEST_F(SceneTable, EveryObjectsWorldMatrixToFourDecimals) {
  struct Case {
    const char* name;
    glm::vec3 columns[4];
  };
  const Case cases[sceneObjectCount] = {
      {"suzanne", {{0, 0, 1}, {0.4794f, 0.8776f, 0}, {-0.8776f, 0.4794f, 0}, {-4.7f, 3.8f, -0.3f}}},
      {"airplane",
       {{-0.0673f, 0.0339f, -0.0657f}, {0.0197f, 0.0939f, 0.0283f}, {0.0713f, 0.0061f, -0.0699f},
        {0, 11, 0}}},
      {"toy car", {{-0.0801f, 0, 0.0598f}, {0, 0.1f, 0}, {-0.0598f, 0, -0.0801f}, {-5, 13.4f, -1}}},
      {"warship", {{0.054f, 0, 0.0841f}, {0, 0.1f, 0}, {-0.0841f, 0, 0.054f}, {-2, 8.65f, 1}}},
      {"books", {{0, 0, -10}, {0, 10, 0}, {10, 0, 0}, {-2, 3.2f, 0}}},
      {"cardboard box", {{0, 0, -0.75f}, {0, 0.75f, 0}, {0.75f, 0, 0}, {3, 3.2f, -1}}},
      {"shelf", {{-0.0001f, 0, -20}, {0, 20, 0}, {20, 0, -0.0001f}, {0, 0, 0}}},
      {"sailing ship", {{0.054f, 0, -0.0841f}, {0, 0.1f, 0}, {0.0841f, 0, 0.054f}, {4, 8.55f, -1}}},
      {"snow globe", {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {4, 13.6f, 0}}},
      {"back wall", {{10, 0, 0}, {0, -0.0001f, 10}, {0, -25, 0}, {0, 25, -3.5f}}},
      {"right wall",
       {{-0.0001f, 25, 0}, {-20.6334f, -0.0001f, 5.6464f}, {14.1161f, 0.0001f, 8.2534f},
        {22, 25, 4.5f}}},
      {"left wall",
       {{-0.0001f, -25, 0}, {20.6334f, -0.0001f, 5.6464f}, {-14.1161f, 0.0001f, 8.2534f},
        {-22, 25, 4.5f}}},
      {"right front wall",
       {{-0.0003f, 25, 0}, {-66.8736f, -0.0001f, -2.9552f}, {-20.6864f, 0, 9.5534f},
        {18, 25, 20}}},
      {"left front wall",
       {{-0.0003f, -25, 0}, {66.8736f, -0.0001f, -2.9552f}, {20.6864f, 0, 9.5534f},
        {-18, 25, 20}}},
      {"floor", {{40, 0, 0}, {0, 10, 0}, {0, 0, 20}, {0, 0.5f, 16.5f}}},
  };
  for (std::size_t i = 0; i < sceneObjectCount; ++i) {
    SCOPED_TRACE(cases[i].name);
    const glm::vec3(&c)[4] = cases[i].columns;
    const glm::vec4 columns[4] = {glm::vec4(c[0], 0), glm::vec4(c[1], 0), glm::vec4(c[2], 0),
                                  glm::vec4(c[3], 1)};
    // Half a unit of the last decimal, and float's rounding of the products.
    expectColumns(objects[i].worldMatrix, columns, 0.00006f);
  }
}

TEST_F(SceneTable, ShelfIsTheRotationThenTheScale) {
  // Turned by 1.5708 about y (cos 1.5708 = -0.0000037, sin 1.5708 = 1.0000000), then scaled
  // by 20: local x along world -z, local z along world +x, 20 long each.
  const glm::vec4 columns[4] = {
      {-0.0000735f, 0, -20, 0}, {0, 20, 0, 0}, {20, 0, -0.0000735f, 0}, {0, 0, 0, 1}};
  expectColumns(objects[6].worldMatrix, columns, 0.000002f);
}

TEST_F(SceneTable, AirplaneTiltsAboutTheNormalisedDiagonalAxis) {
  // The product of the turn by 2 about y, the tilt by 0.5 about (0, 1, 1) / sqrt(2) and the
  // scale by 0.1, worked out as above to seven decimals. About the unnormalised axis the
  // columns would not be 0.1 long.
  const glm::vec4 columns[4] = {{-0.0673460f, 0.0339005f, -0.0656908f, 0},
                                {0.0196733f, 0.0938791f, 0.0282785f, 0},
                                {0.0712565f, 0.0061209f, -0.0698931f, 0},
                                {0, 11, 0, 1}};
  expectColumns(objects[1].worldMatrix, columns, 1e-6f);
}

TEST_F(SceneTable, SideWallPairsAreMirrorImagesAcrossTheMiddle) {
  // Within a pair only the sign of x in the translation and of the angle about z differ:
  // each wall is the other mirrored through the plane x = 0, rotations about x alike.
  glm::mat4 mirror(1.0f);
  mirror[0][0] = -1.0f;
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

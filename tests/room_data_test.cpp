// The generated room data: every file is what the loaders accept, the models stand where
// the scene's matrices put them (on the shelf's boards, inside the room, walls facing in),
// and the generator writes the same bytes on every run.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "dds_texture.h"
#include "image_texture.h"
#include "obj_reader.h"
#include "vertex_indexer.h"
#include "test_files.h"

namespace {

const char* const modelFiles[] = {
    "objects/suzanne.obj",    "objects/airplaneM.obj", "objects/toycarM.obj",
    "objects/warshipM.obj",   "objects/book_setM.obj", "objects/cardboardM.obj",
    "objects/shelfM.obj",     "objects/shipM.obj",     "objects/snowball_baseM.obj",
    "objects/planM.obj"};

const char* const imageFiles[] = {
    "texture/airplane/airplane_Albedo.jpg", "texture/books/bookset.png",
    "texture/carboard/cardoard.jpg",        "texture/shelf/wood.jpg",
    "texture/ship/ship.jpg",                "texture/snowglobe/blackwood.jpg",
    "texture/toycar/toycar.jpg",            "texture/warship/warship.jpg",
    "texture/walls/walls.jpg",              "texture/walls/floor.jpg"};

// The scene's model matrices, written out from its object table: each operation applied
// to the running matrix in order.
struct Operation {
  char kind;  // 't'ranslate, 'r'otate (angle, axis), 's'cale
  float angle;
  glm::vec3 value;
};
struct SceneRow {
  const char* model;
  std::vector<Operation> operations;
  float restsOn;  // height of the board the object stands on; NAN for the room itself
};
const SceneRow sceneRows[] = {
    {"objects/suzanne.obj",
     {{'t', 0, {-4.7f, 3.8f, -0.3f}}, {'r', -1.5708f, {0, 1, 0}}, {'r', -0.5f, {1, 0, 0}}}, 3.2f},
    {"objects/airplaneM.obj",
     {{'t', 0, {0, 11, 0}}, {'r', 2.0f, {0, 1, 0}}, {'r', 0.5f, {0, 1, 1}}, {'s', 0, glm::vec3(0.1f)}},
     11.0f},
    {"objects/toycarM.obj",
     {{'t', 0, {-5, 13.4f, -1}}, {'r', -2.5f, {0, 1, 0}}, {'s', 0, glm::vec3(0.1f)}}, 13.4f},
    {"objects/warshipM.obj",
     {{'t', 0, {-2, 8.65f, 1}}, {'r', -1.0f, {0, 1, 0}}, {'s', 0, glm::vec3(0.1f)}}, 8.6f},
    {"objects/book_setM.obj",
     {{'t', 0, {-2, 3.2f, 0}}, {'r', 1.5708f, {0, 1, 0}}, {'s', 0, glm::vec3(10)}}, 3.2f},
    {"objects/cardboardM.obj",
     {{'t', 0, {3, 3.2f, -1}}, {'r', 1.5708f, {0, 1, 0}}, {'s', 0, glm::vec3(0.75f)}}, 3.2f},
    {"objects/shelfM.obj",
     {{'t', 0, {0, 0, 0}}, {'r', 1.5708f, {0, 1, 0}}, {'s', 0, glm::vec3(20)}}, NAN},
    {"objects/shipM.obj",
     {{'t', 0, {4, 8.55f, -1}}, {'r', 1.0f, {0, 1, 0}}, {'s', 0, glm::vec3(0.1f)}}, 8.6f},
    {"objects/snowball_baseM.obj", {{'t', 0, {4, 13.6f, 0}}, {'s', 0, glm::vec3(2)}}, 13.4f},
    {"objects/planM.obj",
     {{'t', 0, {0, 25, -3.5f}}, {'s', 0, {10, 25, 10}}, {'r', 1.5708f, {1, 0, 0}}}, NAN},
    {"objects/planM.obj",
     {{'t', 0, {22, 25, 4.5f}}, {'s', 0, {25, 25, 10}}, {'r', 1.5708f, {0, 0, 1}},
      {'r', 0.6f, {1, 0, 0}}},
     NAN},
    {"objects/planM.obj",
     {{'t', 0, {-22, 25, 4.5f}}, {'s', 0, {25, 25, 10}}, {'r', -1.5708f, {0, 0, 1}},
      {'r', 0.6f, {1, 0, 0}}},
     NAN},
    {"objects/planM.obj",
     {{'t', 0, {18, 25, 20}}, {'s', 0, {70, 25, 10}}, {'r', 1.5708f, {0, 0, 1}},
      {'r', -0.3f, {1, 0, 0}}},
     NAN},
    {"objects/planM.obj",
     {{'t', 0, {-18, 25, 20}}, {'s', 0, {70, 25, 10}}, {'r', -1.5708f, {0, 0, 1}},
      {'r', -0.3f, {1, 0, 0}}},
     NAN},
    {"objects/planM.obj", {{'t', 0, {0, 0.5f, 16.5f}}, {'s', 0, {40, 10, 20}}}, NAN},
};
constexpr int shelfRow = 6;
constexpr int firstRoomRow = 9;

glm::mat4 worldMatrix(const SceneRow& row) {
  glm::mat4 m(1.0f);
  for (const Operation& op : row.operations) {
    if (op.kind == 't') m = glm::translate(m, op.value);
    if (op.kind == 'r') m = glm::rotate(m, op.angle, op.value);
    if (op.kind == 's') m = glm::scale(m, op.value);
  }
  return m;
}

MeshArrays readModel(const char* path) {
  MeshArrays arrays;
  EXPECT_TRUE(readObjMesh(path, arrays)) << path;
  return arrays;
}

std::vector<glm::vec3> worldPositions(const SceneRow& row) {
  const MeshArrays arrays = readModel(row.model);
  const glm::mat4 m = worldMatrix(row);
  std::vector<glm::vec3> world;
  for (const glm::vec3& p : arrays.positions) world.emplace_back(m * glm::vec4(p, 1.0f));
  return world;
}

struct Box {
  glm::vec3 low{1e30f}, high{-1e30f};
};
Box bounds(const std::vector<glm::vec3>& points) {
  Box box;
  for (const glm::vec3& p : points) {
    box.low = glm::min(box.low, p);
    box.high = glm::max(box.high, p);
  }
  return box;
}

// Distance along `direction` from `origin` to the nearest triangle of `triangles` (three
// points each), or infinity.
float rayDistance(const std::vector<glm::vec3>& triangles, glm::vec3 origin, glm::vec3 direction) {
  float nearest = INFINITY;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const glm::vec3 e1 = triangles[i + 1] - triangles[i], e2 = triangles[i + 2] - triangles[i];
    const glm::vec3 p = glm::cross(direction, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) continue;
    const glm::vec3 s = origin - triangles[i];
    const float u = glm::dot(s, p) / det;
    if (u < 0.0f || u > 1.0f) continue;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(direction, q) / det;
    if (v < 0.0f || u + v > 1.0f) continue;
    const float t = glm::dot(e2, q) / det;
    if (t >= 0.0f) nearest = std::min(nearest, t);
  }
  return nearest;
}

std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(RoomData, EveryModelReadsIndexesUnder65536VerticesAndWindsWithItsNormals) {
  std::size_t totalTriangles = 0;
  for (const char* path : modelFiles) {
    SCOPED_TRACE(path);
    const MeshArrays arrays = readModel(path);
    ASSERT_FALSE(arrays.positions.empty());
    ASSERT_EQ(arrays.positions.size() % 3, 0u);
    MeshArrays indexed;
    indexVertices(arrays, indexed);
    EXPECT_LT(indexed.positions.size(), 65536u);
    EXPECT_EQ(indexed.indices.size(), arrays.positions.size());
    totalTriangles += arrays.positions.size() / 3;

    // Back faces are culled, so each triangle's counter-clockwise front must face the way
    // its corners' normals say (at least one of them, for slivers along sharp edges whose
    // normals are smoothed), and every normal must be a unit vector.
    std::size_t disagreeing = 0;
    for (std::size_t i = 0; i < arrays.positions.size(); i += 3) {
      const glm::vec3 face = glm::cross(arrays.positions[i + 1] - arrays.positions[i],
                                        arrays.positions[i + 2] - arrays.positions[i]);
      bool agrees = glm::length(face) < 1e-9f;  // nothing to draw
      for (std::size_t k = i; k < i + 3; ++k) agrees = agrees || glm::dot(face, arrays.normals[k]) > 0.0f;
      if (!agrees) ++disagreeing;
      for (std::size_t k = i; k < i + 3; ++k)
        EXPECT_NEAR(glm::length(arrays.normals[k]), 1.0f, 1e-3f) << "corner " << k;
    }
    EXPECT_EQ(disagreeing, 0u) << "triangles wound against their normals";
  }
  // The software renderer draws the whole scene every frame, twice.
  EXPECT_LT(totalTriangles, 100000u);
}

TEST(RoomData, ImageTexturesAreThreeChannelPowerOfTwoImagesThatTheLoaderUploads) {
  for (const char* path : imageFiles) {
    SCOPED_TRACE(path);
    int width = 0, height = 0, channels = 0;
    ASSERT_EQ(stbi_info(path, &width, &height, &channels), 1) << stbi_failure_reason();
    EXPECT_EQ(channels, 3);
    for (int side : {width, height}) {
      EXPECT_GE(side, 256);
      EXPECT_LE(side, 512);
      EXPECT_EQ(side & (side - 1), 0) << side << " is not a power of two";
    }
    GLuint texture = loadImageTexture(path, "Failed to load texture");
    GLint storedWidth = 0, storedHeight = 0, smallest = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &storedWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &storedHeight);
    const GLint lastLevel = static_cast<GLint>(std::log2(std::max(width, height)));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, lastLevel, GL_TEXTURE_WIDTH, &smallest);
    EXPECT_EQ(storedWidth, width);
    EXPECT_EQ(storedHeight, height);
    EXPECT_EQ(smallest, 1) << "mip chain down to 1 x 1";
    glDeleteTextures(1, &texture);
  }
}

TEST(RoomData, DdsTextureHoldsAFullDxt1ChainThatTheReaderUploads) {
  const std::vector<unsigned char> file = fileBytes("texture/uvmap_suzanne.DDS");
  const DdsImage image = parseDdsFile(file.data(), file.size());
  ASSERT_EQ(image.problem, DdsProblem::none);
  EXPECT_EQ(std::memcmp(file.data() + 84, "DXT1", 4), 0);
  EXPECT_EQ(image.linearSize, ((image.width + 3) / 4) * ((image.height + 3) / 4) * 8);
  const std::uint32_t fullChain =
      1 + static_cast<std::uint32_t>(std::floor(std::log2(std::max(image.width, image.height))));
  EXPECT_EQ(image.mipMapCount, fullChain) << "every level down to 1 x 1";
  ASSERT_EQ(image.levels.size(), fullChain);
  EXPECT_EQ(image.levels.back().offset + image.levels.back().size, file.size() - ddsHeaderBytes)
      << "nothing after the last level";

  const GLuint texture = readDdsTexture("texture/uvmap_suzanne.DDS");
  ASSERT_NE(texture, 0u);
  for (std::size_t level = 0; level < image.levels.size(); ++level) {
    const DdsLevel& expected = image.levels[level];
    GLint stored = 0, storedWidth = 0, storedHeight = 0;
    const GLint glLevel = static_cast<GLint>(level);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, glLevel, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &stored);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, glLevel, GL_TEXTURE_WIDTH, &storedWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, glLevel, GL_TEXTURE_HEIGHT, &storedHeight);
    EXPECT_EQ(stored, static_cast<GLint>(expected.size)) << "level " << level;
    EXPECT_EQ(storedWidth, static_cast<GLint>(expected.width)) << "level " << level;
    EXPECT_EQ(storedHeight, static_cast<GLint>(expected.height)) << "level " << level;
  }
  // The driver holds the file's blocks unchanged.
  std::vector<unsigned char> top(image.linearSize);
  glGetCompressedTexImage(GL_TEXTURE_2D, 0, top.data());
  EXPECT_EQ(std::memcmp(top.data(), file.data() + ddsHeaderBytes, image.linearSize), 0);
  // A full chain is complete as it stands: its levels are not limited.
  GLint maxLevel = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  EXPECT_EQ(maxLevel, 1000);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteTextures(1, &texture);
}

TEST(RoomPlacement, ObjectsRestOnTheShelfBoardUnderThemAndFitTheirCompartment) {
  const std::vector<glm::vec3> shelf = worldPositions(sceneRows[shelfRow]);
  const Box shelfBox = bounds(shelf);
  std::printf("%-28s %26s %26s\n", "model", "world low (x, y, z)", "world high (x, y, z)");
  for (const SceneRow& row : sceneRows) {
    if (std::isnan(row.restsOn)) continue;
    SCOPED_TRACE(row.model);
    const std::vector<glm::vec3> world = worldPositions(row);
    const Box box = bounds(world);
    std::printf("%-28s (%7.2f, %6.2f, %6.2f) (%7.2f, %6.2f, %6.2f)\n", row.model, box.low.x,
                box.low.y, box.low.z, box.high.x, box.high.y, box.high.z);
    // Not floating, not sunk: the lowest points stand on the board the object belongs on,
    // and right under each of them the shelf's surface is at that height.
    EXPECT_NEAR(box.low.y, row.restsOn, 0.02f);
    for (const glm::vec3& p : world) {
      if (p.y > box.low.y + 0.002f) continue;
      const float drop = rayDistance(shelf, p + glm::vec3(0, 0.1f, 0), {0, -1, 0});
      EXPECT_NEAR(drop, 0.1f, 0.02f) << "contact point " << p.x << ", " << p.y << ", " << p.z;
    }
    // Within the compartment: the board above, the sides and the back lie beyond the
    // object's extent from its middle; the front of the object stays behind the shelf's.
    const glm::vec3 middle = 0.5f * (box.low + box.high);
    const glm::vec3 start(middle.x, box.low.y + 0.01f, middle.z);
    EXPECT_GT(rayDistance(shelf, start, {0, 1, 0}), box.high.y - start.y) << "board above";
    EXPECT_GT(rayDistance(shelf, middle, {1, 0, 0}), box.high.x - middle.x) << "right side";
    EXPECT_GT(rayDistance(shelf, middle, {-1, 0, 0}), middle.x - box.low.x) << "left side";
    EXPECT_GT(rayDistance(shelf, middle, {0, 0, -1}), middle.z - box.low.z) << "back";
    EXPECT_LT(box.high.z, shelfBox.high.z);
  }
}

TEST(RoomPlacement, WallsAndFloorFaceIntoTheRoomAndEncloseTheFurniture) {
  const glm::vec3 inside(0.0f, 10.0f, 10.0f);  // a point in the middle of the room
  std::vector<glm::vec3> furniture;
  for (int row = 0; row < firstRoomRow; ++row) {
    const std::vector<glm::vec3> world = worldPositions(sceneRows[row]);
    furniture.insert(furniture.end(), world.begin(), world.end());
  }
  for (int row = firstRoomRow; row < static_cast<int>(std::size(sceneRows)); ++row) {
    SCOPED_TRACE(row + 1);
    const std::vector<glm::vec3> plane = worldPositions(sceneRows[row]);
    const glm::vec3 normal =
        glm::normalize(glm::cross(plane[1] - plane[0], plane[2] - plane[0]));
    // Front faces (the only ones drawn) look into the room ...
    EXPECT_GT(glm::dot(normal, inside - plane[0]), 0.0f);
    // ... and everything on the shelf is on that side.
    float closest = INFINITY;
    for (const glm::vec3& p : furniture) closest = std::min(closest, glm::dot(normal, p - plane[0]));
    EXPECT_GE(closest, -0.01f);
  }
  // The floor is level with the shelf's foot.
  EXPECT_NEAR(bounds(worldPositions(sceneRows[shelfRow])).low.y,
              bounds(worldPositions(sceneRows[std::size(sceneRows) - 1])).low.y, 1e-3f);
}

TEST(RoomGenerator, TwoRunsWriteTheSameBytesAsTheBuild) {
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / "room_generator_test";
  fs::remove_all(scratch);
  const fs::path runs[] = {scratch / "first", scratch / "second"};
  for (const fs::path& run : runs) {
    ASSERT_EQ(runProgram(fs::current_path(), ROOM_GENERATOR, {run.string()}), 0)
        << ROOM_GENERATOR << " " << run.string();
  }
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(runs[0])) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), runs[0]);
    SCOPED_TRACE(relative.string());
    const std::vector<unsigned char> first = fileBytes(entry.path());
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == fileBytes(runs[1] / relative)) << "second run differs";
    EXPECT_TRUE(first == fileBytes(relative)) << "the build's copy differs";
    ++files;
  }
  EXPECT_EQ(files, std::size(modelFiles) + std::size(imageFiles) + 1);
  fs::remove_all(scratch);
}

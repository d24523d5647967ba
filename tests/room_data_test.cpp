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
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "dds_texture.h"
#include "room_assets.h"
#include "scene_table.h"
#include "image_texture.h"
#include "obj_reader.h"
#include "vertex_indexer.h"
#include "test_files.h"
#include "test_geometry.h"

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

// What each of the scene table's fifteen objects is and what it stands on, in draw order:
// the shelf's board tops stand at 3.2, 8.6 and 11.0 and its top at 13.4 (the generator's
// buildShelf), its foot and the floor at 0.5; the walls and the floor rest on nothing.
constexpr int shelfObject = 6;
constexpr int floorObject = 14;
constexpr int firstRoomObject = 9;
constexpr int standsOnNothing = -1;
struct Placement {
  const char* name;
  MeshSlot mesh;
  int support;    // the object under it, or standsOnNothing
  float standsAt; // the height of its lowest points: the top of its support
};
const Placement placements[sceneObjectCount] = {
    {"suzanne", suzanneMesh, shelfObject, 3.2f},
    {"airplane", airplaneMesh, shelfObject, 11.0f},
    {"toy car", toycarMesh, shelfObject, 13.4f},
    {"warship", warshipMesh, shelfObject, 8.6f},
    {"books", booksMesh, shelfObject, 3.2f},
    {"cardboard box", cardboardMesh, shelfObject, 3.2f},
    {"shelf", shelfMesh, floorObject, 0.5f},
    {"sailing ship", shipMesh, shelfObject, 8.6f},
    {"snow globe", snowglobeBaseMesh, shelfObject, 13.4f},
    {"back wall", wallMesh, standsOnNothing, NAN},
    {"right wall", wallMesh, standsOnNothing, NAN},
    {"left wall", wallMesh, standsOnNothing, NAN},
    {"right front wall", wallMesh, standsOnNothing, NAN},
    {"left front wall", wallMesh, standsOnNothing, NAN},
    {"floor", floorMesh, standsOnNothing, NAN},
};

MeshArrays readModel(const char* path) {
  MeshArrays arrays;
  EXPECT_TRUE(readObjMesh(path, arrays)) << path;
  return arrays;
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
bool overlap(const Box& a, const Box& b) {
  return a.low.x <= b.high.x && b.low.x <= a.high.x && a.low.y <= b.high.y &&
         b.low.y <= a.high.y && a.low.z <= b.high.z && b.low.z <= a.high.z;
}

// One object of the real scene table: its model file (through the mesh slot the table
// names), read with the project's OBJ reader and moved by the table's world matrix.
struct PlacedObject {
  std::string model;
  std::vector<glm::vec3> world;  // three corners per triangle
  Box box;
};

std::vector<PlacedObject> readPlacedScene() {
  RoomMeshes meshes;
  RoomTextures textures{};
  SceneObjects objects;
  buildSceneTable(meshes, textures, objects);
  std::vector<PlacedObject> scene;
  for (std::size_t i = 0; i < sceneObjectCount; ++i) {
    PlacedObject placed;
    const std::size_t slot = static_cast<std::size_t>(objects[i].mesh - meshes.data());
    EXPECT_EQ(slot, placements[i].mesh) << placements[i].name;
    for (const MeshFile& file : meshFiles) {
      if (file.slot == slot) placed.model = file.path;
    }
    EXPECT_FALSE(placed.model.empty()) << placements[i].name << ": no file for mesh slot " << slot;
    const MeshArrays arrays = readModel(placed.model.c_str());
    EXPECT_FALSE(arrays.positions.empty()) << placed.model;
    for (const glm::vec3& p : arrays.positions) {
      placed.world.emplace_back(objects[i].worldMatrix * glm::vec4(p, 1.0f));
    }
    placed.box = bounds(placed.world);
    scene.push_back(std::move(placed));
  }
  return scene;
}

// Read once per test program: the models do not change while it runs.
const std::vector<PlacedObject>& placedScene() {
  static const std::vector<PlacedObject> scene = readPlacedScene();
  return scene;
}

const std::vector<glm::vec3>& worldPositions(int object) { return placedScene()[object].world; }

// Whether the segment from `a` to `b` passes through the triangle (p, q, r), ends included.
bool segmentCrossesTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 p, glm::vec3 q, glm::vec3 r) {
  const glm::vec3 direction = b - a;
  const glm::vec3 e1 = q - p, e2 = r - p;
  const glm::vec3 h = glm::cross(direction, e2);
  const float det = glm::dot(e1, h);
  if (std::abs(det) < 1e-12f) return false;  // parallel, or degenerate
  const glm::vec3 s = a - p;
  const float u = glm::dot(s, h) / det;
  if (u < 0.0f || u > 1.0f) return false;
  const glm::vec3 k = glm::cross(s, e1);
  const float v = glm::dot(direction, k) / det;
  if (v < 0.0f || u + v > 1.0f) return false;
  const float t = glm::dot(e2, k) / det;
  return t >= 0.0f && t <= 1.0f;
}

// Two triangles that are not coplanar meet exactly when an edge of one passes through the
// other.
bool trianglesMeet(const glm::vec3* one, const glm::vec3* other) {
  for (int edge = 0; edge < 3; ++edge) {
    if (segmentCrossesTriangle(one[edge], one[(edge + 1) % 3], other[0], other[1], other[2]) ||
        segmentCrossesTriangle(other[edge], other[(edge + 1) % 3], one[0], one[1], one[2])) {
      return true;
    }
  }
  return false;
}

// The first triangle of `one`, moved by `offset`, that meets a triangle of `other`: the
// index of its first corner, or -1.
long firstMeetingTriangle(const std::vector<glm::vec3>& one, glm::vec3 offset,
                          const std::vector<glm::vec3>& other) {
  std::vector<Box> otherBoxes;
  for (std::size_t j = 0; j + 2 < other.size(); j += 3) {
    otherBoxes.push_back(bounds({other[j], other[j + 1], other[j + 2]}));
  }
  const Box otherBox = bounds(other);
  for (std::size_t i = 0; i + 2 < one.size(); i += 3) {
    const glm::vec3 moved[3] = {one[i] + offset, one[i + 1] + offset, one[i + 2] + offset};
    const Box box = bounds({moved[0], moved[1], moved[2]});
    if (!overlap(box, otherBox)) continue;
    for (std::size_t j = 0; j < otherBoxes.size(); ++j) {
      if (overlap(box, otherBoxes[j]) && trianglesMeet(moved, &other[3 * j])) {
        return static_cast<long>(i);
      }
    }
  }
  return -1;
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
  const std::vector<glm::vec3>& shelf = worldPositions(shelfObject);
  const Box shelfBox = bounds(shelf);
  std::printf("%-28s %26s %26s\n", "model", "world low (x, y, z)", "world high (x, y, z)");
  for (int object = 0; object < static_cast<int>(sceneObjectCount); ++object) {
    const Placement& placement = placements[object];
    if (placement.support != shelfObject) continue;
    SCOPED_TRACE(placement.name);
    const std::vector<glm::vec3>& world = worldPositions(object);
    const Box box = bounds(world);
    std::printf("%-28s (%7.2f, %6.2f, %6.2f) (%7.2f, %6.2f, %6.2f)\n", placement.name, box.low.x,
                box.low.y, box.low.z, box.high.x, box.high.y, box.high.z);
    // Not floating, not sunk: the lowest points stand on the board the object belongs on,
    // and right under each of them the shelf's surface is at that height.
    EXPECT_NEAR(box.low.y, placement.standsAt, 0.02f);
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

// Every object that stands on something, the shelf on the floor included: its lowest
// points are at its support's height, and the first thing under each of them, among all
// the other objects of the table, is that support, right under it.
TEST(RoomPlacement, EveryObjectRestsOnItsSupportAndOnNothingElse) {
  const std::vector<PlacedObject>& scene = placedScene();
  for (int object = 0; object < static_cast<int>(sceneObjectCount); ++object) {
    const Placement& placement = placements[object];
    if (placement.support == standsOnNothing) continue;
    SCOPED_TRACE(placement.name);
    const Box& box = scene[object].box;
    EXPECT_NEAR(box.low.y, placement.standsAt, 0.02f);
    int contacts = 0;
    for (const glm::vec3& p : scene[object].world) {
      if (p.y > box.low.y + 0.002f) continue;
      ++contacts;
      float nearest = INFINITY;
      int below = standsOnNothing;
      for (int other = 0; other < static_cast<int>(sceneObjectCount); ++other) {
        if (other == object) continue;
        const float drop = rayDistance(scene[other].world, p + glm::vec3(0, 0.1f, 0), {0, -1, 0});
        if (drop < nearest) {
          nearest = drop;
          below = other;
        }
      }
      ASSERT_EQ(below, placement.support)
          << "under contact point " << p.x << ", " << p.y << ", " << p.z << ": "
          << (below == standsOnNothing ? "nothing" : placements[below].name);
      EXPECT_NEAR(nearest, 0.1f, 0.02f) << "contact point " << p.x << ", " << p.y << ", " << p.z;
    }
    EXPECT_GT(contacts, 0);
  }
}

// No two objects' surfaces cross, walls and floor included (they only meet one another at
// their edges, so those pairs are left out). An object resting on its support touches it:
// it is lifted by a thousandth of a unit against its support, which a sunk object would
// still cross.
TEST(RoomPlacement, NoObjectIntersectsAnother) {
  const std::vector<PlacedObject>& scene = placedScene();
  const int count = static_cast<int>(sceneObjectCount);
  for (int one = 0; one < count; ++one) {
    for (int other = one + 1; other < count; ++other) {
      if (one >= firstRoomObject && other >= firstRoomObject) continue;
      SCOPED_TRACE(std::string(placements[one].name) + " and " + placements[other].name);
      int upper = one, lower = other;
      glm::vec3 lift(0.0f);
      if (placements[one].support == other) {
        lift.y = 0.001f;
      } else if (placements[other].support == one) {
        upper = other;
        lower = one;
        lift.y = 0.001f;
      }
      const long triangle = firstMeetingTriangle(scene[upper].world, lift, scene[lower].world);
      if (triangle >= 0) {
        const glm::vec3& corner = scene[upper].world[static_cast<std::size_t>(triangle)];
        ADD_FAILURE() << "a triangle of " << placements[upper].name << " at " << corner.x << ", "
                      << corner.y << ", " << corner.z << " crosses " << placements[lower].name;
      }
    }
  }
}

TEST(RoomPlacement, WallsAndFloorFaceIntoTheRoomAndEncloseTheFurniture) {
  const glm::vec3 inside(0.0f, 10.0f, 10.0f);  // a point in the middle of the room
  std::vector<glm::vec3> furniture;
  for (int object = 0; object < firstRoomObject; ++object) {
    const std::vector<glm::vec3>& world = worldPositions(object);
    furniture.insert(furniture.end(), world.begin(), world.end());
  }
  for (int object = firstRoomObject; object < static_cast<int>(sceneObjectCount); ++object) {
    SCOPED_TRACE(placements[object].name);
    const std::vector<glm::vec3>& plane = worldPositions(object);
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
  EXPECT_NEAR(bounds(worldPositions(shelfObject)).low.y,
              bounds(worldPositions(floorObject)).low.y, 1e-3f);
}

// Inside the room: every object lies over the floor (seen from above, within the floor's
// rectangle), on top of it, below the top of the lowest wall, and shut in by the walls:
// from each of its points, level rays in eight directions all the way round each reach a
// wall.
TEST(RoomPlacement, EveryObjectIsInsideTheRoom) {
  const std::vector<PlacedObject>& scene = placedScene();
  const Box floorBox = scene[floorObject].box;
  float wallTop = INFINITY;
  for (int wall = firstRoomObject; wall < floorObject; ++wall) {
    wallTop = std::min(wallTop, scene[wall].box.high.y);
  }
  EXPECT_GT(wallTop, 13.4f) << "the walls are higher than the shelf";
  for (int object = 0; object < firstRoomObject; ++object) {
    SCOPED_TRACE(placements[object].name);
    const Box& box = scene[object].box;
    EXPECT_GE(box.low.x, floorBox.low.x);
    EXPECT_LE(box.high.x, floorBox.high.x);
    EXPECT_GE(box.low.z, floorBox.low.z);
    EXPECT_LE(box.high.z, floorBox.high.z);
    EXPECT_GE(box.low.y, floorBox.high.y - 1e-4f) << "not below the floor";
    EXPECT_LT(box.high.y, wallTop);
    std::vector<glm::vec3> points = scene[object].world;
    std::sort(points.begin(), points.end(), [](const glm::vec3& a, const glm::vec3& b) {
      return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    int unenclosed = 0;
    for (const glm::vec3& p : points) {
      for (int step = 0; step < 8; ++step) {
        const float angle = static_cast<float>(step) * 0.78539816f;  // pi / 4
        const glm::vec3 direction(std::cos(angle), 0.0f, std::sin(angle));
        float nearest = INFINITY;
        for (int wall = firstRoomObject; wall < floorObject && nearest == INFINITY; ++wall) {
          nearest = rayDistance(scene[wall].world, p, direction);
        }
        if (nearest == INFINITY && ++unenclosed <= 5) {
          ADD_FAILURE() << "no wall from " << p.x << ", " << p.y << ", " << p.z << " towards "
                        << direction.x << ", " << direction.z;
        }
      }
    }
    EXPECT_EQ(unenclosed, 0) << "rays that leave the room (the first five are shown)";
  }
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

// Vertex indexer: identity by the 32 key bytes, first-occurrence order, winding kept, and
// the same output as the ordered-map indexer it replaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "vertex_indexer.h"
#include "vertex_indexer_reference.h"

namespace {

struct Corner {
  glm::vec3 position;
  glm::vec2 texCoord;
  glm::vec3 normal;
};

MeshArrays cornersOf(const std::vector<Corner>& corners) {
  MeshArrays arrays;
  for (const Corner& corner : corners) {
    arrays.positions.push_back(corner.position);
    arrays.texCoords.push_back(corner.texCoord);
    arrays.normals.push_back(corner.normal);
  }
  return arrays;
}

MeshArrays indexed(const MeshArrays& source) {
  MeshArrays destination;
  indexVertices(source, destination);
  return destination;
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Every corner's index addresses a stored vertex with exactly the corner's bytes.
void expectEveryCornerAddressesItsVertex(const MeshArrays& source, const MeshArrays& result) {
  ASSERT_EQ(result.indices.size(), source.positions.size());
  for (std::size_t i = 0; i < source.positions.size(); ++i) {
    const std::size_t k = result.indices[i];
    ASSERT_LT(k, result.positions.size());
    ASSERT_EQ(0, std::memcmp(&result.positions[k], &source.positions[i], 12)) << "corner " << i;
    ASSERT_EQ(0, std::memcmp(&result.texCoords[k], &source.texCoords[i], 8)) << "corner " << i;
    ASSERT_EQ(0, std::memcmp(&result.normals[k], &source.normals[i], 12)) << "corner " << i;
  }
}

const glm::vec2 uv(0.5f, -0.5f);
const glm::vec3 up(0.0f, 0.0f, 1.0f);

TEST(VertexIndexer, emptySourceGivesEmptyDestination) {
  const MeshArrays result = indexed(MeshArrays());
  EXPECT_TRUE(result.positions.empty());
  EXPECT_TRUE(result.texCoords.empty());
  EXPECT_TRUE(result.normals.empty());
  EXPECT_TRUE(result.indices.empty());
}

TEST(VertexIndexer, identicalCornersBecomeOneVertex) {
  const MeshArrays source = cornersOf(std::vector<Corner>(9, {glm::vec3(1, 2, 3), uv, up}));
  const MeshArrays result = indexed(source);
  EXPECT_EQ(result.positions.size(), 1u);
  EXPECT_EQ(result.indices, std::vector<std::uint16_t>(9, 0));
}

// The shared edge Q-R of (P, Q, R) and (R, Q, S) is stored once; winding is kept.
TEST(VertexIndexer, sharedCornersAreStoredOnce) {
  const Corner p{{0, 0, 0}, {0, 0}, up}, q{{1, 0, 0}, {1, 0}, up}, r{{0, 1, 0}, {0, 1}, up},
      s{{1, 1, 0}, {1, 1}, up};
  const MeshArrays result = indexed(cornersOf({p, q, r, r, q, s}));
  EXPECT_EQ(result.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_TRUE(sameBits(result.positions, cornersOf({p, q, r, s}).positions));
  EXPECT_TRUE(sameBits(result.texCoords, cornersOf({p, q, r, s}).texCoords));
  EXPECT_TRUE(sameBits(result.normals, cornersOf({p, q, r, s}).normals));
}

// Identity is bit equality: -0 and 0 differ, neighbours in the last bit differ, and a NaN
// equals itself when its bits do.
TEST(VertexIndexer, identityIsBitEquality) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Pair {
    const char* name;
    Corner a, b;
    bool same;
  };
  const Pair pairs[] = {
      {"normal 0 and -0", {{1, 2, 3}, uv, {0, 0, 1}}, {{1, 2, 3}, uv, {-0.0f, 0, 1}}, false},
      {"uv 0 and -0", {{1, 2, 3}, {0, 0}, up}, {{1, 2, 3}, {0, -0.0f}, up}, false},
      {"last bit", {{1, 2, 3}, uv, up}, {{std::nextafter(1.0f, 2.0f), 2, 3}, uv, up}, false},
      {"same NaN", {{nan, 2, 3}, uv, up}, {{nan, 2, 3}, uv, up}, true},
      {"equal", {{1, 2, 3}, uv, up}, {{1, 2, 3}, uv, up}, true},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    const MeshArrays result = indexed(cornersOf({pair.a, pair.b, pair.a}));
    EXPECT_EQ(result.positions.size(), pair.same ? 1u : 2u);
    EXPECT_EQ(result.indices, (std::vector<std::uint16_t>{0, static_cast<std::uint16_t>(pair.same ? 0 : 1), 0}));
  }
}

TEST(VertexIndexer, verticesInOrderOfFirstOccurrence) {
  std::vector<Corner> corners;
  for (int i : {5, 3, 5, 9, 3, 1, 9, 5, 7}) corners.push_back({glm::vec3(float(i)), uv, up});
  const MeshArrays result = indexed(cornersOf(corners));
  std::vector<float> order;
  for (const glm::vec3& position : result.positions) order.push_back(position.x);
  EXPECT_EQ(order, (std::vector<float>{5, 3, 9, 1, 7}));
  EXPECT_EQ(result.indices, (std::vector<std::uint16_t>{0, 1, 0, 2, 1, 3, 2, 0, 4}));
}

// The largest model 16-bit indices can address: 65,536 distinct vertices, each used
// several times in a shuffled order; the indices run 0 to 65535 and all are right.
TEST(VertexIndexer, sixtyFiveThousandFiveHundredThirtySixVertices) {
  std::vector<Corner> distinct;
  for (int i = 0; i < 65536; ++i) {
    distinct.push_back({glm::vec3(float(i % 256), float(i / 256), 0.0f),
                        glm::vec2(float(i) / 65536.0f, 0.0f), up});
  }
  std::vector<Corner> corners = distinct;
  std::mt19937 random(99u);
  for (int i = 0; i < 100000; ++i) corners.push_back(distinct[random() % distinct.size()]);
  const MeshArrays source = cornersOf(corners);
  const MeshArrays result = indexed(source);
  EXPECT_EQ(result.positions.size(), 65536u);
  for (std::size_t i = 0; i < 65536; ++i) ASSERT_EQ(result.indices[i], i);
  expectEveryCornerAddressesItsVertex(source, result);
}

// Random models with many repeated corners, some with more than 65,536 distinct vertices
// (indices wrap): the hash table gives exactly what the ordered map gives.
TEST(VertexIndexer, sameOutputAsTheOrderedMapIndexer) {
  std::mt19937 random(4242u);
  for (const int distinctCount : {1, 7, 1000, 20000, 70000}) {
    SCOPED_TRACE(distinctCount);
    std::vector<Corner> distinct;
    for (int i = 0; i < distinctCount; ++i) {
      const float value = float(random() % 64) * 0.5f - 16.0f;  // repeats across fields
      distinct.push_back({glm::vec3(value, float(i % 3), float(random() % 5)),
                          glm::vec2(float(random() % 3), value), glm::vec3(float(i))});
    }
    std::vector<Corner> corners;
    for (int i = 0; i < 3 * distinctCount + 30; ++i) corners.push_back(distinct[random() % distinct.size()]);
    const MeshArrays source = cornersOf(corners);
    MeshArrays reference;
    indexVerticesReference(source, reference);
    const MeshArrays result = indexed(source);
    EXPECT_TRUE(sameBits(result.positions, reference.positions));
    EXPECT_TRUE(sameBits(result.texCoords, reference.texCoords));
    EXPECT_TRUE(sameBits(result.normals, reference.normals));
    EXPECT_EQ(result.indices, reference.indices);
  }
}

#if GTEST_HAS_DEATH_TEST
// The tests link the library built with assert() enabled: corner arrays of different
// lengths, which no caller passes, stop the indexer at its check instead of reading past the
// shorter ones.
TEST(VertexIndexerDeathTest, cornerArraysOfDifferentLengthsAbort) {
  MeshArrays source = cornersOf({{glm::vec3(1, 2, 3), uv, up}, {glm::vec3(4, 5, 6), uv, up}});
  source.normals.pop_back();
  MeshArrays destination;
  EXPECT_DEATH(indexVertices(source, destination), "Assertion.*source.texCoords.size");
}
#endif

}  // namespace

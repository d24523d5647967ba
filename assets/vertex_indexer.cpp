// Vertex indexer: one stored vertex per distinct 32-byte (position, uv, normal) key.
//
// Keys live in an open-addressing hash table of vertex numbers; equality is on the raw
// bytes, so the output is the same as with an ordered map over the keys, only faster.
#include "vertex_indexer.h"

#include <cassert>
#include <cstring>

#include "large_arrays.h"

namespace {

// The identity of a vertex: its eight floats as raw bytes, so 0.0 and -0.0 differ.
struct VertexKey {
  std::uint64_t words[4];
};

inline VertexKey makeKey(const glm::vec3& position, const glm::vec2& texCoord,
                         const glm::vec3& normal) {
  unsigned char bytes[32];
  std::memcpy(bytes, &position.x, 12);
  std::memcpy(bytes + 12, &texCoord.x, 8);
  std::memcpy(bytes + 20, &normal.x, 12);
  VertexKey key;
  std::memcpy(key.words, bytes, sizeof bytes);
  return key;
}

inline bool sameKey(const VertexKey& a, const VertexKey& b) {
  return ((a.words[0] ^ b.words[0]) | (a.words[1] ^ b.words[1]) | (a.words[2] ^ b.words[2]) |
          (a.words[3] ^ b.words[3])) == 0;
}

inline std::uint64_t hashKey(const VertexKey& key) {
  constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = key.words[0] * multiplier;
  hash = (hash ^ (hash >> 29) ^ key.words[1]) * multiplier;
  hash = (hash ^ (hash >> 29) ^ key.words[2]) * multiplier;
  hash = (hash ^ (hash >> 29) ^ key.words[3]) * multiplier;
  return hash ^ (hash >> 32);
}

constexpr std::uint32_t emptySlot = 0xFFFFFFFFu;

}  // namespace

void indexVertices(const MeshArrays& source, MeshArrays& destination) {
  const std::uint32_t cornerCount = static_cast<std::uint32_t>(source.positions.size());
  assert(source.texCoords.size() == cornerCount && source.normals.size() == cornerCount);
  const std::size_t firstVertex = destination.positions.size();
  [[maybe_unused]] const std::size_t firstIndex = destination.indices.size();

  // At most one entry per corner: a power-of-two table kept under 80% full never grows.
  int bits = 4;
  while ((std::size_t{1} << bits) < std::size_t{cornerCount} + cornerCount / 4) ++bits;
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  const largeArrays::Buffer<std::uint32_t> slots = largeArrays::allocate<std::uint32_t>(mask + 1);
  std::memset(slots.get(), 0xFF, (mask + 1) * sizeof(std::uint32_t));
  // The keys of the stored vertices, in their order: one place to compare against.
  const largeArrays::Buffer<VertexKey> keys = largeArrays::allocate<VertexKey>(cornerCount);
  std::uint32_t vertexCount = 0;

  // Reserving for every corner costs only address space: untouched pages are never backed.
  largeArrays::reserve(destination.positions, firstVertex + cornerCount);
  largeArrays::reserve(destination.texCoords, destination.texCoords.size() + cornerCount);
  largeArrays::reserve(destination.normals, destination.normals.size() + cornerCount);
  largeArrays::reserve(destination.indices, destination.indices.size() + cornerCount);

  for (std::uint32_t i = 0; i < cornerCount; ++i) {
    const VertexKey key = makeKey(source.positions[i], source.texCoords[i], source.normals[i]);
    std::size_t slot = static_cast<std::size_t>(hashKey(key) >> (64 - bits));
    for (std::size_t probe = 1;; ++probe) {
      const std::uint32_t vertex = slots[slot];
      if (vertex == emptySlot) {
        // Each corner stores at most one vertex: `keys` has room for this one.
        assert(vertexCount <= i);
        slots[slot] = vertexCount;
        keys[vertexCount++] = key;
        destination.positions.push_back(source.positions[i]);
        destination.texCoords.push_back(source.texCoords[i]);
        destination.normals.push_back(source.normals[i]);
        // The index of a new vertex is the stored count minus one, taken as 16 bits.
        destination.indices.push_back(
            static_cast<std::uint16_t>(destination.positions.size() - 1));
        break;
      }
      // A filled slot holds the number of a vertex stored before, whose key is in `keys`.
      assert(vertex < vertexCount);
      if (sameKey(keys[vertex], key)) {
        destination.indices.push_back(static_cast<std::uint16_t>(firstVertex + vertex));
        break;
      }
      slot = (slot + probe) & mask;  // triangular probing visits every slot
    }
  }
  // One stored vertex per distinct key, one index per corner.
  assert(destination.positions.size() == firstVertex + vertexCount);
  assert(destination.indices.size() == firstIndex + cornerCount);
}

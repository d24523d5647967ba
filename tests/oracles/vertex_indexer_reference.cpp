// Vertex indexer on std::map, keyed by the raw bytes of position, uv and normal.
#include "vertex_indexer_reference.h"

#include <cstring>
#include <map>

namespace {

struct VertexKey {
  // Position (12 bytes), uv (8) and normal (12) fill the array exactly, so the comparison reads no
  // unset byte.
  unsigned char bytes[32];
};

// Orders by bytes, not by numeric value, which is all the map needs: 0.0 and -0.0 stay distinct,
// while NaNs with equal bits match.
bool operator<(const VertexKey& a, const VertexKey& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) < 0;
}

VertexKey makeKey(const glm::vec3& position, const glm::vec2& texCoord, const glm::vec3& normal) {
  VertexKey key;
  std::memcpy(key.bytes, &position.x, 12);
  std::memcpy(key.bytes + 12, &texCoord.x, 8);
  std::memcpy(key.bytes + 20, &normal.x, 12);
  return key;
}

}  // namespace

// Corners A, B, A with an empty destination give vertices A, B and indices 0, 1, 0. Texture
// coordinates and normals must be at least as long as positions.
void indexVerticesReference(const MeshArrays& source, MeshArrays& destination) {
  std::map<VertexKey, std::uint16_t> known;
  const std::uint32_t cornerCount = static_cast<std::uint32_t>(source.positions.size());
  for (std::uint32_t i = 0; i < cornerCount; ++i) {
    const VertexKey key = makeKey(source.positions[i], source.texCoords[i], source.normals[i]);
    const auto found = known.find(key);
    if (found != known.end()) {
      destination.indices.push_back(found->second);
      continue;
    }
    destination.positions.push_back(source.positions[i]);
    destination.texCoords.push_back(source.texCoords[i]);
    destination.normals.push_back(source.normals[i]);
    // Taken after the push, so vertices already in the destination before the call shift the
    // index.
    const auto index = static_cast<std::uint16_t>(destination.positions.size() - 1);
    destination.indices.push_back(index);
    known.emplace(key, index);
  }
}

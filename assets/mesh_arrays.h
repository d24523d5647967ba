// CPU-side arrays of one model, unindexed as read or indexed for upload.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

struct MeshArrays {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec2> texCoords;  // V already negated by the reader
  std::vector<glm::vec3> normals;    // as written in the file, not normalised
  std::vector<std::uint16_t> indices;
};

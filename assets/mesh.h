// GPU buffers of one indexed model, its loading from an OBJ file, and its two draw calls.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "load_failures.h"

struct Mesh {
  GLuint positionBuffer = 0;      // GL_ARRAY_BUFFER, vec3 per vertex
  GLuint texCoordBuffer = 0;      // GL_ARRAY_BUFFER, vec2 per vertex
  GLuint normalVectorBuffer = 0;  // GL_ARRAY_BUFFER, vec3 per vertex
  GLuint indexBuffer = 0;         // GL_ELEMENT_ARRAY_BUFFER, 16-bit indices
  GLuint indexCount = 0;          // number of indices (three per triangle)
};

// Each makes a new buffer holding the array (GL_STATIC_DRAW) and leaves it bound to its
// target; an empty array gives a buffer with an empty data store.
GLuint uploadVec3Buffer(const std::vector<glm::vec3>& values);
GLuint uploadVec2Buffer(const std::vector<glm::vec2>& values);
GLuint uploadIndexBuffer(const std::vector<std::uint16_t>& indices);

// Reads, indexes and uploads one OBJ file. A file that cannot be read, or that has more
// distinct vertices than 16-bit indices can address, gives an empty mesh (four buffers with
// empty stores, indexCount 0) and, given `failures`, adds the path and the reason there.
// Needs a vertex array object bound.
Mesh loadMesh(const char* path, LoadFailures* failures = nullptr);

// Draws with attributes 0 (position), 1 (texture coordinate) and 2 (normal), left enabled.
void drawMeshTextured(const Mesh& mesh);

// Draws with attribute 0 only, and disables it again afterwards.
void drawMeshDepth(const Mesh& mesh);

// Deletes the four buffers (position, texture coordinate, normal, index) and zeroes them.
void releaseMesh(Mesh& mesh);

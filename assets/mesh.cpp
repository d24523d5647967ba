// Mesh buffers: loading an OBJ model onto the GPU, its two draw calls, and its release.
#include "mesh.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "obj_reader.h"
#include "vertex_indexer.h"

namespace {

// 16-bit indices address at most this many vertices.
constexpr std::size_t maximumMeshVertices = 65536;

template <typename T>
GLuint uploadBuffer(GLenum target, const std::vector<T>& values) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(values.size() * sizeof(T)), values.data(),
               GL_STATIC_DRAW);
  return buffer;
}

void pointAttribute(GLuint location, GLuint buffer, GLint components) {
  glEnableVertexAttribArray(location);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void drawIndexed(const Mesh& mesh) {
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_SHORT, nullptr);
}

}  // namespace

GLuint uploadVec3Buffer(const std::vector<glm::vec3>& values) {
  return uploadBuffer(GL_ARRAY_BUFFER, values);
}

GLuint uploadVec2Buffer(const std::vector<glm::vec2>& values) {
  return uploadBuffer(GL_ARRAY_BUFFER, values);
}

GLuint uploadIndexBuffer(const std::vector<std::uint16_t>& indices) {
  return uploadBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
}

Mesh loadMesh(const char* path, LoadFailures* failures) {
  const GlErrorWatch watch = watchGlErrors(failures);
  MeshArrays corners;
  // A model that cannot be read stays empty; so does one that holds no face, which the room
  // would then lack.
  if (readObjMesh(path, corners, failures) && corners.positions.empty()) {
    addLoadFailure(failures, path, describeFacelessObj(path));
  }
  MeshArrays indexed;
  indexVertices(corners, indexed);
  if (indexed.positions.size() > maximumMeshVertices) {
    // Wrapped 16-bit indices would draw the wrong vertices: load nothing instead.
    std::printf("%s has %zu distinct vertices, more than the %zu that 16-bit indices can "
                "address; it is loaded as an empty mesh\n",
                path, indexed.positions.size(), maximumMeshVertices);
    addLoadFailure(failures, path,
                   std::to_string(indexed.positions.size()) + " distinct vertices, more than " +
                       std::to_string(maximumMeshVertices) + " that 16-bit indices address");
    indexed = MeshArrays();
  }
  // The four buffers describe one mesh: a position, texture coordinate and normal for every
  // vertex, whole triangles, and every index naming one of the vertices (none has wrapped:
  // there are at most 65,536 of them).
  assert(indexed.texCoords.size() == indexed.positions.size() &&
         indexed.normals.size() == indexed.positions.size());
  assert(indexed.indices.size() % 3 == 0);
  assert(std::all_of(indexed.indices.begin(), indexed.indices.end(),
                     [&](std::uint16_t index) { return index < indexed.positions.size(); }));

  Mesh mesh;
  mesh.positionBuffer = uploadVec3Buffer(indexed.positions);
  mesh.texCoordBuffer = uploadVec2Buffer(indexed.texCoords);
  mesh.normalVectorBuffer = uploadVec3Buffer(indexed.normals);
  mesh.indexBuffer = uploadIndexBuffer(indexed.indices);
  mesh.indexCount = static_cast<GLuint>(indexed.indices.size());
  glErrorWhileLoading(watch, failures, path);
  return mesh;
}

void drawMeshTextured(const Mesh& mesh) {
  pointAttribute(0, mesh.positionBuffer, 3);
  pointAttribute(1, mesh.texCoordBuffer, 2);
  pointAttribute(2, mesh.normalVectorBuffer, 3);
  drawIndexed(mesh);
}

void drawMeshDepth(const Mesh& mesh) {
  pointAttribute(0, mesh.positionBuffer, 3);
  drawIndexed(mesh);
  glDisableVertexAttribArray(0);
}

void releaseMesh(Mesh& mesh) {
  glDeleteBuffers(1, &mesh.positionBuffer);
  glDeleteBuffers(1, &mesh.texCoordBuffer);
  glDeleteBuffers(1, &mesh.normalVectorBuffer);
  glDeleteBuffers(1, &mesh.indexBuffer);
  mesh = Mesh();
}

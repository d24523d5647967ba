// The scene table: the fifteen rows of the room as data, and their model matrices.
#include "scene_table.h"

#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

namespace {

enum class Operation { none, translate, rotate, scale };

// One glm call on the model matrix; `angle` is used by rotations only.
struct ModelOperation {
  Operation operation = Operation::none;
  float angle = 0.0f;
  glm::vec3 vector{0.0f};
};

ModelOperation translate(float x, float y, float z) {
  return {Operation::translate, 0.0f, {x, y, z}};
}

// The axis is given as written; glm::rotate normalises it.
ModelOperation rotate(float angle, float x, float y, float z) {
  return {Operation::rotate, angle, {x, y, z}};
}

ModelOperation scale(float x, float y, float z) { return {Operation::scale, 0.0f, {x, y, z}}; }

struct SceneRow {
  MeshSlot mesh;
  TextureSlot texture;
  ModelOperation operations[4];  // applied in order from the identity; unused ones are none
};

// Each operation multiplies on the right, so a vertex undergoes the last one first. In the
// wall rows the scale stands before the rotations: the plane is turned first, then the
// non-uniform scale acts along the world axes. 1.5708f is not pi/2, on purpose.
const SceneRow sceneRows[] = {
    {suzanneMesh, uvmapTexture,
     {translate(-4.7f, 3.8f, -0.3f), rotate(-1.5708f, 0, 1, 0), rotate(-0.5f, 1, 0, 0)}},
    {airplaneMesh, airplaneTexture,
     {translate(0, 11, 0), rotate(2.0f, 0, 1, 0), rotate(0.5f, 0, 1, 1), scale(0.1f, 0.1f, 0.1f)}},
    {toycarMesh, toycarTexture,
     {translate(-5, 13.4f, -1), rotate(-2.5f, 0, 1, 0), scale(0.1f, 0.1f, 0.1f)}},
    {warshipMesh, warshipTexture,
     {translate(-2, 8.65f, 1), rotate(-1.0f, 0, 1, 0), scale(0.1f, 0.1f, 0.1f)}},
    {booksMesh, booksTexture,
     {translate(-2, 3.2f, 0), rotate(1.5708f, 0, 1, 0), scale(10, 10, 10)}},
    {cardboardMesh, cardboardTexture,
     {translate(3, 3.2f, -1), rotate(1.5708f, 0, 1, 0), scale(0.75f, 0.75f, 0.75f)}},
    {shelfMesh, shelfTexture,
     {translate(0, 0, 0), rotate(1.5708f, 0, 1, 0), scale(20, 20, 20)}},
    {shipMesh, shipTexture,
     {translate(4, 8.55f, -1), rotate(1.0f, 0, 1, 0), scale(0.1f, 0.1f, 0.1f)}},
    {snowglobeBaseMesh, snowglobeTexture,
     {translate(4, 13.6f, 0), scale(2, 2, 2)}},
    {wallMesh, wallsTexture,
     {translate(0, 25, -3.5f), scale(10, 25, 10), rotate(1.5708f, 1, 0, 0)}},
    {wallMesh, wallsTexture,
     {translate(22, 25, 4.5f), scale(25, 25, 10), rotate(1.5708f, 0, 0, 1), rotate(0.6f, 1, 0, 0)}},
    {wallMesh, wallsTexture,
     {translate(-22, 25, 4.5f), scale(25, 25, 10), rotate(-1.5708f, 0, 0, 1),
      rotate(0.6f, 1, 0, 0)}},
    {wallMesh, wallsTexture,
     {translate(18, 25, 20), scale(70, 25, 10), rotate(1.5708f, 0, 0, 1), rotate(-0.3f, 1, 0, 0)}},
    {wallMesh, wallsTexture,
     {translate(-18, 25, 20), scale(70, 25, 10), rotate(-1.5708f, 0, 0, 1),
      rotate(-0.3f, 1, 0, 0)}},
    {floorMesh, floorTexture,
     {translate(0, 0.5f, 16.5f), scale(40, 10, 20)}},
};

// A missing row would otherwise draw the first mesh, untransformed.
static_assert(std::size(sceneRows) == sceneObjectCount, "one row per scene object");

glm::mat4 composeModelMatrix(const ModelOperation (&operations)[4]) {
  glm::mat4 matrix(1.0f);
  for (const ModelOperation& step : operations) {
    switch (step.operation) {
      case Operation::none: break;
      case Operation::translate: matrix = glm::translate(matrix, step.vector); break;
      case Operation::rotate: matrix = glm::rotate(matrix, step.angle, step.vector); break;
      case Operation::scale: matrix = glm::scale(matrix, step.vector); break;
    }
  }
  return matrix;
}

}  // namespace

void buildSceneTable(const RoomMeshes& meshes, const RoomTextures& textures,
                     SceneObjects& sceneObjects) {
  for (std::size_t i = 0; i < sceneObjectCount; ++i) {
    const SceneRow& row = sceneRows[i];
    SceneObject& object = sceneObjects[i];
    object.mesh = &meshes[row.mesh];
    object.texture = textures[row.texture];
    object.worldMatrix = composeModelMatrix(row.operations);
    object.lightMvp = glm::mat4(1.0f);
  }
}

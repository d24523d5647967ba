// The room's fifteen drawables: each one's mesh, texture and model matrix, in draw order.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>

#include <glm/glm.hpp>

#include "mesh.h"
#include "room_assets.h"

struct SceneObject {
  const Mesh* mesh = nullptr;   // the geometry drawn; shared between objects, not owned
  GLuint texture = 0;           // bound to texture unit 0 in the shaded pass; not owned
  glm::mat4 worldMatrix{1.0f};  // constant object-to-world matrix
  glm::mat4 lightMvp{1.0f};     // object to light clip space; rewritten by every shadow-map pass
};

constexpr std::size_t sceneObjectCount = 15;

// The table both passes walk, in this order.
using SceneObjects = std::array<SceneObject, sceneObjectCount>;

// Fills `sceneObjects` with the fifteen objects of the room: mesh and texture from their
// slots in the given records (the meshes must outlive the table), each model matrix composed
// from its fixed list of operations, each lightMvp the identity. Makes no GL call.
void buildSceneTable(const RoomMeshes& meshes, const RoomTextures& textures,
                     SceneObjects& sceneObjects);

// The room's fifteen drawables: each one's mesh, texture and model matrix, in draw order.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>

#include <glm/glm.hpp>

#include "mesh.h"

struct SceneObject {
  const Mesh* mesh = nullptr;   // the geometry drawn; shared between objects, not owned
  GLuint texture = 0;           // bound to texture unit 0 in the shaded pass; not owned
  glm::mat4 worldMatrix{1.0f};  // constant object-to-world matrix
  glm::mat4 lightMvp{1.0f};     // object to light clip space; rewritten by every shadow-map pass
};

constexpr std::size_t sceneObjectCount = 15;

// The table both passes walk, in this order.
using SceneObjects = std::array<SceneObject, sceneObjectCount>;

// The eleven meshes the scene is made of, in their load order.
struct SceneMeshes {
  const Mesh* suzanneMesh = nullptr;
  const Mesh* airplaneMesh = nullptr;
  const Mesh* toycarMesh = nullptr;
  const Mesh* warshipMesh = nullptr;
  const Mesh* booksMesh = nullptr;
  const Mesh* cardboardMesh = nullptr;
  const Mesh* shelfMesh = nullptr;
  const Mesh* shipMesh = nullptr;
  const Mesh* snowglobeBaseMesh = nullptr;
  const Mesh* wallMesh = nullptr;   // drawn five times, as the walls
  const Mesh* floorMesh = nullptr;  // the same file loaded again, drawn once
};

// The eleven texture names, the DDS texture first, then the image textures in load order.
struct SceneTextures {
  GLuint uvmapTexture = 0;
  GLuint airplaneTexture = 0;
  GLuint booksTexture = 0;
  GLuint cardboardTexture = 0;
  GLuint shelfTexture = 0;
  GLuint shipTexture = 0;
  GLuint snowglobeTexture = 0;
  GLuint toycarTexture = 0;
  GLuint warshipTexture = 0;
  GLuint wallsTexture = 0;
  GLuint floorTexture = 0;
};

// Fills `sceneObjects` with the fifteen objects of the room: mesh and texture from the
// given records (which must outlive the table), each model matrix composed from its fixed
// list of operations, each lightMvp the identity. Makes no GL call.
void buildSceneTable(const SceneMeshes& meshes, const SceneTextures& textures,
                     SceneObjects& sceneObjects);

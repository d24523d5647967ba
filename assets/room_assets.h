// The room's models and textures: one table per kind of asset. Each row names the slot its
// file fills; the scene table refers to the slots. Adding a model is a slot and a row here,
// and a row in the scene table that places it.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>

#include "mesh.h"
#include "load_failures.h"

// Where each model lives in RoomMeshes. Slot order is also the release order.
enum MeshSlot : std::size_t {
  suzanneMesh,
  airplaneMesh,
  toycarMesh,
  warshipMesh,
  booksMesh,
  cardboardMesh,
  shelfMesh,
  shipMesh,
  snowglobeBaseMesh,
  wallMesh,   // drawn five times, as the walls
  floorMesh,  // the same file as the walls, loaded again, drawn once
  meshSlotCount
};

// Where each texture name lives in RoomTextures. Slot order is also the deletion order,
// which differs from the load order: warship before snow globe and toy car.
enum TextureSlot : std::size_t {
  uvmapTexture,  // from the DDS file; 0 when it could not be read
  airplaneTexture,
  booksTexture,
  cardboardTexture,
  shelfTexture,
  shipTexture,
  warshipTexture,
  snowglobeTexture,
  toycarTexture,
  wallsTexture,
  floorTexture,
  textureSlotCount
};

using RoomMeshes = std::array<Mesh, meshSlotCount>;
using RoomTextures = std::array<GLuint, textureSlotCount>;

struct MeshFile {
  MeshSlot slot;
  const char* path;
};

// The models in load order.
inline constexpr MeshFile meshFiles[] = {
    {suzanneMesh, "objects/suzanne.obj"},
    {airplaneMesh, "objects/airplaneM.obj"},
    {toycarMesh, "objects/toycarM.obj"},
    {warshipMesh, "objects/warshipM.obj"},
    {booksMesh, "objects/book_setM.obj"},
    {cardboardMesh, "objects/cardboardM.obj"},
    {shelfMesh, "objects/shelfM.obj"},
    {shipMesh, "objects/shipM.obj"},
    {snowglobeBaseMesh, "objects/snowball_baseM.obj"},
    {wallMesh, "objects/planM.obj"},
    {floorMesh, "objects/planM.obj"},
};

// The one compressed texture, read before the image textures.
inline constexpr const char* uvmapTextureFile = "texture/uvmap_suzanne.DDS";

struct ImageTextureFile {
  TextureSlot slot;
  const char* path;
  const char* failureMessage;  // printed when the file cannot be decoded
};

// The image textures in load order. (The cardboard folder and file are spelt as the data
// ships them.)
inline constexpr ImageTextureFile imageTextureFiles[] = {
    {airplaneTexture, "texture/airplane/airplane_Albedo.jpg", "Failed to load texture"},
    {booksTexture, "texture/books/bookset.png", "Failed to load texture"},
    {cardboardTexture, "texture/carboard/cardoard.jpg", "Failed to load texture cardboard"},
    {shelfTexture, "texture/shelf/wood.jpg", "Failed to load texture"},
    {shipTexture, "texture/ship/ship.jpg", "Failed to load texture"},
    {snowglobeTexture, "texture/snowglobe/blackwood.jpg", "Failed to load texture"},
    {toycarTexture, "texture/toycar/toycar.jpg", "Failed to load texture"},
    {warshipTexture, "texture/warship/warship.jpg", "Failed to load texture"},
    {wallsTexture, "texture/walls/walls.jpg", "Failed to load texture"},
    {floorTexture, "texture/walls/floor.jpg", "Failed to load texture"},
};

// Reads, indexes and uploads the models one after another in load order; a model whose file
// fails gets an empty mesh, and its failure goes to `failures` when given. Needs a vertex
// array object bound.
void loadRoomMeshes(RoomMeshes& meshes, LoadFailures* failures = nullptr);

// Releases the models in slot order.
void releaseRoomMeshes(RoomMeshes& meshes);

// Loads the image textures one after another in load order into their slots; failures go to
// `failures` when given.
void loadImageTextures(RoomTextures& textures, LoadFailures* failures = nullptr);

// Deletes every texture of the room, one per call, in slot order, and zeroes them.
void releaseRoomTextures(RoomTextures& textures);

// Loading and releasing the room's models and textures by their tables.
#include "room_assets.h"

#include "image_texture.h"

namespace {

// True when the rows fill every slot below `slotCount` exactly once, except `skipped`,
// which no row may fill.
template <typename Row, std::size_t rowCount>
constexpr bool fillsEachSlotOnce(const Row (&rows)[rowCount], std::size_t slotCount,
                                 std::size_t skipped) {
  for (std::size_t slot = 0; slot < slotCount; ++slot) {
    std::size_t fills = 0;
    for (const Row& row : rows) fills += row.slot == slot ? 1 : 0;
    if (fills != (slot == skipped ? 0u : 1u)) return false;
  }
  return true;
}

static_assert(fillsEachSlotOnce(meshFiles, meshSlotCount, meshSlotCount),
              "every mesh slot is loaded by exactly one row");
static_assert(fillsEachSlotOnce(imageTextureFiles, textureSlotCount, uvmapTexture),
              "every image texture slot is loaded by exactly one row, the DDS slot by none");

}  // namespace

void loadRoomMeshes(RoomMeshes& meshes, LoadFailures* failures) {
  for (const MeshFile& file : meshFiles) meshes[file.slot] = loadMesh(file.path, failures);
}

void releaseRoomMeshes(RoomMeshes& meshes) {
  for (Mesh& mesh : meshes) releaseMesh(mesh);
}

void loadImageTextures(RoomTextures& textures, LoadFailures* failures) {
  for (const ImageTextureFile& file : imageTextureFiles) {
    textures[file.slot] = loadImageTexture(file.path, file.failureMessage, failures);
  }
}

void releaseRoomTextures(RoomTextures& textures) {
  for (GLuint& texture : textures) {
    glDeleteTextures(1, &texture);
    texture = 0;
  }
}

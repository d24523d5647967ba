// room_generator OUTPUT_DIRECTORY: writes the room's eleven models (objects/) and eleven
// textures (texture/), the same bytes on every run, and prints what it wrote.
// room_generator --icon FILE SIZE: writes the demo's icon, the snow globe, as a SIZE x SIZE PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "room_models.h"
#include "room_textures.h"
#include "snow_globe_icon.h"

namespace {

// Pairs an output path, relative to the directory given on the command line, with the function
// that makes its mesh. Storing the function rather than a mesh means nothing is built until the
// loop in main reaches the entry, and each mesh is released once its file is written.
struct ModelFile {
  const char* path;
  ModelMesh (*build)();
};
const ModelFile modelFiles[] = {
    {"objects/suzanne.obj", buildHead},
    {"objects/airplaneM.obj", buildAirplane},
    {"objects/toycarM.obj", buildToyCar},
    {"objects/warshipM.obj", buildWarship},
    {"objects/book_setM.obj", buildBooks},
    {"objects/cardboardM.obj", buildCardboardBox},
    {"objects/shelfM.obj", buildShelf},
    {"objects/shipM.obj", buildSailingShip},
    {"objects/snowball_baseM.obj", buildSnowGlobeBase},
    {"objects/planM.obj", buildRoomPlane},
};

// Chosen per entry and passed to writeImage, which picks the encoder from this value alone. The
// extension in the path has no influence, so the two must be kept in step by hand.
enum class ImageFormat { jpeg, png, ddsDxt1 };
struct TextureFile {
  const char* path;
  Image (*paint)();
  ImageFormat format;
};
const TextureFile textureFiles[] = {
    {"texture/uvmap_suzanne.DDS", paintHeadTexture, ImageFormat::ddsDxt1},
    {"texture/airplane/airplane_Albedo.jpg", paintAirplaneTexture, ImageFormat::jpeg},
    {"texture/books/bookset.png", paintBooksTexture, ImageFormat::png},
    {"texture/carboard/cardoard.jpg", paintCardboardTexture, ImageFormat::jpeg},
    {"texture/shelf/wood.jpg", paintShelfWood, ImageFormat::jpeg},
    {"texture/ship/ship.jpg", paintShipTexture, ImageFormat::jpeg},
    {"texture/snowglobe/blackwood.jpg", paintBlackwood, ImageFormat::jpeg},
    {"texture/toycar/toycar.jpg", paintToyCarTexture, ImageFormat::jpeg},
    {"texture/warship/warship.jpg", paintWarshipTexture, ImageFormat::jpeg},
    {"texture/walls/walls.jpg", paintWalls, ImageFormat::jpeg},
    {"texture/walls/floor.jpg", paintFloor, ImageFormat::jpeg},
};

bool writeImage(const std::string& path, const Image& image, ImageFormat format) {
  switch (format) {
    case ImageFormat::jpeg: return writeJpeg(path, image);
    case ImageFormat::png: return writePng(path, image);
    case ImageFormat::ddsDxt1: return writeDdsDxt1(path, image);
  }
  // Reached only by a value outside the enumerators; it counts as a failed write.
  return false;
}

}  // namespace

// Exit codes: 0 when everything was written, 1 when at least one file could not be written, 2 for
// wrong arguments.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--icon") {
    const int size = std::atoi(argv[3]);
    // atoi gives 0 for text without a leading number, so "abc" is turned away by the same range
    // test as 0 or 2000.
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "room_generator: icon size '%s' is not from 16 to 1024\n", argv[3]);
      return 2;
    }
    if (!writePng(argv[2], paintSnowGlobeIcon(size))) {
      std::fprintf(stderr, "could not write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY | --icon FILE SIZE\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  // Passing this to the filesystem calls keeps them from throwing. It is not examined: a directory
  // that could not be made shows up as a failed write of the file inside it.
  std::error_code error;
  bool ok = true;
  std::size_t totalTriangles = 0;
  for (const ModelFile& file : modelFiles) {
    const std::filesystem::path path = root / file.path;
    std::filesystem::create_directories(path.parent_path(), error);
    const ObjFileStats stats = writeObjFile(path.string(), file.build());
    if (!stats.written) {
      std::fprintf(stderr, "could not write %s\n", path.string().c_str());
      // One failure does not stop the run. The remaining files are still attempted and the exit
      // code reports the failure at the end.
      ok = false;
      continue;
    }
    // Failed models have already been skipped, so the total covers only files that were written.
    totalTriangles += stats.triangles;
    std::printf("%-32s %6zu triangles %6zu vertices %8ju bytes\n", file.path, stats.triangles,
                stats.distinctVertices,
                static_cast<std::uintmax_t>(std::filesystem::file_size(path, error)));
  }
  std::printf("%-32s %6zu triangles\n", "all models", totalTriangles);
  for (const TextureFile& file : textureFiles) {
    const std::filesystem::path path = root / file.path;
    // Texture paths nest deeper than one level, and create_directories makes each missing level;
    // existing directories are left as they are.
    std::filesystem::create_directories(path.parent_path(), error);
    if (!writeImage(path.string(), file.paint(), file.format)) {
      std::fprintf(stderr, "could not write %s\n", path.string().c_str());
      ok = false;
      continue;
    }
    std::printf("%-32s %8ju bytes\n", file.path,
                static_cast<std::uintmax_t>(std::filesystem::file_size(path, error)));
  }
  return ok ? 0 : 1;
}

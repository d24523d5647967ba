// Image textures: decoded pixels read back from the driver, failures, and the room's ten files.
#include "image_texture.h"
#include "room_assets.h"
#include "test_files.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using Pixels = std::vector<unsigned char>;

namespace {

// The folder is made on the first call and then shared by every test in the process, so files and
// subfolders of different tests need different names.
const std::string& temporaryDirectory() {
  static const std::string directory = [] {
    return makeScratchFolder("image_texture_test").string();
  }();
  return directory;
}

std::string temporaryPath(const std::string& name) { return temporaryDirectory() + "/" + name; }

// Pixels whose every byte tells its row, column and channel apart from its neighbours'.
Pixels patternPixels(int width, int height, int channels) {
  Pixels pixels(std::size_t(width) * height * channels);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Each byte is 37 above the one before it, modulo 256, and each new row adds another 101. For
    // a 33-pixel RGB row of 99 bytes, the second row starts at 99 * 37 + 101 = 3764, stored as
    // 180. A sheared, flipped or channel-swapped upload therefore gives other bytes.
    pixels[i] = static_cast<unsigned char>(i * 37 + i / (std::size_t(width) * channels) * 101);
  }
  return pixels;
}

// A fatal assertion can only stand in a function returning void, and it leaves this helper alone,
// not the test that called it.
void writePng(const std::string& path, int width, int height, int channels,
              const Pixels& pixels) {
  ASSERT_NE(stbi_write_png(path.c_str(), width, height, channels, pixels.data(),
                           width * channels), 0) << path;
}

// JPEG is lossy, here at quality 90, so the pattern does not come back exactly; tests compare the
// size or a separate decode of the same file instead.
void writeJpeg(const std::string& path, int width, int height) {
  ASSERT_NE(stbi_write_jpg(path.c_str(), width, height, 3, patternPixels(width, height, 3).data(),
                           90), 0) << path;
}

// Asks about the texture currently bound to GL_TEXTURE_2D, so the caller has to bind the right one
// first. A level that was never given an image reports a width and height of 0.
GLint levelParameter(GLint level, GLenum parameter) {
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
  return value;
}

GLint textureParameter(GLenum parameter) {
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
  return value;
}

GLint boundTexture() {
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

// Level 0 of the bound texture as tightly packed RGB rows, t = 0 first.
Pixels readBackRgb(int width, int height) {
  Pixels pixels(std::size_t(width) * height * 3);
  // With the default alignment of 4, a 99-byte row would be padded to 100 bytes: five rows would
  // end at byte 499 of a 495-byte vector. The padding would also break the comparison with packed
  // pixels.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Checks the bound texture. It holds for failed loads as well, since the parameters are expected
// whether or not an image arrived.
void expectSamplerState() {
  EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
  EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

struct Loaded {
  GLuint texture;
  std::string printed;
};

// Only the load itself runs under capture, so `printed` is exactly what the loader wrote. The
// texture stays bound for the level and parameter queries that follow, and the caller has to
// delete it.
Loaded loadCapturingOutput(const std::string& path, const char* failureMessage) {
  testing::internal::CaptureStdout();
  Loaded loaded;
  loaded.texture = loadImageTexture(path.c_str(), failureMessage);
  loaded.printed = testing::internal::GetCapturedStdout();
  return loaded;
}

TEST(ImageTexture, OddWidthRgbUploadsUnshearedTopRowFirstWithFullMipChain) {
  // 33 pixels of 3 bytes: 99-byte rows, which an alignment of 4 would read as 100.
  const int width = 33;
  const int height = 5;
  const Pixels pixels = patternPixels(width, height, 3);
  const std::string path = temporaryPath("odd_width.png");
  writePng(path, width, height, 3, pixels);
  // The loader has to set the alignment it needs for itself; otherwise each row after the first
  // would start one byte too late in the read-back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // as after a DDS file that was missing

  const Loaded loaded = loadCapturingOutput(path, "Failed to load texture");
  ASSERT_NE(loaded.texture, 0u);
  EXPECT_EQ(loaded.printed, "");
  EXPECT_EQ(boundTexture(), GLint(loaded.texture));
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), width);
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), height);
  // PNG is lossless, so the bytes can be compared exactly with those written.
  EXPECT_EQ(readBackRgb(width, height), pixels);
  // The file's top row is the texture's first row, at t = 0.
  const Pixels firstRow(pixels.begin(), pixels.begin() + width * 3);
  const Pixels readBack = readBackRgb(width, height);
  EXPECT_EQ(Pixels(readBack.begin(), readBack.begin() + width * 3), firstRow);

  // 33x5, 16x2, 8x1, 4x1, 2x1, 1x1: generated down to one pixel, and no further.
  EXPECT_EQ(levelParameter(5, GL_TEXTURE_WIDTH), 1);
  EXPECT_EQ(levelParameter(5, GL_TEXTURE_HEIGHT), 1);
  EXPECT_EQ(levelParameter(6, GL_TEXTURE_WIDTH), 0);
  expectSamplerState();
  glDeleteTextures(1, &loaded.texture);
}

TEST(ImageTexture, EveryChannelLayoutArrivesAsRgb) {
  const int width = 7;
  const int height = 3;
  struct Case {
    const char* name;
    int channels;
    // The RGB that the file's pixel at `source` should become.
    void (*toRgb)(const unsigned char* source, unsigned char* rgb);
  };
  // Neither lambda captures anything, which is what lets it convert to the plain function pointer
  // in Case.
  const auto grey = [](const unsigned char* s, unsigned char* rgb) { std::fill_n(rgb, 3, s[0]); };
  const auto colour = [](const unsigned char* s, unsigned char* rgb) { std::copy_n(s, 3, rgb); };
  // Grey spreads to all three channels; alpha is dropped.
  const Case cases[] = {
      {"grey", 1, grey},
      {"grey_alpha", 2, grey},
      {"rgb", 3, colour},
      {"rgba", 4, colour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels pixels = patternPixels(width, height, c.channels);
    const std::string path = temporaryPath(std::string(c.name) + ".png");
    writePng(path, width, height, c.channels, pixels);
    Pixels expected(std::size_t(width) * height * 3);
    // Source and target advance at different strides: pixel 2 of the grey_alpha file starts at
    // byte 4, while its RGB goes to bytes 6 to 8.
    for (int i = 0; i < width * height; ++i) c.toRgb(&pixels[i * c.channels], &expected[i * 3]);

    const Loaded loaded = loadCapturingOutput(path, "Failed to load texture");
    EXPECT_EQ(loaded.printed, "");
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), width);
    EXPECT_EQ(readBackRgb(width, height), expected);
    glDeleteTextures(1, &loaded.texture);
  }
}

TEST(ImageTexture, JpegArrivesAsDecoded) {
  const int width = 33;
  const int height = 9;
  const std::string path = temporaryPath("photo.jpg");
  writeJpeg(path, width, height);
  int decodedWidth = 0;
  int decodedHeight = 0;
  int channels = 0;
  // The final 3 asks for RGB whatever the file holds, which makes this decode the reference for
  // the loader's result.
  unsigned char* decoded = stbi_load(path.c_str(), &decodedWidth, &decodedHeight, &channels, 3);
  ASSERT_NE(decoded, nullptr);
  // Copies the 33 * 9 * 3 = 891 bytes, so the decoder's buffer can be freed before the load under
  // test.
  const Pixels expected(decoded, decoded + width * height * 3);
  stbi_image_free(decoded);

  const Loaded loaded = loadCapturingOutput(path, "Failed to load texture");
  EXPECT_EQ(loaded.printed, "");
  EXPECT_EQ(readBackRgb(width, height), expected);
  glDeleteTextures(1, &loaded.texture);
}

// Covers a path in a folder that does not exist, a missing file, and a file that exists but cannot
// be decoded. All three must give the same outcome: the caller's message on one line, and a bound
// texture with its sampler state set.
TEST(ImageTexture, UnreadableFileGivesATextureWithParametersAndNoImage) {
  const std::string garbage = temporaryPath("garbage.jpg");
  std::FILE* file = std::fopen(garbage.c_str(), "wb");
  std::fputs("this is not an image", file);
  std::fclose(file);
  struct Case {
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {temporaryPath("texture/carboard/cardoard.jpg"), "Failed to load texture cardboard"},
      {temporaryPath("missing.png"), "Failed to load texture"},
      {garbage, "Failed to load texture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Loaded loaded = loadCapturingOutput(c.path, c.message);
    ASSERT_NE(loaded.texture, 0u);
    EXPECT_EQ(loaded.printed, std::string(c.message) + "\n");
    EXPECT_TRUE(glIsTexture(loaded.texture));
    EXPECT_EQ(boundTexture(), GLint(loaded.texture));
    // Width 0 shows that level 0 was never given an image.
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 0);
    expectSamplerState();
    glDeleteTextures(1, &loaded.texture);
  }
}

// The room's ten files, in load order, with the slot each lands in.
struct RoomFile {
  TextureSlot texture;
  const char* path;
};

// The order is part of what is tested: texture names must rise along it, and the failure messages
// must come out in it. The index also sets the width of each generated file, so a moved entry
// changes the expected sizes too.
const RoomFile roomFiles[] = {
    {airplaneTexture, "texture/airplane/airplane_Albedo.jpg"},
    {booksTexture, "texture/books/bookset.png"},
    {cardboardTexture, "texture/carboard/cardoard.jpg"},
    {shelfTexture, "texture/shelf/wood.jpg"},
    {shipTexture, "texture/ship/ship.jpg"},
    {snowglobeTexture, "texture/snowglobe/blackwood.jpg"},
    {toycarTexture, "texture/toycar/toycar.jpg"},
    {warshipTexture, "texture/warship/warship.jpg"},
    {wallsTexture, "texture/walls/walls.jpg"},
    {floorTexture, "texture/walls/floor.jpg"},
};

// Runs `body` with the working directory set to a fresh folder, as the demo runs in build/.
template <typename Body>
void inFreshDirectory(const std::string& name, Body body) {
  namespace fs = std::filesystem;
  const fs::path directory = temporaryPath(name);
  // create_directory returns false for a folder that already exists, so each caller has to pass a
  // name of its own.
  ASSERT_TRUE(fs::create_directory(directory));
  // The working directory belongs to the whole process, so it is put back after the body for the
  // tests that follow.
  const fs::path previous = fs::current_path();
  fs::current_path(directory);
  body();
  fs::current_path(previous);
}

// The folders of a relative file path.
void makeFolders(const std::string& path) {
  const std::filesystem::path folders = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path, and then there is no folder to make.
  if (!folders.empty()) std::filesystem::create_directories(folders);
}

// One missing file must neither stop the loads after it nor shift their slots.
TEST(ImageTextures, LoadsTheTenFilesInOrderPastAMissingOne) {
  inFreshDirectory("room", [] {
    // Every file but the cardboard one, each of its own width so that it can be recognised.
    for (std::size_t i = 0; i < std::size(roomFiles); ++i) {
      if (roomFiles[i].texture == cardboardTexture) continue;
      makeFolders(roomFiles[i].path);
      // Widths run from 8 for the airplane to 17 for the floor; 10 would be the cardboard's and
      // stays unused. A file loaded into the wrong slot shows up as a wrong width.
      writeJpeg(roomFiles[i].path, 8 + int(i), 4);
    }
    RoomTextures textures{};
    testing::internal::CaptureStdout();
    loadImageTextures(textures);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load texture cardboard\n");

    GLuint previous = 0;
    for (std::size_t i = 0; i < std::size(roomFiles); ++i) {
      const GLuint texture = textures[roomFiles[i].texture];
      SCOPED_TRACE(roomFiles[i].path);
      EXPECT_TRUE(glIsTexture(texture));
      // Starting from 0, the strict rise also proves that every name is non-zero and that no two
      // slots share a texture.
      EXPECT_GT(texture, previous);  // names are handed out in load order
      previous = texture;
      // The level and sampler queries below look at the bound texture, not at a name passed to
      // them.
      glBindTexture(GL_TEXTURE_2D, texture);
      const bool missing = roomFiles[i].texture == cardboardTexture;
      EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), missing ? 0 : 8 + int(i));
      expectSamplerState();
    }
    releaseRoomTextures(textures);
  });
}

// The folder is empty, so all ten loads fail. Only the third message, the cardboard's, differs
// from the others, which pins both its wording and its place in the order.
TEST(ImageTextures, TellsEachMissingFileByItsOwnMessage) {
  inFreshDirectory("empty_room", [] {
    RoomTextures textures{};
    testing::internal::CaptureStdout();
    loadImageTextures(textures);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to load texture\n"
              "Failed to load texture\n"
              "Failed to load texture cardboard\n"
              "Failed to load texture\nFailed to load texture\nFailed to load texture\n"
              "Failed to load texture\nFailed to load texture\nFailed to load texture\n"
              "Failed to load texture\n");
    // Even a failed load has to leave a real texture in its slot.
    for (const RoomFile& file : roomFiles) EXPECT_TRUE(glIsTexture(textures[file.texture]));
    releaseRoomTextures(textures);
  });
}

TEST(ImageTextures, ReleaseDeletesEveryTextureAndZeroesItsSlot) {
  inFreshDirectory("released_room", [] {
    RoomTextures textures{};
    // The image loader's ten files leave this slot out, and the loop below expects every slot to
    // be non-zero before the release.
    glGenTextures(1, &textures[uvmapTexture]);  // stands in for the DDS texture
    testing::internal::CaptureStdout();
    loadImageTextures(textures);
    // Ends the capture and drops the ten failure messages, which are not the subject here.
    testing::internal::GetCapturedStdout();
    // Releasing zeroes the slots, so the old names are kept here to ask GL about them afterwards.
    const RoomTextures loaded = textures;
    GLuint bystander = 0;  // a texture of someone else's, which must outlive the room's
    glGenTextures(1, &bystander);
    // A generated name becomes a texture object only once it is bound; without this, glIsTexture
    // would be false for it even if the release left it alone.
    glBindTexture(GL_TEXTURE_2D, bystander);

    releaseRoomTextures(textures);

    // Walks all the slots rather than the ten files, so the one filled by hand above is checked
    // too.
    for (std::size_t slot = 0; slot < textureSlotCount; ++slot) {
      EXPECT_NE(loaded[slot], 0u) << slot;
      EXPECT_EQ(textures[slot], 0u) << slot;
      EXPECT_FALSE(glIsTexture(loaded[slot])) << slot;
    }
    EXPECT_TRUE(glIsTexture(bystander));
    glDeleteTextures(1, &bystander);
  });
}

}  // namespace

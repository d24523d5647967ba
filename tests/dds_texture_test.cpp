// DDS reader: level layout and refusals on the pure parser, uploads read back from the driver,
// and short chains sampled through a draw.
#include "dds_texture.h"
#include "shader_program.h"
#include "test_files.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <squish.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void putWord(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A DDS header as a writer fills it: magic, size 124, flags, the fields the reader uses, a
// FourCC pixel format and the texture capabilities.
Bytes ddsHeader(const char* fourCc, std::uint32_t width, std::uint32_t height,
                std::uint32_t linearSize, std::uint32_t mipMapCount, const char* magic = "DDS ") {
  Bytes bytes(ddsHeaderBytes, 0);
  std::memcpy(bytes.data(), magic, 4);
  putWord(bytes, 4, 124);
  putWord(bytes, 8, 0x000A1007);  // caps, height, width, pixel format, mip-map count, linear size
  putWord(bytes, 12, height);
  putWord(bytes, 16, width);
  putWord(bytes, 20, linearSize);
  putWord(bytes, 28, mipMapCount);
  putWord(bytes, 76, 32);  // pixel format size
  putWord(bytes, 80, 4);   // its FourCC flag
  std::memcpy(bytes.data() + 84, fourCc, 4);
  putWord(bytes, 108, 0x00401008);  // complex, texture, mip-map
  return bytes;
}

// Block bytes that differ from level to level and from byte to byte, so that a level
// uploaded from the wrong offset shows.
Bytes blockBytes(std::size_t count, unsigned seed) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<unsigned char>(i * 131 + seed * 29 + (i >> 8));
  }
  return bytes;
}

// The header with some of its words set otherwise: (file offset, value) pairs.
using HeaderWords = std::vector<std::pair<std::size_t, std::uint32_t>>;

Bytes withWords(Bytes bytes, const HeaderWords& words) {
  for (const auto& [offset, value] : words) putWord(bytes, offset, value);
  return bytes;
}

// Header offsets of the words that mark cube maps and volumes.
constexpr std::size_t flagsOffset = 8;
constexpr std::size_t depthOffset = 24;
constexpr std::size_t caps2Offset = 112;
constexpr std::uint32_t usualFlags = 0x000A1007;
constexpr std::uint32_t depthFlag = 0x800000;
constexpr std::uint32_t cubeMapAllFaces = 0xFE00;
constexpr std::uint32_t volumeCaps2 = 0x200000;

// A "DX10" header followed by its extended header: DXGI format, resource dimension (3 for
// 2D, 4 for 3D), flags, array size 1, and `extraBytes` block bytes.
Bytes dx10File(std::uint32_t dxgiFormat, std::uint32_t dimension, std::size_t extraBytes) {
  Bytes bytes = ddsHeader("DX10", 4, 4, 8, 1);
  bytes.resize(ddsHeaderBytes + ddsDx10HeaderBytes, 0);
  putWord(bytes, ddsHeaderBytes, dxgiFormat);
  putWord(bytes, ddsHeaderBytes + 4, dimension);
  putWord(bytes, ddsHeaderBytes + 12, 1);
  bytes.resize(bytes.size() + extraBytes, 0x55);
  return bytes;
}

Bytes withoutLast(Bytes bytes, std::size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

Bytes append(Bytes bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// A whole file: the header followed by one run of block bytes per level size given.
Bytes ddsFile(const char* fourCc, std::uint32_t width, std::uint32_t height,
              std::uint32_t linearSize, std::uint32_t mipMapCount,
              const std::vector<std::size_t>& levelSizes, const HeaderWords& words = {}) {
  Bytes bytes = withWords(ddsHeader(fourCc, width, height, linearSize, mipMapCount), words);
  unsigned seed = 1;
  for (std::size_t size : levelSizes) bytes = append(bytes, blockBytes(size, seed++));
  return bytes;
}

std::string temporaryPath(const std::string& name) {
  static const std::string directory = [] {
    return makeScratchFolder("dds_texture_test").string();
  }();
  return directory + "/" + name;
}

std::string writeFile(const std::string& name, const Bytes& bytes) {
  const std::string path = temporaryPath(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

struct ReadResult {
  GLuint texture;
  std::string printed;
  int nextInputCharacter;  // what standard input gives after the call
};

// Calls readDdsTexture with "xy" waiting on standard input and its output captured.
ReadResult readCapturingOutput(const std::string& path) {
  const std::string input = writeFile("input.txt", {'x', 'y'});
  EXPECT_NE(std::freopen(input.c_str(), "r", stdin), nullptr);
  testing::internal::CaptureStdout();
  ReadResult result;
  result.texture = readDdsTexture(path.c_str());
  result.printed = testing::internal::GetCapturedStdout();
  result.nextInputCharacter = std::getchar();
  EXPECT_NE(std::freopen(nullDevice, "r", stdin), nullptr);
  return result;
}

GLint boundTexture() {
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

GLint unpackAlignment() {
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  return alignment;
}

GLint levelParameter(GLint level, GLenum parameter) {
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
  return value;
}

GLuint nextTextureName() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glDeleteTextures(1, &name);
  return name;
}

// The driver's GL_TEXTURE_MAX_LEVEL: what a chain down to 1x1 keeps.
constexpr GLint defaultMaxLevel = 1000;

struct UploadCase {
  const char* name;
  const char* fourCc;
  std::uint32_t width, height, linearSize, mipMapCount;
  GLenum internalFormat;
  std::vector<std::size_t> levelSizes;  // what each level must hold, in bytes
  std::size_t trailingBytes;            // file bytes past the last level
  GLint maxLevel;                       // GL_TEXTURE_MAX_LEVEL after the upload
  HeaderWords headerWords;              // header words set otherwise
};

const UploadCase uploadCases[] = {
    {"dxt1_256_full_chain", "DXT1", 256, 256, 32768, 9, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
     {32768, 8192, 2048, 512, 128, 32, 8, 8, 8}, 0, defaultMaxLevel, {}},
    // One level: exactly its blocks are read; what follows in the file is left alone.
    {"dxt5_100x60_one_level", "DXT5", 100, 60, 6000, 1, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     {6000}, 777, 0, {}},
    {"dxt3_64x32_full_chain", "DXT3", 64, 32, 2048, 7, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
     {2048, 512, 128, 32, 16, 16, 16}, 0, defaultMaxLevel, {}},
    // Partial edge blocks count whole: 10x6 is 3x2 blocks, 5x3 is 2x1.
    {"dxt1_10x6_partial_blocks", "DXT1", 10, 6, 48, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
     {48, 16, 8, 8}, 0, defaultMaxLevel, {}},
    // A short chain: only the announced levels are uploaded, and the last of them is the
    // last level the texture uses.
    {"dxt5_32x32_three_levels", "DXT5", 32, 32, 1024, 3, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     {1024, 256, 64}, 0, 2, {}},
    // The pitch / linear-size field as writers fill it: 0, the row pitch of the top level,
    // half the top level, or a number unrelated to the levels.
    {"dxt1_16x16_linear_size_0", "DXT1", 16, 16, 0, 5, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
     {128, 32, 8, 8, 8}, 0, defaultMaxLevel, {}},
    {"dxt5_64x64_row_pitch", "DXT5", 64, 64, 256, 7, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     {4096, 1024, 256, 64, 16, 16, 16}, 0, defaultMaxLevel, {}},
    {"dxt1_16x16_half_linear_size", "DXT1", 16, 16, 64, 1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
     {128}, 0, 0, {}},
    {"dxt3_8x4_unrelated_linear_size", "DXT3", 8, 4, 12345, 4, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
     {32, 16, 16, 16}, 40, defaultMaxLevel, {}},
    {"dxt1_4x4_linear_size_2^31", "DXT1", 4, 4, 0x80000000u, 3,
     GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, {8, 8, 8}, 0, defaultMaxLevel, {}},
    // A mip-map count of 0 is one level.
    {"dxt1_8x8_mip_count_0", "DXT1", 8, 8, 32, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, {32}, 0, 0,
     {}},
    // A cube map gives its first face; the other five follow it in the file.
    {"dxt1_8x8_cube_first_face", "DXT1", 8, 8, 32, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
     {32, 8, 8, 8}, 5 * 56, defaultMaxLevel, {{caps2Offset, cubeMapAllFaces}}},
    // A depth of 1 announced in the flags is no volume.
    {"dxt1_8x8_depth_1", "DXT1", 8, 8, 32, 1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, {32}, 0, 0,
     {{flagsOffset, usualFlags | depthFlag}, {depthOffset, 1}}},
};

TEST(DdsParse, LaysOutWholeBlockLevelsHalvingToOnePixel) {
  for (const UploadCase& c : uploadCases) {
    SCOPED_TRACE(c.name);
    Bytes file = ddsFile(c.fourCc, c.width, c.height, c.linearSize, c.mipMapCount, c.levelSizes,
                         c.headerWords);
    file = append(file, blockBytes(c.trailingBytes, 99));
    const DdsImage image = parseDdsFile(file.data(), file.size());
    ASSERT_EQ(image.problem, DdsProblem::none);
    EXPECT_EQ(image.format, c.internalFormat);
    // The bytes read are the levels' own, not what the linear size or the file's length say.
    std::uint64_t levelBytes = 0;
    for (std::size_t size : c.levelSizes) levelBytes += size;
    EXPECT_EQ(image.bufferSize, levelBytes);
    ASSERT_EQ(image.levels.size(), c.levelSizes.size());
    std::uint64_t offset = 0;
    std::uint32_t width = c.width;
    std::uint32_t height = c.height;
    for (std::size_t level = 0; level < image.levels.size(); ++level) {
      EXPECT_EQ(image.levels[level].size, c.levelSizes[level]) << level;
      EXPECT_EQ(image.levels[level].offset, offset) << level;
      EXPECT_EQ(image.levels[level].width, width) << level;
      EXPECT_EQ(image.levels[level].height, height) << level;
      offset += c.levelSizes[level];
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
  }
}

TEST(DdsParse, SizesAHugeHeaderIn64Bits) {
  // The largest sizes a GLsizei carries: a 2^31-1 square level would be 2^62 bytes, which
  // 32-bit arithmetic would wrap to a small number.
  const Bytes huge = ddsHeader("DXT5", 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 2);
  DdsImage image = parseDdsFile(huge.data(), huge.size());
  EXPECT_EQ(image.problem, DdsProblem::tooLarge);
  EXPECT_TRUE(image.levels.empty());

  // 65536 x 65536 DXT5 is exactly 2^32 bytes: 0 in 32 bits.
  const Bytes wraps = ddsHeader("DXT5", 65536, 65536, 16, 1);
  image = parseDdsFile(wraps.data(), wraps.size());
  EXPECT_EQ(image.problem, DdsProblem::tooLarge);
  EXPECT_EQ(image.neededBytes, std::uint64_t(1) << 32);

  // A claimed mip-map count of 2^32-1 with a buffer of nearly 4 GiB: the walk stops at the
  // end of the few bytes present, not after billions of levels.
  const Bytes endless =
      append(ddsHeader("DXT1", 4, 4, 0x7FFFFFFF, 0xFFFFFFFF), blockBytes(32, 1));
  image = parseDdsFile(endless.data(), endless.size());
  EXPECT_EQ(image.problem, DdsProblem::levelsPastEnd);
  EXPECT_EQ(image.neededBytes, 40u);
  EXPECT_EQ(image.dataSize, 32u);
}

TEST(DdsParse, RefusesHeadersItCannotUse) {
  struct Case {
    const char* name;
    Bytes bytes;
    DdsProblem problem;
  };
  const Case cases[] = {
      {"empty", {}, DdsProblem::shortHeader},
      {"magic_only", {'D', 'D', 'S', ' '}, DdsProblem::shortHeader},
      {"two_bytes_not_dds", {'M', 'Z'}, DdsProblem::notDds},
      {"DDS_then_nul", ddsHeader("DXT1", 4, 4, 8, 1, "DDS\0"), DdsProblem::notDds},
      {"DDSX", ddsHeader("DXT1", 4, 4, 8, 1, "DDSX"), DdsProblem::notDds},
      {"lower_case", ddsHeader("DXT1", 4, 4, 8, 1, "dds "), DdsProblem::notDds},
      {"DXT2", ddsHeader("DXT2", 4, 4, 16, 1), DdsProblem::unknownFourCc},
      {"ATI2", ddsHeader("ATI2", 4, 4, 16, 1), DdsProblem::unknownFourCc},
      {"lower_dxt1", ddsHeader("dxt1", 4, 4, 8, 1), DdsProblem::unknownFourCc},
      {"width_2^31", ddsHeader("DXT1", 0x80000000u, 4, 8, 1), DdsProblem::tooLarge},
      {"height_2^32-1", ddsHeader("DXT1", 4, 0xFFFFFFFFu, 8, 1), DdsProblem::tooLarge},
      {"dx10_header_cut", withoutLast(dx10File(71, 3, 0), 1),
       DdsProblem::shortDx10Header},
      {"dx10_bc1", dx10File(71, 3, 8), DdsProblem::unknownFourCc},
      {"volume_caps2", withWords(ddsHeader("DXT1", 4, 4, 8, 1), {{caps2Offset, volumeCaps2}}),
       DdsProblem::volume},
  };
  for (const Case& c : cases) {
    const DdsImage image = parseDdsFile(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(image.problem, c.problem) << c.name;
    EXPECT_TRUE(image.levels.empty()) << c.name;
  }
  // One byte short of the header, the rest of a good file.
  const Bytes header = ddsHeader("DXT1", 4, 4, 8, 1);
  EXPECT_EQ(parseDdsFile(header.data(), header.size() - 1).problem, DdsProblem::shortHeader);
}

// Reads back what the driver holds for each level: sizes and the block bytes themselves.
TEST(DdsTexture, UploadsEachLevelsBlocksUnchanged) {
  for (const UploadCase& c : uploadCases) {
    SCOPED_TRACE(c.name);
    Bytes file = ddsFile(c.fourCc, c.width, c.height, c.linearSize, c.mipMapCount, c.levelSizes,
                         c.headerWords);
    file = append(file, blockBytes(c.trailingBytes, 99));
    const std::string path = writeFile(std::string(c.name) + ".DDS", file);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    const ReadResult result = readCapturingOutput(path);
    ASSERT_NE(result.texture, 0u);
    EXPECT_EQ(result.printed, "");
    EXPECT_EQ(result.nextInputCharacter, 'x');
    EXPECT_EQ(boundTexture(), GLint(result.texture));
    EXPECT_EQ(unpackAlignment(), 1);

    std::size_t offset = ddsHeaderBytes;
    for (GLint level = 0; level < GLint(c.levelSizes.size()); ++level) {
      const std::size_t size = c.levelSizes[level];
      EXPECT_EQ(levelParameter(level, GL_TEXTURE_INTERNAL_FORMAT), GLint(c.internalFormat));
      EXPECT_EQ(levelParameter(level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), GLint(size)) << level;
      EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), std::max(GLint(c.width) >> level, 1));
      EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT), std::max(GLint(c.height) >> level, 1));
      Bytes stored(size);
      glGetCompressedTexImage(GL_TEXTURE_2D, level, stored.data());
      EXPECT_TRUE(std::equal(stored.begin(), stored.end(), file.begin() + offset)) << level;
      offset += size;
    }
    // Nothing past the announced levels.
    EXPECT_EQ(levelParameter(GLint(c.levelSizes.size()), GL_TEXTURE_WIDTH), 0);

    // No sampler state is set: the driver's defaults remain. A chain short of 1x1 ends at
    // its last level; a full chain keeps the default largest level.
    const struct {
      GLenum name;
      GLint value;
    } parameters[] = {
        {GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR},
        {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
        {GL_TEXTURE_WRAP_S, GL_REPEAT},
        {GL_TEXTURE_WRAP_T, GL_REPEAT},
        {GL_TEXTURE_WRAP_R, GL_REPEAT},
        {GL_TEXTURE_BASE_LEVEL, 0},
        {GL_TEXTURE_MAX_LEVEL, c.maxLevel},
        {GL_TEXTURE_COMPARE_MODE, GL_NONE},
        {GL_TEXTURE_SWIZZLE_R, GL_RED},
        {GL_TEXTURE_SWIZZLE_A, GL_ALPHA},
    };
    for (const auto& parameter : parameters) {
      GLint value = -1;
      glGetTexParameteriv(GL_TEXTURE_2D, parameter.name, &value);
      EXPECT_EQ(value, parameter.value) << "parameter 0x" << std::hex << parameter.name;
    }
    glDeleteTextures(1, &result.texture);
  }
}

TEST(DdsTexture, NoLevelsGiveABoundTextureWithoutImage) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"zero_by_zero", append(ddsHeader("DXT5", 0, 0, 16, 4), blockBytes(16, 1))},
      // A count of 0 is one level, and a 0x0 level takes no bytes.
      {"zero_by_zero_mip_count_0", ddsHeader("DXT1", 0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    const std::string path = writeFile(std::string(c.name) + ".DDS", c.file);
    const ReadResult result = readCapturingOutput(path);
    EXPECT_NE(result.texture, 0u) << c.name;
    EXPECT_EQ(result.printed, "") << c.name;
    EXPECT_TRUE(glIsTexture(result.texture)) << c.name;
    EXPECT_EQ(boundTexture(), GLint(result.texture)) << c.name;
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 0) << c.name;
    EXPECT_EQ(unpackAlignment(), 1) << c.name;
    glDeleteTextures(1, &result.texture);
  }
}

TEST(DdsTexture, RefusedFilesCreateNoTexture) {
  const Bytes chain256 = ddsFile("DXT1", 256, 256, 32768, 9,
                                 {32768, 8192, 2048, 512, 128, 32, 8, 8, 8});
  struct Case {
    const char* name;
    Bytes file;
    const char* said;  // what follows "<path>: " on standard output; empty: nothing printed
  };
  const Case cases[] = {
      {"dds_then_nul", ddsHeader("DXT1", 4, 4, 8, 1, "DDS\0"), ""},
      {"ddsx", append(ddsHeader("DXT1", 4, 4, 8, 1, "DDSX"), blockBytes(8, 1)), ""},
      {"unknown_fourcc", append(ddsHeader("DXT2", 4, 4, 16, 1), blockBytes(16, 1)),
       "its pixel format \"DXT2\" is not read; the formats read are DXT1, DXT3 and DXT5\n"},
      // Uncompressed pixels: no FourCC, shown as the number it is.
      {"no_fourcc", append(ddsHeader("\0\0\0\0", 4, 4, 64, 1), blockBytes(64, 1)),
       "its pixel format 0x00000000 is not read; the formats read are DXT1, DXT3 and DXT5\n"},
      {"dx10_bc7", dx10File(98, 3, 16),
       "its pixel format \"DX10\" with DXGI format 98 is not read; "
       "the formats read are DXT1, DXT3 and DXT5\n"},
      {"dx10_header_cut", withoutLast(dx10File(71, 3, 0), 4),
       "the file ends inside its DX10 header\n"},
      // Volumes as writers mark them: the capability bit, the depth flag with a depth, or a
      // DX10 header's 3D dimension; their slices are not taken for mip-map levels.
      {"volume_caps2",
       append(withWords(ddsHeader("DXT1", 4, 4, 8, 1),
                        {{flagsOffset, usualFlags | depthFlag}, {depthOffset, 4},
                         {caps2Offset, volumeCaps2}}),
              blockBytes(32, 1)),
       "volume textures are not supported\n"},
      {"volume_depth_flag",
       append(withWords(ddsHeader("DXT5", 8, 8, 64, 1),
                        {{flagsOffset, usualFlags | depthFlag}, {depthOffset, 2}}),
              blockBytes(128, 1)),
       "volume textures are not supported\n"},
      {"volume_dx10", dx10File(71, 4, 32), "volume textures are not supported\n"},
      {"empty", {}, "the file ends inside its 128-byte header\n"},
      {"truncated_header", Bytes(chain256.begin(), chain256.begin() + 90),
       "the file ends inside its 128-byte header\n"},
      {"last_level_one_byte_short", Bytes(chain256.begin(), chain256.end() - 1),
       "the file ends inside its mip-map levels (43704 bytes needed, 43703 available)\n"},
      {"header_only", ddsHeader("DXT1", 4, 4, 8, 1),
       "the file ends inside its mip-map levels (8 bytes needed, 0 available)\n"},
      // A mip-map count of 0 still needs the top level.
      {"mip_count_0_header_only", ddsHeader("DXT1", 8, 8, 32, 0),
       "the file ends inside its mip-map levels (32 bytes needed, 0 available)\n"},
      {"endless_mip_count", append(ddsHeader("DXT1", 4, 4, 8, 0xFFFFFFFF), blockBytes(64, 1)),
       "the file ends inside its mip-map levels (72 bytes needed, 64 available)\n"},
      // A linear size of nearly 2 GiB over a few bytes: refused without setting 4 GiB aside.
      {"claims_gigabytes", append(ddsHeader("DXT1", 4, 4, 0x7FFFFFFF, 2), blockBytes(8, 1)),
       "the file ends inside its mip-map levels (16 bytes needed, 8 available)\n"},
      {"width_2^31", append(ddsHeader("DXT1", 0x80000000u, 4, 8, 1), blockBytes(8, 1)),
       "its width, height or a level is too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(std::string(c.name) + ".DDS", c.file);
    GLuint previous = 0;
    glGenTextures(1, &previous);
    glBindTexture(GL_TEXTURE_2D, previous);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    const ReadResult result = readCapturingOutput(path);
    EXPECT_EQ(result.texture, 0u);
    EXPECT_EQ(result.printed, *c.said ? path + ": " + c.said : std::string());
    EXPECT_EQ(result.nextInputCharacter, 'x');  // no wait for a key
    // No name was taken, nothing was bound or changed.
    EXPECT_EQ(nextTextureName(), previous + 1);
    EXPECT_EQ(boundTexture(), GLint(previous));
    EXPECT_EQ(unpackAlignment(), 4);
    glDeleteTextures(1, &previous);
  }
}

// A file of `levelCount` square levels, every texel `rgb`, compressed with libsquish; the
// header announces `mipMapCount` levels.
Bytes solidColourFile(const char* fourCc, int squishFormat, std::uint32_t size,
                      std::uint32_t mipMapCount, int levelCount, const unsigned char (&rgb)[3]) {
  Bytes bytes = ddsHeader(fourCc, size, size, 0, mipMapCount);
  int width = int(size);
  for (int level = 0; level < levelCount; ++level) {
    std::vector<squish::u8> rgba;
    for (int texel = 0; texel < width * width; ++texel) {
      rgba.insert(rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
    }
    Bytes blocks(std::size_t(squish::GetStorageRequirements(width, width, squishFormat)));
    squish::CompressImage(rgba.data(), width, width, blocks.data(), squishFormat);
    bytes = append(bytes, blocks);
    width = std::max(width / 2, 1);
  }
  return bytes;
}

// Draws `texture` minified over a 4x4 target under its own sampler state and returns the
// target's RGBA bytes. An incomplete texture samples as black.
Bytes drawMinified(GLuint program, GLuint texture) {
  constexpr GLsizei targetSize = 4;
  GLuint colour = 0;
  GLuint framebuffer = 0;
  GLuint vertexArray = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &colour);
  glTextureStorage2D(colour, 1, GL_RGBA8, targetSize, targetSize);
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, colour, 0);
  EXPECT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER),
            GLenum(GL_FRAMEBUFFER_COMPLETE));
  glCreateVertexArrays(1, &vertexArray);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, targetSize, targetSize);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);

  Bytes pixels(std::size_t(targetSize) * targetSize * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, targetSize, targetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteVertexArrays(1, &vertexArray);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &colour);
  return pixels;
}

// Files whose levels stop before 1x1 sample like a full chain under the default filter.
TEST(DdsTexture, ShortChainsSampleTheirColourUnderTheDefaultFilter) {
  testing::internal::CaptureStdout();
  const GLuint program = buildShaderProgram(TEST_DATA_DIR "/texture_probe.vertexshader",
                                            TEST_DATA_DIR "/texture_probe.fragmentshader");
  testing::internal::GetCapturedStdout();
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  ASSERT_EQ(linked, GL_TRUE);

  const unsigned char rgb[3] = {240, 160, 32};
  const struct {
    const char* name;
    const char* fourCc;
    int squishFormat;
    std::uint32_t size, mipMapCount;
    int levelCount;  // levels in the file
  } cases[] = {
      {"one_level", "DXT1", squish::kDxt1, 16, 1, 1},
      {"mip_count_0", "DXT1", squish::kDxt1, 16, 0, 1},
      {"three_levels", "DXT5", squish::kDxt5, 64, 3, 3},
      {"full_chain", "DXT3", squish::kDxt3, 16, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(std::string("solid_") + c.name + ".DDS",
                                       solidColourFile(c.fourCc, c.squishFormat, c.size,
                                                       c.mipMapCount, c.levelCount, rgb));
    const ReadResult result = readCapturingOutput(path);
    ASSERT_NE(result.texture, 0u);
    const Bytes pixels = drawMinified(program, result.texture);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      EXPECT_NEAR(pixels[i], rgb[0], 8) << "pixel " << i / 4;
      EXPECT_NEAR(pixels[i + 1], rgb[1], 8) << "pixel " << i / 4;
      EXPECT_NEAR(pixels[i + 2], rgb[2], 8) << "pixel " << i / 4;
      EXPECT_EQ(pixels[i + 3], 255) << "pixel " << i / 4;
    }
    glDeleteTextures(1, &result.texture);
  }
  glDeleteProgram(program);
}

TEST(DdsTexture, MissingFileIsReportedWithoutReadingStandardInput) {
  const std::string path = temporaryPath("no_such_file.DDS");
  GLuint previous = 0;
  glGenTextures(1, &previous);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  const ReadResult result = readCapturingOutput(path);
  EXPECT_EQ(result.texture, 0u);
  EXPECT_EQ(result.printed, path + " could not be opened. Are you in the right directory ? "
                                   "See README.md !\n");
  EXPECT_EQ(result.nextInputCharacter, 'x');  // nothing waited for a key
  EXPECT_EQ(nextTextureName(), previous + 1);
  EXPECT_EQ(unpackAlignment(), 4);
  glDeleteTextures(1, &previous);
}

}  // namespace

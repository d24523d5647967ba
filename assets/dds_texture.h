// DDS files of DXT1/DXT3/DXT5 blocks: parsing and bounds checks, and the upload into a GL texture.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes before the first level: the "DDS " magic and the 124-byte header.
constexpr std::size_t ddsHeaderBytes = 128;

// Why a file is refused. notDds and unknownFourCc are refused quietly; the others are
// reported with a line naming the file.
enum class DdsProblem {
  none,
  notDds,          // the first bytes are not "DDS "
  shortHeader,     // the file ends inside its 128-byte header
  unknownFourCc,   // the pixel format is not DXT1, DXT3 or DXT5
  tooLarge,        // width, height, linear size or a level beyond what a GLsizei carries
  levelsPastBuffer,  // the levels need more bytes than the linear size sets aside
  levelsPastEnd,     // a level runs past the data bytes actually present
};

// One mip-map level: its size in pixels and where its blocks lie in the data that follows
// the header (offsets count from file byte 128).
struct DdsLevel {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// What a DDS file says and how its levels lie; `problem` tells whether it can be uploaded.
struct DdsImage {
  DdsProblem problem = DdsProblem::none;
  std::uint32_t width = 0;          // top level, from the header
  std::uint32_t height = 0;
  std::uint32_t linearSize = 0;     // byte size of the top level's blocks
  std::uint32_t mipMapCount = 0;    // levels the header announces
  std::uint32_t fourCc = 0;         // pixel format, the four bytes as a little-endian word
  GLenum format = 0;                // GL internal format for the FourCC
  std::uint32_t blockBytes = 0;     // bytes per 4x4 block: 8 or 16
  std::uint64_t bufferSize = 0;     // data bytes the reader sets aside: linear size, doubled
                                    // when there is more than one level
  std::uint64_t dataSize = 0;       // data bytes present, at most bufferSize
  std::vector<DdsLevel> levels;     // the levels to upload, largest first
  std::uint64_t neededBytes = 0;    // level problems: where the first level that does not fit
                                    // would end
};

// Reads the magic and the header from the first `byteCount` bytes. Sets every header field,
// the format and the buffer size, or a problem (notDds, shortHeader, unknownFourCc,
// tooLarge). Does not look at the levels.
DdsImage parseDdsHeader(const unsigned char* bytes, std::size_t byteCount);

// Lays out the levels of a header without problem over `dataSize` data bytes (capped at the
// buffer size): one per announced level, each a whole number of 4x4 blocks, halving down to
// 1x1. When one would end past the buffer or the data, or is too large for GL, sets the
// problem (levelsPastBuffer, levelsPastEnd, tooLarge) and leaves `levels` empty.
void planDdsLevels(DdsImage& image, std::uint64_t dataSize);

// Both of the above over a whole file in memory: what readDdsTexture would upload from it.
DdsImage parseDdsFile(const unsigned char* bytes, std::size_t byteCount);

// Makes a 2D texture from a DDS file, uploading its compressed levels unchanged, and leaves
// it bound with GL_UNPACK_ALIGNMENT at 1 and no texture parameters set. Returns 0 when the
// file cannot be opened (after a message and a wait for one character), or is refused (no
// texture is created; a short or overrunning file is named in one line on standard output).
GLuint readDdsTexture(const char* path);

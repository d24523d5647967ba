// DDS files of DXT1/DXT3/DXT5 blocks: parsing and bounds checks, and the upload into a GL texture.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "load_failures.h"

// Bytes before the first level: the "DDS " magic and the 124-byte header.
constexpr std::size_t ddsHeaderBytes = 128;
// The extended header that follows when the FourCC is "DX10"; it begins with the DXGI format.
constexpr std::size_t ddsDx10HeaderBytes = 20;

// Why a file is refused. notDds is refused quietly; the others are reported with a line
// naming the file.
enum class DdsProblem {
  none,
  notDds,            // the first bytes are not "DDS "
  shortHeader,       // the file ends inside its 128-byte header
  shortDx10Header,   // the FourCC is "DX10" and the file ends inside the extended header
  volume,            // a volume texture: its depth slices are no mip-map levels
  unknownFourCc,     // the pixel format is not DXT1, DXT3 or DXT5
  tooLarge,          // width, height or a level beyond what a GLsizei carries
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
// The header's pitch / linear-size field plays no part: writers fill it with the top level's
// size, its row pitch, 0 or anything else, while the image itself fixes every level's size.
struct DdsImage {
  DdsProblem problem = DdsProblem::none;
  std::uint32_t width = 0;          // top level, from the header
  std::uint32_t height = 0;
  std::uint32_t linearSize = 0;     // the pitch / linear-size field, as written; sizes nothing
  std::uint32_t mipMapCount = 0;    // levels the header announces
  std::uint32_t levelCount = 0;     // levels to upload: the count, or 1 when the count is 0
  std::uint32_t fourCc = 0;         // pixel format, the four bytes as a little-endian word
  std::uint32_t dxgiFormat = 0;     // the DX10 header's format, when the FourCC is "DX10"
  GLenum format = 0;                // GL internal format for the FourCC
  std::uint32_t blockBytes = 0;     // bytes per 4x4 block: 8 or 16
  std::uint64_t dataSize = 0;       // data bytes present after the header
  std::vector<DdsLevel> levels;     // the levels to upload, largest first
  std::uint64_t bufferSize = 0;     // data bytes the levels take: what the reader reads
  std::uint64_t neededBytes = 0;    // levelsPastEnd and tooLarge levels: where the first level
                                    // that does not fit would end
};

// Reads the magic and the header from the first `byteCount` bytes (and the DX10 header
// after them, for that FourCC). Sets every header field, the format and the level count, or
// a problem (notDds, shortHeader, shortDx10Header, volume, unknownFourCc, tooLarge). Does
// not look at the levels.
DdsImage parseDdsHeader(const unsigned char* bytes, std::size_t byteCount);

// Lays out the levels of a header without problem over `dataSize` data bytes: levelCount
// levels, each a whole number of 4x4 blocks, halving down to 1x1 and staying there, and sets
// bufferSize to the bytes they take. When one would end past the data, or is too large for
// GL, sets the problem (levelsPastEnd, tooLarge) and leaves `levels` empty.
void planDdsLevels(DdsImage& image, std::uint64_t dataSize);

// Both of the above over a whole file in memory: what readDdsTexture would upload from it.
DdsImage parseDdsFile(const unsigned char* bytes, std::size_t byteCount);

// Makes a 2D texture from a DDS file, uploading its compressed levels unchanged, and leaves
// it bound with GL_UNPACK_ALIGNMENT at 1. When the levels stop before 1x1 it limits
// GL_TEXTURE_MAX_LEVEL to the last one, so that the texture is complete under the default
// filter; a chain down to 1x1 gets no texture parameter. A cube map gives its first face.
// Given `failures`, a refusal adds the path and its reason there (the system's error text,
// "is not a regular file", or why the DDS reader refused it).
// Returns 0 when the file cannot be opened (after a message),
// or is refused (no texture is created; every refusal but a file that is not DDS at all is
// named in one line on standard output).
GLuint readDdsTexture(const char* path, LoadFailures* failures = nullptr);

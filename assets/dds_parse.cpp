// Reading a DDS header and laying out its levels against the bytes present; no GL calls.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "dds_texture.h"

namespace {

constexpr unsigned char ddsMagic[4] = {'D', 'D', 'S', ' '};

// File offsets of the header fields the reader uses.
constexpr std::size_t flagsOffset = 8;
constexpr std::size_t heightOffset = 12;
constexpr std::size_t widthOffset = 16;
constexpr std::size_t linearSizeOffset = 20;
constexpr std::size_t depthOffset = 24;
constexpr std::size_t mipMapCountOffset = 28;
constexpr std::size_t fourCcOffset = 84;
constexpr std::size_t caps2Offset = 112;
// In the DX10 header, right after the 128 bytes.
constexpr std::size_t dxgiFormatOffset = ddsHeaderBytes;
constexpr std::size_t resourceDimensionOffset = ddsHeaderBytes + 4;

// What marks a volume texture: the volume capability, a depth announced and above 1, or a
// DX10 header's three-dimensional resource.
constexpr std::uint32_t depthFlag = 0x800000;
constexpr std::uint32_t volumeCaps2 = 0x200000;
constexpr std::uint32_t texture3dDimension = 4;

constexpr unsigned char dx10FourCc[4] = {'D', 'X', '1', '0'};

struct DdsFormat {
  unsigned char fourCc[4];
  GLenum format;
  std::uint32_t blockBytes;
};

// DXT1 takes the RGBA variant: its punch-through alpha blocks then read as transparent.
constexpr DdsFormat ddsFormats[] = {
    {{'D', 'X', 'T', '1'}, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
    {{'D', 'X', 'T', '3'}, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
    {{'D', 'X', 'T', '5'}, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
};

// Sizes handed to GL travel as GLsizei.
constexpr std::uint64_t largestGlSize = std::numeric_limits<GLsizei>::max();

std::uint32_t readWord(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

}  // namespace

DdsImage parseDdsHeader(const unsigned char* bytes, std::size_t byteCount) {
  DdsImage image;
  // A file whose first bytes differ from the magic is not DDS, however short it is; one
  // that matches but stops early is a DDS file cut short.
  for (std::size_t i = 0; i < sizeof ddsMagic && i < byteCount; ++i) {
    if (bytes[i] != ddsMagic[i]) {
      image.problem = DdsProblem::notDds;
      return image;
    }
  }
  if (byteCount < ddsHeaderBytes) {
    image.problem = DdsProblem::shortHeader;
    return image;
  }

  image.height = readWord(bytes + heightOffset);
  image.width = readWord(bytes + widthOffset);
  image.linearSize = readWord(bytes + linearSizeOffset);
  image.mipMapCount = readWord(bytes + mipMapCountOffset);
  image.fourCc = readWord(bytes + fourCcOffset);

  const bool dx10 = std::memcmp(bytes + fourCcOffset, dx10FourCc, 4) == 0;
  if (dx10 && byteCount < ddsHeaderBytes + ddsDx10HeaderBytes) {
    image.problem = DdsProblem::shortDx10Header;
    return image;
  }
  if (dx10) image.dxgiFormat = readWord(bytes + dxgiFormatOffset);

  const bool volume = (readWord(bytes + caps2Offset) & volumeCaps2) != 0 ||
                      ((readWord(bytes + flagsOffset) & depthFlag) != 0 &&
                       readWord(bytes + depthOffset) > 1) ||
                      (dx10 && readWord(bytes + resourceDimensionOffset) == texture3dDimension);
  if (volume) {
    image.problem = DdsProblem::volume;
    return image;
  }

  const DdsFormat* format = nullptr;
  for (const DdsFormat& candidate : ddsFormats) {
    if (std::memcmp(bytes + fourCcOffset, candidate.fourCc, 4) == 0) format = &candidate;
  }
  if (format == nullptr) {
    image.problem = DdsProblem::unknownFourCc;
    return image;
  }
  image.format = format->format;
  image.blockBytes = format->blockBytes;

  if (image.width > largestGlSize || image.height > largestGlSize) {
    image.problem = DdsProblem::tooLarge;
    return image;
  }
  // Writers leave the count at 0 when the header does not flag it: the file then holds the
  // top level alone.
  image.levelCount = std::max<std::uint32_t>(image.mipMapCount, 1);
  return image;
}

void planDdsLevels(DdsImage& image, std::uint64_t dataSize) {
  // Only a header parsed without problem is laid out: it has a block size and a level count.
  assert(image.problem == DdsProblem::none);
  assert((image.blockBytes == 8 || image.blockBytes == 16) && image.levelCount >= 1);
  image.dataSize = dataSize;
  image.levels.clear();
  image.bufferSize = 0;
  // Widths and heights are below 2^31, so a level's blocks stay below 2^62 bytes; the offset
  // never passes the data size, so neither sum below can wrap. Every level after the first
  // takes at least one block, so the walk ends within dataSize / 8 + 2 rounds, whatever
  // level count the header claims.
  std::uint64_t width = image.width;
  std::uint64_t height = image.height;
  std::uint64_t offset = 0;
  for (std::uint32_t level = 0; level < image.levelCount && (width != 0 || height != 0);
       ++level) {
    // A partial block at the right or bottom edge is stored whole.
    const std::uint64_t size = (width + 3) / 4 * ((height + 3) / 4) * image.blockBytes;
    if (size > largestGlSize || size > dataSize - offset) {
      image.neededBytes = offset + size;
      image.problem = size > largestGlSize ? DdsProblem::tooLarge : DdsProblem::levelsPastEnd;
      image.levels.clear();
      return;
    }
    image.levels.push_back({std::uint32_t(width), std::uint32_t(height), offset, size});
    offset += size;
    width = std::max<std::uint64_t>(width / 2, 1);
    height = std::max<std::uint64_t>(height / 2, 1);
  }
  // The levels lie end to end inside the data, no more of them than the header announces.
  assert(offset <= dataSize && image.levels.size() <= image.levelCount);
  image.bufferSize = offset;
}

DdsImage parseDdsFile(const unsigned char* bytes, std::size_t byteCount) {
  DdsImage image = parseDdsHeader(bytes, byteCount);
  if (image.problem == DdsProblem::none) planDdsLevels(image, byteCount - ddsHeaderBytes);
  return image;
}

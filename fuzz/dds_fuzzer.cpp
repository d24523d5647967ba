// libFuzzer target: the DDS header and level layout over arbitrary bytes. Besides the
// sanitizers' checks, every accepted layout must lie inside the bytes given, follow the
// block arithmetic from the image's size alone and take exactly the bytes set aside for it;
// any breach aborts.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "dds_texture.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DdsImage image = parseDdsFile(data, size);
  if (image.problem != DdsProblem::none) {
    require(image.levels.empty());
    return 0;
  }
  require(size >= ddsHeaderBytes);
  require(image.dataSize == size - ddsHeaderBytes && image.bufferSize <= image.dataSize);
  // A count of 0 is one level.
  require(image.levelCount == (image.mipMapCount == 0 ? 1 : image.mipMapCount));
  require(image.levels.size() <= image.levelCount);
  require(image.blockBytes == 8 || image.blockBytes == 16);

  const unsigned char* levelData = data + ddsHeaderBytes;
  std::uint64_t offset = 0;
  std::uint64_t width = image.width;
  std::uint64_t height = image.height;
  unsigned sum = 0;
  for (const DdsLevel& level : image.levels) {
    require(level.width == width && level.height == height);
    require(level.offset == offset);
    require(level.size == (width + 3) / 4 * ((height + 3) / 4) * image.blockBytes);
    require(level.size <= std::uint64_t(std::numeric_limits<int>::max()));
    require(level.offset + level.size <= image.dataSize);
    // Touch the level's first and last bytes: the sanitizer sees any read past the input.
    if (level.size > 0) sum += levelData[level.offset] + levelData[level.offset + level.size - 1];
    offset += level.size;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  require(offset == image.bufferSize);
  // The walk stops early only for a 0x0 top level; otherwise every announced level is there.
  require(image.levels.size() == image.levelCount || (image.width == 0 && image.height == 0));
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}

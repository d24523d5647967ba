// Writes the DDS fuzzer's seed files: small DXT1/3/5 images compressed with libsquish, and
// a few damaged ones. Deterministic: the same bytes on every run.
// Usage: make_dds_seeds OUTPUT_FOLDER
#include <squish.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the value low byte first whatever the host's byte order: 124 becomes 7C 00 00 00. The
// offset is not checked, so four bytes must already exist from there on.
void putWord(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A small RGBA picture: colour ramps with a soft alpha disc, so every block type has work.
std::vector<squish::u8> picture(int width, int height) {
  std::vector<squish::u8> rgba(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      squish::u8* pixel = &rgba[(std::size_t(y) * width + x) * 4];
      // Twice the distance from the picture's middle, which keeps it a whole number: at width 16
      // it runs from -16 to 14.
      const int dx = 2 * x - width;
      const int dy = 2 * y - height;
      // The divisor is at least 1, so a picture one pixel wide gets 0 here instead of a division
      // by zero.
      pixel[0] = static_cast<squish::u8>(255 * x / std::max(width - 1, 1));
      pixel[1] = static_cast<squish::u8>(255 * y / std::max(height - 1, 1));
      pixel[2] = static_cast<squish::u8>((x ^ y) * 16);
      // Alpha is 255 where dx and dy are both 0 and falls to 0 at x = y = 0, where the squares add
      // up to the divisor.
      pixel[3] = static_cast<squish::u8>(std::max(0, 255 - (dx * dx + dy * dy) * 255 /
                                                               (width * width + height * height)));
    }
  }
  return rgba;
}

// The next level down: 2x2 box filter, clamped at the edges.
std::vector<squish::u8> halve(const std::vector<squish::u8>& rgba, int width, int height) {
  // Halves round down but stop at 1: a 5x3 picture gives 2x1, then 1x1.
  const int halfWidth = std::max(width / 2, 1);
  const int halfHeight = std::max(height / 2, 1);
  std::vector<squish::u8> half(std::size_t(halfWidth) * halfHeight * 4);
  for (int y = 0; y < halfHeight; ++y) {
    for (int x = 0; x < halfWidth; ++x) {
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int oy = 0; oy < 2; ++oy) {
          for (int ox = 0; ox < 2; ++ox) {
            // A side of 1 has no second column or row, so the clamp reads the only one twice. With
            // an odd side the last one is left out: width 5 gives two pixels, made from columns 0
            // to 3.
            const int sx = std::min(2 * x + ox, width - 1);
            const int sy = std::min(2 * y + oy, height - 1);
            sum += rgba[(std::size_t(sy) * width + sx) * 4 + c];
          }
        }
        half[(std::size_t(y) * halfWidth + x) * 4 + c] = static_cast<squish::u8>(sum / 4);
      }
    }
  }
  return half;
}

// Pairs the code written into the header with the squish flag that makes the blocks. Both must
// name the same compression, or the header would announce blocks the file does not hold.
struct Format {
  const char* fourCc;
  int squishFlag;
};

constexpr Format dxt1 = {"DXT1", squish::kDxt1};
constexpr Format dxt3 = {"DXT3", squish::kDxt3};
constexpr Format dxt5 = {"DXT5", squish::kDxt5};

// A whole file: header, then `levels` compressed levels, largest first.
Bytes ddsFile(Format format, int width, int height, int levels) {
  // The same flags size each buffer and compress into it; with different ones the blocks could
  // overrun the buffer.
  const int flags = format.squishFlag | squish::kColourRangeFit;
  // The 4-byte mark and the 124-byte header; fields not set below stay 0.
  Bytes bytes(128, 0);
  std::memcpy(bytes.data(), "DDS ", 4);
  putWord(bytes, 4, 124);
  putWord(bytes, 8, 0x000A1007);
  putWord(bytes, 12, std::uint32_t(height));
  putWord(bytes, 16, std::uint32_t(width));
  // The size of the top level alone: 16x16 in DXT1 is 16 blocks of 8 bytes, 128.
  putWord(bytes, 20, std::uint32_t(squish::GetStorageRequirements(width, height, flags)));
  putWord(bytes, 28, std::uint32_t(levels));
  putWord(bytes, 76, 32);
  putWord(bytes, 80, 4);
  std::memcpy(bytes.data() + 84, format.fourCc, 4);
  putWord(bytes, 108, 0x00401008);

  std::vector<squish::u8> rgba = picture(width, height);
  // From here width and height are the current level's, so the header has to be written before. A
  // 16x16 DXT1 chain of five levels adds 128 + 32 + 8 + 8 + 8 = 184 bytes.
  for (int level = 0; level < levels; ++level) {
    Bytes blocks(std::size_t(squish::GetStorageRequirements(width, height, flags)));
    squish::CompressImage(rgba.data(), width, height, blocks.data(), flags);
    bytes.insert(bytes.end(), blocks.begin(), blocks.end());
    // Must come before the sides are halved, since it takes the size of the level it reads.
    rgba = halve(rgba, width, height);
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
  }
  return bytes;
}

// Works on its own copy, so one base file can serve many damaged seeds.
Bytes withWord(Bytes bytes, std::size_t offset, std::uint32_t value) {
  putWord(bytes, offset, value);
  return bytes;
}

// The same levels behind a "DX10" header whose extended header names `dxgiFormat` and
// `dimension` (3 for 2D, 4 for 3D).
Bytes asDx10(const Bytes& file, std::uint32_t dxgiFormat, std::uint32_t dimension) {
  // The extended header goes between the first 128 bytes and the levels, which then start at byte
  // 148.
  Bytes bytes(file.begin(), file.begin() + 128);
  std::memcpy(bytes.data() + 84, "DX10", 4);
  Bytes extended(20, 0);
  putWord(extended, 0, dxgiFormat);
  putWord(extended, 4, dimension);
  putWord(extended, 12, 1);
  bytes.insert(bytes.end(), extended.begin(), extended.end());
  bytes.insert(bytes.end(), file.begin() + 128, file.end());
  return bytes;
}

Bytes withByte(Bytes bytes, std::size_t offset, unsigned char value) {
  bytes[offset] = value;
  return bytes;
}

// A count past the end gives the whole file.
Bytes firstBytes(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + std::min(count, bytes.size()));
}

struct Seed {
  const char* name;
  Bytes bytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  // Five levels take 16x16 down to 1x1.
  const Bytes chain = ddsFile(dxt1, 16, 16, 5);
  // Byte 28 starts the level count, and byte 87 is the last letter of the format code at 84, so
  // DXT1 turns into DXT2. The cut at 70 falls inside the main header, the one at 140 inside the
  // extended one.
  const Seed seeds[] = {
      {"dxt1_16x16_full_chain.dds", chain},
      {"dxt3_12x8_full_chain.dds", ddsFile(dxt3, 12, 8, 4)},
      {"dxt5_20x12_one_level.dds", ddsFile(dxt5, 20, 12, 1)},
      {"dxt5_8x8_no_levels.dds", withByte(ddsFile(dxt5, 8, 8, 1), 28, 0)},
      {"dxt1_5x3_partial_blocks.dds", ddsFile(dxt1, 5, 3, 3)},
      {"dxt1_last_level_cut.dds", firstBytes(chain, chain.size() - 3)},
      {"dxt1_header_cut.dds", firstBytes(chain, 70)},
      {"not_dds.dds", withByte(chain, 3, 'X')},
      {"unknown_fourcc.dds", withByte(chain, 87, '2')},
      // The pitch / linear-size field as writers fill it: 0, a row pitch, anything.
      {"dxt1_linear_size_0.dds", withWord(chain, 20, 0)},
      {"dxt1_row_pitch.dds", withWord(chain, 20, 32)},
      {"dxt1_unrelated_linear_size.dds", withWord(chain, 20, 0xDEADBEEF)},
      {"dxt3_mip_count_0.dds", withWord(ddsFile(dxt3, 12, 8, 1), 28, 0)},
      {"dxt1_cube_map.dds", withWord(chain, 112, 0xFE00)},
      {"dxt1_volume.dds", withWord(withWord(withWord(chain, 8, 0x000A1007 | 0x800000), 24, 4),
                                   112, 0x200000)},
      {"dx10_bc1.dds", asDx10(chain, 71, 3)},
      {"dx10_volume.dds", asDx10(chain, 71, 4)},
      {"dx10_header_cut.dds", firstBytes(asDx10(chain, 71, 3), 140)},
  };
  for (const Seed& seed : seeds) {
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    // The folder must exist, as fopen creates none; binary mode keeps newline bytes untouched
    // where a system would translate them.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) !=
                               seed.bytes.size()) {
      std::fprintf(stderr, "%s could not be written\n", path.c_str());
      return 1;
    }
    std::fclose(file);
  }
  return 0;
}

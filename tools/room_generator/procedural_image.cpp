// Procedural painting helpers and the image file writers of the room generator.
#include "procedural_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <squish.h>
#include <stb_image_write.h>

namespace {

// Mixes a cell's coordinates and the seed into 32 well-spread bits. The arithmetic is unsigned, so
// overflow wraps by definition and the same inputs give the same hash on each run.
std::uint32_t hashCell(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// The % operator keeps the sign of its left side, hence the second step: wrap(-1, 16) is (-1 + 16)
// % 16 = 15. `period` must be positive; 0 would divide by zero.
int wrap(int value, int period) { return ((value % period) + period) % period; }

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so latticeNoise shows no creases where
// cells meet.
float smooth(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Only the first three channels are written; with four, the last keeps the initial 255, which
// makes the pixel opaque.
std::vector<std::uint8_t> toBytes(const Image& image, int channels) {
  std::vector<std::uint8_t> bytes(image.pixels.size() * static_cast<std::size_t>(channels), 255);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      // Painters may go above 1. Without the clamp 1.2 would become 306 and wrap to 50 as a byte.
      const float value = std::clamp(image.pixels[i][c], 0.0f, 1.0f);
      bytes[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>(std::lround(value * 255.0f));
    }
  }
  return bytes;
}

// Averages 2 x 2 blocks. An odd side drops its last row or column (5 becomes 2), and a side of 1
// stays 1: the clamped index then reads the same row or column twice, so the factor 0.25 still
// holds.
Image halve(const Image& image) {
  const int width = std::max(image.width / 2, 1), height = std::max(image.height / 2, 1);
  Image half = makeImage(width, height, glm::vec3(0.0f));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      glm::vec3 sum(0.0f);
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          sum += image.pixels[static_cast<std::size_t>(
              std::min(2 * y + dy, image.height - 1) * image.width +
              std::min(2 * x + dx, image.width - 1))];
      pixelAt(half, x, y) = sum * 0.25f;
    }
  }
  return half;
}

// Stores the lowest byte first whatever the host's byte order. The caller must leave room for four
// bytes at `offset`.
void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = (value >> (8 * i)) & 0xFF;
}

}  // namespace

Image makeImage(int width, int height, glm::vec3 colour) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width * height), colour);
  return image;
}

// No bounds check: x = width would land on the first pixel of the next row.
glm::vec3& pixelAt(Image& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y * image.width + x)];
}

float nextUniform(Random& random) {
  std::uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is (2^24 - 1) /
  // 2^24. More bits could round up to 1 and break the half-open range.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

float nextRange(Random& random, float low, float high) {
  return low + (high - low) * nextUniform(random);
}

float latticeNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = smooth(x - fx), ty = smooth(y - fy);
  // Corner values are looked up through wrap, so corner periodX is corner 0 again and the noise
  // joins up at its border.
  auto value = [&](int cx, int cy) {
    return static_cast<float>(hashCell(wrap(cx, periodX), wrap(cy, periodY), seed) & 0xFFFFFF) /
           static_cast<float>(0xFFFFFF);
  };
  const float top = value(ix, iy) + (value(ix + 1, iy) - value(ix, iy)) * tx;
  const float bottom = value(ix, iy + 1) + (value(ix + 1, iy + 1) - value(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

float fractalNoise(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed) {
  float sum = 0.0f, weight = 1.0f, total = 0.0f, scale = 1.0f;
  for (int octave = 0; octave < octaves; ++octave) {
    const int k = 1 << octave;
    // The period grows with the frequency: at octave 2, x is scaled by 4 and a period of 16
    // becomes 64 cells, which is still 16 units of x. The seed changes too, so octaves don't
    // repeat one pattern.
    sum += weight * latticeNoise(x * scale, y * scale, periodX * k, periodY * k,
                                 seed + static_cast<std::uint32_t>(octave) * 1013u);
    total += weight;
    weight *= 0.5f;
    scale *= 2.0f;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75. `octaves` must be at least 1, or this is 0 / 0.
  return sum / total;
}

void paintRect(Image& image, int x0, int y0, int x1, int y1,
               const std::function<glm::vec3(float, float, glm::vec3)>& paint) {
  // After clipping, a rectangle that is empty, inverted or outside the image paints nothing.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.width);
  y1 = std::min(y1, image.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      glm::vec3& pixel = pixelAt(image, x, y);
      pixel = paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, pixel);
    }
}

void fillRect(Image& image, float x0, float y0, float x1, float y1, glm::vec3 colour,
              float opacity) {
  paintRect(image, static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
            static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1)),
            [&](float x, float y, glm::vec3 old) {
              // Coverage across the edge: with x0 = 10 the pixel centred at 10.5 gets 0.5 + 0.5 =
              // 1, with x0 = 10.5 it gets 0.5. The floor and ceil above make sure such partly
              // covered pixels are visited.
              const float cx = std::clamp(std::min(x - x0, x1 - x) + 0.5f, 0.0f, 1.0f);
              const float cy = std::clamp(std::min(y - y0, y1 - y) + 0.5f, 0.0f, 1.0f);
              return glm::mix(old, colour, opacity * cx * cy);
            });
}

void fillEllipse(Image& image, float cx, float cy, float rx, float ry, glm::vec3 colour,
                 float opacity) {
  paintRect(image, static_cast<int>(std::floor(cx - rx - 1)), static_cast<int>(std::floor(cy - ry - 1)),
            static_cast<int>(std::ceil(cx + rx + 1)), static_cast<int>(std::ceil(cy + ry + 1)),
            [&](float x, float y, glm::vec3 old) {
              // d is 1 on the outline. Both radii must be non-zero.
              const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
              // Turns d into a rough distance in pixels using the smaller radius; this is exact
              // for circles.
              const float edge = std::clamp((1.0f - d) * std::min(rx, ry) + 0.5f, 0.0f, 1.0f);
              return glm::mix(old, colour, opacity * edge);
            });
}

bool writeJpeg(const std::string& path, const Image& image) {
  const std::vector<std::uint8_t> bytes = toBytes(image, 3);
  return stbi_write_jpg(path.c_str(), image.width, image.height, 3, bytes.data(), 92) != 0;
}

bool writePng(const std::string& path, const Image& image) {
  const std::vector<std::uint8_t> bytes = toBytes(image, 3);
  return stbi_write_png(path.c_str(), image.width, image.height, 3, bytes.data(),
                        image.width * 3) != 0;
}

bool writeDdsDxt1(const std::string& path, const Image& image) {
  // Largest level first, the order in which they are written: 8 x 2 gives 8 x 2, 4 x 1, 2 x 1 and
  // 1 x 1.
  std::vector<Image> levels{image};
  while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(halve(levels.back()));

  const int flags = squish::kDxt1 | squish::kColourClusterFit;
  std::vector<std::uint8_t> header(128, 0);
  std::memcpy(header.data(), "DDS ", 4);
  putWord(header, 4, 124);                                      // header size
  putWord(header, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);  // caps, height, width,
                                                                // pixel format, mip count,
                                                                // linear size
  putWord(header, 12, static_cast<std::uint32_t>(image.height));
  putWord(header, 16, static_cast<std::uint32_t>(image.width));
  // The size of the top level alone, not of the whole chain.
  putWord(header, 20, static_cast<std::uint32_t>(
                          squish::GetStorageRequirements(image.width, image.height, flags)));
  putWord(header, 28, static_cast<std::uint32_t>(levels.size()));
  putWord(header, 76, 32);   // pixel format size
  putWord(header, 80, 0x4);  // the format is given by its FourCC
  std::memcpy(header.data() + 84, "DXT1", 4);
  putWord(header, 108, 0x8 | 0x1000 | 0x400000);  // complex, texture, mip-mapped

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // A failed write is remembered instead of returned at once, so that the file still gets closed.
  bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  for (const Image& level : levels) {
    const std::vector<std::uint8_t> rgba = toBytes(level, 4);
    // DXT1 stores whole 4 x 4 blocks, so even the 1 x 1 level takes a full block of 8 bytes.
    std::vector<std::uint8_t> blocks(static_cast<std::size_t>(
        squish::GetStorageRequirements(level.width, level.height, flags)));
    squish::CompressImage(rgba.data(), level.width, level.height, blocks.data(), flags);
    ok = ok && std::fwrite(blocks.data(), 1, blocks.size(), file) == blocks.size();
  }
  // fclose stands first so that it runs even when `ok` is false; it also reports errors from
  // flushing buffered data. A failure can leave a partial file behind.
  return std::fclose(file) == 0 && ok;
}

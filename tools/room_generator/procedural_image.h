// Images painted from code: deterministic noise, shapes, and writers for JPEG, PNG and
// DXT1-compressed DDS files with a full mip chain.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// Linear 0-1 RGB pixels, the top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<glm::vec3> pixels;
};

Image makeImage(int width, int height, glm::vec3 colour);
glm::vec3& pixelAt(Image& image, int x, int y);

// A small fixed-seed generator (splitmix64): the same sequence on every run.
struct Random {
  std::uint64_t state;
};
float nextUniform(Random& random);                    // in [0, 1)
float nextRange(Random& random, float low, float high);

// Value noise in [0, 1] on a lattice of unit cells that repeats every `periodX` x `periodY`
// cells, so textures built from it tile seamlessly.
float latticeNoise(float x, float y, int periodX, int periodY, std::uint32_t seed);

// Sum of `octaves` lattice noises, each at twice the frequency and half the weight of the
// one before, normalised to [0, 1]; repeats like the first octave.
float fractalNoise(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed);

// Repaints every pixel of [x0, x1) x [y0, y1) (clipped to the image) with
// paint(x, y, old), x and y at pixel centres.
void paintRect(Image& image, int x0, int y0, int x1, int y1,
               const std::function<glm::vec3(float, float, glm::vec3)>& paint);

// Shapes blended over the image with `opacity`, edges anti-aliased over one pixel.
void fillRect(Image& image, float x0, float y0, float x1, float y1, glm::vec3 colour,
              float opacity = 1.0f);
void fillEllipse(Image& image, float cx, float cy, float rx, float ry, glm::vec3 colour,
                 float opacity = 1.0f);

// Writers; each returns false when the file could not be written.
bool writeJpeg(const std::string& path, const Image& image);
bool writePng(const std::string& path, const Image& image);

// DXT1 (opaque) with every level down to 1 x 1, each made by halving the one before.
bool writeDdsDxt1(const std::string& path, const Image& image);

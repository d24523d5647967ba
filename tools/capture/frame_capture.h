// Reading the window's pixels back, shrinking them, and saving them as PNG: the parts of
// the headless capture tool that tests can reach.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGB pixels, rows top first, no padding.
struct CapturedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Reads the default framebuffer's back buffer (resolving multisampling) of the current
// context: `width` x `height` pixels from the lower left corner, returned top row first.
// Leaves the default framebuffer bound for reading and the pack alignment at 1.
CapturedImage readWindowPixels(int width, int height);

// Shrinks (or keeps) the image to `width` x `height` by averaging the source area that
// each target pixel covers, fractional edges weighted by their share.
CapturedImage downscaleImage(const CapturedImage& image, int width, int height);

// Writes the image as an RGB PNG; false when the file cannot be written.
bool writeCapturedPng(const std::string& path, const CapturedImage& image);

// Reading the window's pixels back, shrinking them, and saving them as PNG: for the capture
// tool, the benchmark's screenshot and the tests.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGB pixels, rows top first, no padding.
struct CapturedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Reads a `width` x `height` block of the current context's window, from (x, y) up, as
// glReadPixels would with `format` and `type`, but with its samples resolved first (into a
// single-sample framebuffer made for the read): what the window shows after the swap. Reads
// the window's read buffer (GL_BACK unless changed); leaves the default framebuffer bound
// for reading.
void readResolvedWindowPixels(int x, int y, int width, int height, GLenum format, GLenum type,
                              void* pixels);

// Reads the window's back buffer, resolved as above: `width` x `height` pixels from the
// lower left corner, returned top row first. Leaves the default framebuffer bound for
// reading and the pack alignment at 1.
CapturedImage readWindowPixels(int width, int height);

// Reads `framebuffer`'s picture, `width` x `height` pixels from the lower left corner, top row
// first: the window's back buffer resolved as readWindowPixels does when `framebuffer` is 0,
// otherwise the first colour attachment of that single-sample framebuffer. Leaves the default
// framebuffer bound for reading and the pack alignment at 1.
CapturedImage readFramebufferPixels(GLuint framebuffer, int width, int height);

// Turns rows of RGBA pixels read bottom row first (as glReadPixels gives them), `stride` bytes
// apart, into `image`'s RGB pixels, top row first; `image` keeps its allocation when its size
// is unchanged.
void rgbaBottomUpToImage(const std::uint8_t* rgba, int width, int height, std::size_t stride,
                         CapturedImage& image);

// Shrinks (or keeps) the image to `width` x `height` (both 1 or more) by averaging the
// source area that each target pixel covers, fractional edges weighted by their share.
// Sizes are counted in std::size_t: a target of more than 2^31 bytes is only a large one.
CapturedImage downscaleImage(const CapturedImage& image, int width, int height);

// Whether stb's PNG encoder, whose sizes are ints, takes a `width` x `height` RGB image
// (both 1 or more); false for sizes whose counts would overflow it.
bool fitsPngEncoder(int width, int height);

// Writes the image (1 x 1 or larger) as an RGB PNG at `path`, every write and the close
// checked. Returns an empty string on success; otherwise one line naming the file and the
// reason, the partial file removed when `path` itself names a regular file (a device such as
// /dev/full stays). An image that fitsPngEncoder refuses is refused before any file is
// opened or any pixel read.
std::string writeCapturedPng(const std::string& path, const CapturedImage& image);

// Pixel read-back, area-averaging downscale and PNG output for frame captures.
#include "readback.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// Where stb's PNG encoder hands its bytes: the open file, and the first failure.
struct PngFile {
  std::FILE* file = nullptr;
  int error = 0;  // errno of the first failed write or close; 0 while all went well
};

// errno after a failed call, or EIO where the C library left it unset.
int lastError() { return errno != 0 ? errno : EIO; }

// stb_image_write's callback: writes the bytes, keeping the first failure.
void writeToPngFile(void* context, void* data, int size) {
  PngFile& png = *static_cast<PngFile*>(context);
  if (png.error != 0 || size <= 0) return;
  errno = 0;
  const std::size_t count = static_cast<std::size_t>(size);
  if (std::fwrite(data, 1, count, png.file) != count) png.error = lastError();
}

// Removes what a failed write left at `path`, when the path itself names a regular file: a
// device or a pipe given as the output is not this program's to delete.
void removePartialFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::symlink_status(path, error).type() == fs::file_type::regular) fs::remove(path, error);
}

}  // namespace

void readResolvedWindowPixels(int x, int y, int width, int height, GLenum format, GLenum type,
                              void* pixels) {
  GLuint colour = 0, resolved = 0;
  glCreateRenderbuffers(1, &colour);
  glNamedRenderbufferStorage(colour, GL_RGBA8, width, height);
  glCreateFramebuffers(1, &resolved);
  glNamedFramebufferRenderbuffer(resolved, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  // Reading a multisampled framebuffer directly gives whatever the driver picks (one sample
  // on llvmpipe, the average on zink); a blit into a single-sample one resolves it as the
  // swap does for the window. The back buffer is the default framebuffer's read buffer.
  glBlitNamedFramebuffer(0, resolved, x, y, x + width, y + height, 0, 0, width, height,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved);
  glReadPixels(0, 0, width, height, format, type, pixels);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &resolved);
  glDeleteRenderbuffers(1, &colour);
}

CapturedImage readWindowPixels(int width, int height) {
  CapturedImage image;
  image.width = width;
  image.height = height;
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> bottomFirst(row * static_cast<std::size_t>(height));
  // The window's back buffer, whichever framebuffer the frame drew into: a multisampled
  // stand-in is bound for drawing and reading when the frame ends, and it has no back buffer.
  // The window's framebuffer is bound for reading first: with the stand-in still bound there,
  // Mesa 25's llvmpipe on an X server gave an all-black read of the back buffer named through
  // glNamedFramebufferReadBuffer(0, GL_BACK).
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);  // RGB rows of any width, tightly packed
  readResolvedWindowPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
  image.pixels.resize(bottomFirst.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(image.pixels.data() + row * static_cast<std::size_t>(y),
                bottomFirst.data() + row * static_cast<std::size_t>(height - 1 - y), row);
  return image;
}

CapturedImage readFramebufferPixels(GLuint framebuffer, int width, int height) {
  if (framebuffer == 0) return readWindowPixels(width, height);
  CapturedImage image;
  const std::size_t stride = std::size_t(width) * 4;
  std::vector<std::uint8_t> rgba(stride * std::size_t(height));
  glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  rgbaBottomUpToImage(rgba.data(), width, height, stride, image);
  return image;
}

void rgbaBottomUpToImage(const std::uint8_t* rgba, int width, int height, std::size_t stride,
                         CapturedImage& image) {
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t(width) * std::size_t(height) * 3);
  std::uint8_t* out = image.pixels.data();
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* in = rgba + stride * std::size_t(y);
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
}

CapturedImage downscaleImage(const CapturedImage& image, int width, int height) {
  // Every source pixel the areas cover is read: the pixels are the whole image.
  assert(image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 3);
  assert(width > 0 && height > 0);
  CapturedImage scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  const double sx = static_cast<double>(image.width) / width;
  const double sy = static_cast<double>(image.height) / height;
  for (int y = 0; y < height; ++y) {
    const double y0 = y * sy, y1 = (y + 1) * sy;
    for (int x = 0; x < width; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx;
      double sum[3] = {0, 0, 0}, weightSum = 0;
      for (int v = static_cast<int>(y0); v < std::min(static_cast<int>(std::ceil(y1)), image.height); ++v) {
        const double wy = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
        for (int u = static_cast<int>(x0); u < std::min(static_cast<int>(std::ceil(x1)), image.width); ++u) {
          const double w = wy * (std::min<double>(u + 1, x1) - std::max<double>(u, x0));
          const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(v) * image.width + u) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
          weightSum += w;
        }
      }
      for (int c = 0; c < 3; ++c)
        scaled.pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>(std::lround(sum[c] / weightSum));
    }
  }
  return scaled;
}

bool fitsPngEncoder(int width, int height) {
  assert(width > 0 && height > 0);
  // stb's encoder counts in int the filtered rows, (3 * width + 1) * height bytes, and the
  // compressed stream, at most 9/8 of them, in a buffer it doubles as it grows: a third of
  // int's range keeps every one of those sizes, the doubled capacity included, within it.
  const std::uint64_t filteredRows = (std::uint64_t(width) * 3 + 1) * std::uint64_t(height);
  return filteredRows <= std::uint64_t(std::numeric_limits<int>::max() / 3);
}

std::string writeCapturedPng(const std::string& path, const CapturedImage& image) {
  assert(image.width > 0 && image.height > 0);
  const std::string failure = "cannot write " + path + ": ";
  if (!fitsPngEncoder(image.width, image.height)) {
    return failure + "a " + std::to_string(image.width) + " x " + std::to_string(image.height) +
           " image is too large for the PNG encoder";
  }
  // The encoder reads width * height RGB pixels.
  assert(image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 3);

  PngFile png;
  errno = 0;
  png.file = std::fopen(path.c_str(), "wb");
  if (png.file == nullptr) return failure + std::strerror(lastError());
  // stb encodes the whole PNG in memory, then hands it over in one call; 0 means that
  // encoding failed (an allocation), before any byte was written.
  const bool encoded = stbi_write_png_to_func(writeToPngFile, &png, image.width, image.height, 3,
                                              image.pixels.data(), image.width * 3) != 0;
  // A write the C library buffered fails only as it is flushed, here: the close counts too.
  errno = 0;
  if (std::fclose(png.file) != 0 && png.error == 0) png.error = lastError();
  if (encoded && png.error == 0) return {};

  removePartialFile(path);
  return failure + (encoded ? std::strerror(png.error) : "the PNG encoder ran out of memory");
}

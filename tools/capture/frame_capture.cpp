// Pixel read-back, area-averaging downscale and PNG output for frame captures.
#include "frame_capture.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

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
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);  // RGB rows of any width, tightly packed
  readResolvedWindowPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
  image.pixels.resize(bottomFirst.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(image.pixels.data() + row * static_cast<std::size_t>(y),
                bottomFirst.data() + row * static_cast<std::size_t>(height - 1 - y), row);
  return image;
}

CapturedImage downscaleImage(const CapturedImage& image, int width, int height) {
  // Every source pixel the areas cover is read: the pixels are the whole image.
  assert(image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 3);
  CapturedImage scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.pixels.resize(static_cast<std::size_t>(width * height * 3));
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

bool writeCapturedPng(const std::string& path, const CapturedImage& image) {
  // The writer reads width * height RGB pixels.
  assert(image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 3);
  return stbi_write_png(path.c_str(), image.width, image.height, 3, image.pixels.data(),
                        image.width * 3) != 0;
}

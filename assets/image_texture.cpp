// Decoding JPEG and PNG files with stb_image into mip-mapped RGB textures.
#include "image_texture.h"

#include <stb_image.h>

#include <cstdio>
#include <string>

GLuint loadImageTexture(const char* path, const char* failureMessage, LoadFailures* failures) {
  const GlErrorWatch watch = watchGlErrors(failures);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Set before the file is read, so a texture whose file fails still has them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Three channels asked for: grey, grey-alpha and RGBA files are converted to the RGB the
  // upload declares. Not flipped: the file's top row comes first and lands at t = 0.
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::string problem = fileProblem(path);
  unsigned char* pixels =
      problem.empty() ? stbi_load(path, &width, &height, &channels, 3) : nullptr;
  // A picture larger than the driver takes is refused before GL sees it: the upload would
  // fail and leave an incomplete texture to draw with.
  const std::string tooLarge = pixels != nullptr ? textureTooLarge(width, height) : std::string();
  if (!tooLarge.empty()) {
    std::printf("%s: %s\n", path, tooLarge.c_str());
    std::fflush(stdout);
    addLoadFailure(failures, path, tooLarge);
  } else if (pixels != nullptr) {
    // Rows of width * 3 bytes are packed without gaps, whatever ran before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
  } else {
    std::printf("%s\n", failureMessage);
    std::fflush(stdout);
    addLoadFailure(failures, path,
                   !problem.empty() ? problem
                                    : std::string("cannot be decoded (") + stbi_failure_reason() + ")");
  }
  stbi_image_free(pixels);
  glErrorWhileLoading(watch, failures, path);
  return texture;
}

int largestTextureSide() {
  static const int largest = [] {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return int(side);
  }();
  return largest;
}

std::string textureTooLarge(long long width, long long height) {
  const int largest = largestTextureSide();
  if (width <= largest && height <= largest) return {};
  return std::to_string(width) + " x " + std::to_string(height) + " pixels, larger than " +
         std::to_string(largest) + ", the largest texture this OpenGL driver takes";
}

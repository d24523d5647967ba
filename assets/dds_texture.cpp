// Reading a DDS file and uploading its compressed levels, as they are, into a GL texture.
#include "dds_texture.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

namespace {

// The refusals that are reported, one line each; the others are refused quietly.
struct DdsProblemText {
  DdsProblem problem;
  const char* text;
  bool withByteCounts;
};

constexpr DdsProblemText ddsProblemTexts[] = {
    {DdsProblem::shortHeader, "the file ends inside its 128-byte header", false},
    {DdsProblem::tooLarge, "its width, height, linear size or a level is too large", false},
    {DdsProblem::levelsPastBuffer, "its mip-map levels need more than its linear size provides",
     true},
    {DdsProblem::levelsPastEnd, "the file ends inside its mip-map levels", true},
};

// One line naming the file and what is wrong with it, when the problem is one that is told.
void reportDdsProblem(const char* path, const DdsImage& image) {
  for (const DdsProblemText& entry : ddsProblemTexts) {
    if (entry.problem != image.problem) continue;
    if (entry.withByteCounts) {
      std::printf("%s: %s (%" PRIu64 " bytes needed, %" PRIu64 " available)\n", path,
                  entry.text, image.neededBytes, image.dataSize);
    } else {
      std::printf("%s: %s\n", path, entry.text);
    }
    std::fflush(stdout);
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Bytes from the current position to the end of the file.
std::uint64_t remainingBytes(std::FILE* file) {
  const long position = std::ftell(file);
  if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file);
  std::fseek(file, position, SEEK_SET);
  return end > position ? std::uint64_t(end - position) : 0;
}

GLuint uploadDdsLevels(const DdsImage& image, const unsigned char* data) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Left at 1 on purpose: the RGB image uploads that follow read tightly packed rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLint level = 0;
  for (const DdsLevel& entry : image.levels) {
    glCompressedTexImage2D(GL_TEXTURE_2D, level, image.format, GLsizei(entry.width),
                           GLsizei(entry.height), 0, GLsizei(entry.size), data + entry.offset);
    ++level;
  }
  return texture;
}

}  // namespace

GLuint readDdsTexture(const char* path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) {
    std::printf("%s could not be opened. Are you in the right directory ? "
                "Don't forget to read the FAQ !\n", path);
    std::fflush(stdout);
    std::getchar();
    return 0;
  }

  // Magic and header, then every level in one read into a buffer sized from the header.
  unsigned char header[ddsHeaderBytes];
  const std::size_t headerRead = std::fread(header, 1, sizeof header, file.get());
  DdsImage image = parseDdsHeader(header, headerRead);
  if (image.problem != DdsProblem::none) {
    reportDdsProblem(path, image);
    return 0;
  }
  // The buffer never exceeds the bytes the file holds, so a header that claims gigabytes
  // costs nothing; for a sound file this is the buffer size the header gives.
  const std::size_t bufferSize = std::size_t(std::min(image.bufferSize, remainingBytes(file.get())));
  std::unique_ptr<unsigned char[]> data(new unsigned char[bufferSize]);
  const std::size_t dataRead = std::fread(data.get(), 1, bufferSize, file.get());
  file.reset();

  // Every level must lie within the bytes actually read, before any texture is made.
  planDdsLevels(image, dataRead);
  if (image.problem != DdsProblem::none) {
    reportDdsProblem(path, image);
    return 0;
  }
  return uploadDdsLevels(image, data.get());
}

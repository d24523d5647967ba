// Reading a DDS file and uploading its compressed levels, as they are, into a GL texture.
#include "dds_texture.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "image_texture.h"

namespace {

// How each reported refusal is told: its text, and what follows it in the line.
enum class DdsDetail { none, byteCounts, formatFound };

struct DdsProblemText {
  DdsProblem problem;
  const char* text;
  DdsDetail detail;
};

constexpr DdsProblemText ddsProblemTexts[] = {
    {DdsProblem::shortHeader, "the file ends inside its 128-byte header", DdsDetail::none},
    {DdsProblem::shortDx10Header, "the file ends inside its DX10 header", DdsDetail::none},
    {DdsProblem::volume, "volume textures are not supported", DdsDetail::none},
    {DdsProblem::unknownFourCc, "its pixel format", DdsDetail::formatFound},
    {DdsProblem::tooLarge, "its width, height or a level is too large", DdsDetail::none},
    {DdsProblem::levelsPastEnd, "the file ends inside its mip-map levels", DdsDetail::byteCounts},
};

// The FourCC as found: its four characters when they are printable, else the word in hex;
// for "DX10", the DXGI format number that its header gives.
std::string formatFound(const DdsImage& image) {
  char characters[4];
  bool printable = true;
  for (int i = 0; i < 4; ++i) {
    characters[i] = static_cast<char>(image.fourCc >> (8 * i));
    printable = printable && characters[i] >= ' ' && characters[i] <= '~';
  }
  char text[64];
  if (!printable) {
    std::snprintf(text, sizeof text, "0x%08" PRIX32, image.fourCc);
  } else if (std::memcmp(characters, "DX10", 4) == 0) {
    std::snprintf(text, sizeof text, "\"DX10\" with DXGI format %" PRIu32, image.dxgiFormat);
  } else {
    std::snprintf(text, sizeof text, "\"%.4s\"", characters);
  }
  return text;
}

// One line naming the file and what is wrong with it, when the problem is one that is told.
// Why the image is refused, as said after the file's path; empty for a problem the reader
// refuses silently (a file that is not DDS at all).
std::string describeDdsProblem(const DdsImage& image) {
  for (const DdsProblemText& entry : ddsProblemTexts) {
    if (entry.problem != image.problem) continue;
    switch (entry.detail) {
      case DdsDetail::none:
        return entry.text;
      case DdsDetail::byteCounts:
        return std::string(entry.text) + " (" + std::to_string(image.neededBytes) +
               " bytes needed, " + std::to_string(image.dataSize) + " available)";
      case DdsDetail::formatFound:
        return std::string(entry.text) + " " + formatFound(image) +
               " is not read; the formats read are DXT1, DXT3 and DXT5";
    }
  }
  return {};
}

// Prints the refusal on standard output (a file that is not DDS at all silently) and adds
// it to `failures`.
void reportDdsProblem(const char* path, const DdsImage& image, LoadFailures* failures) {
  const std::string reason = describeDdsProblem(image);
  if (!reason.empty()) {
    std::printf("%s: %s\n", path, reason.c_str());
    std::fflush(stdout);
  }
  addLoadFailure(failures, path, reason.empty() ? std::string("is not a DDS file") : reason);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Bytes from the end of the header to the end of the file, leaving the file positioned at
// the first level (the header read may have gone past it, into a DX10 header's bytes).
std::uint64_t dataBytes(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file);
  if (std::fseek(file, long(ddsHeaderBytes), SEEK_SET) != 0) return 0;
  return end > long(ddsHeaderBytes) ? std::uint64_t(end) - ddsHeaderBytes : 0;
}

GLuint uploadDdsLevels(const DdsImage& image, const unsigned char* data) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Left at 1 on purpose: the RGB image uploads that follow read tightly packed rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLint level = 0;
  for (const DdsLevel& entry : image.levels) {
    // The plan keeps every level inside the bytes read and every size within GLsizei.
    assert(entry.offset + entry.size <= image.bufferSize);
    assert(entry.size <= std::uint64_t(std::numeric_limits<GLsizei>::max()) &&
           entry.width <= std::uint32_t(std::numeric_limits<GLsizei>::max()) &&
           entry.height <= std::uint32_t(std::numeric_limits<GLsizei>::max()));
    glCompressedTexImage2D(GL_TEXTURE_2D, level, image.format, GLsizei(entry.width),
                           GLsizei(entry.height), 0, GLsizei(entry.size), data + entry.offset);
    ++level;
  }
  // Under the default minifying filter a texture is complete only with levels down to 1x1;
  // a chain that stops short of that samples only when its last level is the last one used.
  if (!image.levels.empty()) {
    const DdsLevel& last = image.levels.back();
    if (last.width > 1 || last.height > 1) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
    }
  }
  return texture;
}

}  // namespace

GLuint readDdsTexture(const char* path, LoadFailures* failures) {
  // A folder opens on some systems and then reads as a file with no bytes: it is refused as
  // a file that cannot be opened, with its own reason.
  const std::string problem = fileProblem(path);
  std::unique_ptr<std::FILE, FileCloser> file(problem.empty() ? std::fopen(path, "rb") : nullptr);
  if (!file) {
    addLoadFailure(failures, path, problem.empty() ? std::string("cannot be opened") : problem);
    // The run goes on without the texture; nothing waits for a key (the demo's window may
    // cover the console).
    std::printf("%s could not be opened. Are you in the right directory ? "
                "See README.md !\n", path);
    std::fflush(stdout);
    return 0;
  }

  // Magic and header (with a DX10 header, should there be one), then every level in one
  // read of exactly the bytes the levels take.
  unsigned char header[ddsHeaderBytes + ddsDx10HeaderBytes];
  const std::size_t headerRead = std::fread(header, 1, sizeof header, file.get());
  DdsImage image = parseDdsHeader(header, headerRead);
  if (image.problem != DdsProblem::none) {
    reportDdsProblem(path, image, failures);
    return 0;
  }
  // A top level larger than the driver takes is refused before GL sees it.
  const std::string tooLarge = textureTooLarge(image.width, image.height);
  if (!tooLarge.empty()) {
    std::printf("%s: %s\n", path, tooLarge.c_str());
    std::fflush(stdout);
    addLoadFailure(failures, path, tooLarge);
    return 0;
  }
  // The levels are laid out against the bytes the file holds before anything is set aside,
  // so a header that claims gigabytes costs nothing.
  planDdsLevels(image, dataBytes(file.get()));
  if (image.problem != DdsProblem::none) {
    reportDdsProblem(path, image, failures);
    return 0;
  }
  const std::size_t bufferSize = std::size_t(image.bufferSize);
  std::unique_ptr<unsigned char[]> data(new unsigned char[bufferSize]);
  const std::size_t dataRead = std::fread(data.get(), 1, bufferSize, file.get());
  file.reset();
  // A file that shrank since it was measured: its levels are laid out over what was read.
  if (dataRead < bufferSize) {
    planDdsLevels(image, dataRead);
    // The same levels over fewer bytes than they take: one of them no longer fits.
    assert(image.problem == DdsProblem::levelsPastEnd);
    reportDdsProblem(path, image, failures);
    return 0;
  }
  const GlErrorWatch watch = watchGlErrors(failures);
  GLuint texture = uploadDdsLevels(image, data.get());
  if (glErrorWhileLoading(watch, failures, path)) {
    // A texture whose upload the driver refused is not used, like one whose file failed.
    glDeleteTextures(1, &texture);
    texture = 0;
  }
  return texture;
}

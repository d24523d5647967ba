// Golden images: the tour's frames at five times, rendered by the capture tool and shrunk,
// against reference images kept in tests/data/golden (remade by tools/make-golden.sh). A frame
// passes when no more than 0.1% of its pixels differ by more than 5/255 in any channel; on a
// failure the actual frame and a difference image are left in the build directory.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// The references' size: the capture tool shrinks the 1920 x 1080 window to it.
constexpr int goldenWidth = 320;
constexpr int goldenHeight = 180;
constexpr int channelTolerance = 5;  // out of 255
constexpr long allowedPixelsPerThousand = 1;  // 0.1% of the pixels may differ by more

// The snow is seeded with the C library's rand(), whose numbers differ from one C library to
// another (Windows' RAND_MAX is 32767, glibc's 2^31 - 1): on Windows the frames that show snow
// are compared with references of their own, in golden/windows/ (remade by
// tools/windows/make-golden.sh, which captures the same frames). At 27 s the globe is small
// in the picture and its snow stays within the tolerance: one reference serves both systems.
#if defined(_WIN32)
constexpr int framesWithSnow[] = {15};
#endif

// The reference image of the tour frame at `seconds`.
fs::path referencePath(int seconds, const std::string& name) {
  fs::path folder = fs::path(TEST_DATA_DIR) / "golden";
#if defined(_WIN32)
  if (std::find(std::begin(framesWithSnow), std::end(framesWithSnow), seconds) !=
      std::end(framesWithSnow)) {
    folder /= "windows";
  }
#else
  static_cast<void>(seconds);
#endif
  return folder / (name + ".png");
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // RGB, rows top first
};

// GCC 14 warns -Wnull-dereference inside the vector's copy below, one line after `data` is
// checked: it loses track of the buffer the vector has just allocated (never null when there
// is anything to copy). A false positive, silenced for this one function, and only for GCC.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif
bool loadPng(const fs::path& path, RgbImage& image) {
  int channels = 0;
  unsigned char* data = stbi_load(path.string().c_str(), &image.width, &image.height, &channels, 3);
  if (data == nullptr) return false;
  image.pixels.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
  stbi_image_free(data);
  return true;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool writePng(const fs::path& path, const RgbImage& image) {
  return stbi_write_png(path.string().c_str(), image.width, image.height, 3, image.pixels.data(),
                        image.width * 3) != 0;
}

struct Comparison {
  bool sameSize = false;
  long differingPixels = 0;  // pixels with a channel beyond the tolerance
  long pixels = 0;
  int largestDifference = 0;  // over all channels, out of 255
  RgbImage difference;        // the reference dimmed to grey, differing pixels in red

  bool passes() const {
    return sameSize && differingPixels * 1000 <= allowedPixelsPerThousand * pixels;
  }
};

Comparison compareImages(const RgbImage& actual, const RgbImage& expected) {
  Comparison result;
  result.sameSize = actual.width == expected.width && actual.height == expected.height &&
                    actual.pixels.size() == expected.pixels.size();
  if (!result.sameSize) return result;
  result.pixels = static_cast<long>(expected.width) * expected.height;
  result.difference = expected;
  for (long i = 0; i < result.pixels; ++i) {
    const std::uint8_t* a = &actual.pixels[static_cast<std::size_t>(i) * 3];
    const std::uint8_t* e = &expected.pixels[static_cast<std::size_t>(i) * 3];
    std::uint8_t* d = &result.difference.pixels[static_cast<std::size_t>(i) * 3];
    int largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(a[c]) - int(e[c])));
    result.largestDifference = std::max(result.largestDifference, largest);
    if (largest > channelTolerance) {
      ++result.differingPixels;
      d[0] = 255;
      d[1] = 0;
      d[2] = 0;
    } else {
      const auto grey = static_cast<std::uint8_t>((int(e[0]) + int(e[1]) + int(e[2])) / 9);
      d[0] = d[1] = d[2] = grey;
    }
  }
  return result;
}

RgbImage flatImage(int width, int height, std::uint8_t value) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height * 3, value);
  return image;
}

// Runs the capture tool in the build directory, beside the data files it reads.
int runCapture(const std::string& arguments) {
  return runProgram(BUILD_DIR, CAPTURE_TOOL, wordsOf(arguments));
}

}  // namespace

TEST(GoldenComparison, CountsPixelsBeyondTheToleranceAgainstTheAllowedShare) {
  // 1000 x 10 pixels: 0.1% is 10 pixels.
  struct Case {
    const char* name;
    int changedPixels;
    int change;
    bool passes;
  };
  const Case cases[] = {
      {"identical", 0, 0, true},
      {"every pixel off by the tolerance", 10000, channelTolerance, true},
      {"0.1% of the pixels beyond it", 10, channelTolerance + 1, true},
      {"one pixel more", 11, channelTolerance + 1, false},
      {"a large difference on few pixels", 3, 150, true},
  };
  const RgbImage expected = flatImage(1000, 10, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage actual = expected;
    // The green channel of pixels spread over the whole image.
    for (int k = 0; k < c.changedPixels; ++k) {
      const std::size_t pixel = static_cast<std::size_t>(k) * 9973 % 10000;
      actual.pixels[pixel * 3 + 1] = static_cast<std::uint8_t>(100 + c.change);
    }
    const Comparison comparison = compareImages(actual, expected);
    EXPECT_EQ(comparison.passes(), c.passes);
    EXPECT_EQ(comparison.differingPixels, c.change > channelTolerance ? c.changedPixels : 0);
    EXPECT_EQ(comparison.largestDifference, c.change);
  }
}

TEST(GoldenComparison, DifferenceImageMarksTheDifferingPixelsInRed) {
  const RgbImage expected = flatImage(4, 2, 90);
  RgbImage actual = expected;
  actual.pixels[5 * 3 + 2] = 0;  // blue of pixel (1, 1) far off
  actual.pixels[2 * 3 + 0] = 93;  // red of pixel (2, 0) within the tolerance
  const Comparison comparison = compareImages(actual, expected);
  ASSERT_EQ(comparison.difference.pixels.size(), expected.pixels.size());
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t* d = &comparison.difference.pixels[static_cast<std::size_t>(i) * 3];
    if (i == 5) {
      EXPECT_EQ(d[0], 255);
      EXPECT_EQ(d[1], 0);
      EXPECT_EQ(d[2], 0);
    } else {
      EXPECT_EQ(d[0], 30) << "pixel " << i << " should be the reference in dim grey";
      EXPECT_EQ(d[1], 30);
      EXPECT_EQ(d[2], 30);
    }
  }
}

TEST(GoldenComparison, ImagesOfDifferentSizesNeverMatch) {
  EXPECT_FALSE(compareImages(flatImage(320, 180, 0), flatImage(480, 270, 0)).passes());
  EXPECT_FALSE(compareImages(flatImage(180, 320, 0), flatImage(320, 180, 0)).passes());
}

// The tour: the first pass along the lowest board, the climb past the books, the warship,
// the snow just after it starts moving in front of the upper shelf, and the whole room.
class GoldenImages : public testing::TestWithParam<int> {};

TEST_P(GoldenImages, TourFrameMatchesItsReference) {
  const int seconds = GetParam();
  char name[32];
  std::snprintf(name, sizeof name, "tour-%02ds", seconds);
  const fs::path reference = referencePath(seconds, name);
  const fs::path results = fs::path(BUILD_DIR) / "golden_images";
  const fs::path actualPath = results / (std::string(name) + "-actual.png");
  const fs::path differencePath = results / (std::string(name) + "-difference.png");
  fs::create_directories(results);
  fs::remove(actualPath);
  fs::remove(differencePath);

  RgbImage expected;
  ASSERT_TRUE(loadPng(reference, expected))
      << "no reference image " << reference.string() << ": make it with tools/make-golden.sh";
  ASSERT_EQ(runCapture(actualPath.string() + " " + std::to_string(seconds) + " " +
                       std::to_string(goldenWidth) + " " + std::to_string(goldenHeight)),
            0)
      << "the capture tool failed";
  RgbImage actual;
  ASSERT_TRUE(loadPng(actualPath, actual));

  const Comparison comparison = compareImages(actual, expected);
  if (comparison.passes()) {
    fs::remove(actualPath);
    return;
  }
  if (comparison.sameSize) writePng(differencePath, comparison.difference);
  ADD_FAILURE() << "frame at " << seconds << " s differs from " << reference.string() << ": "
                << comparison.differingPixels << " of " << comparison.pixels
                << " pixels differ by more than " << channelTolerance
                << "/255 (largest difference " << comparison.largestDifference << "; at most "
                << allowedPixelsPerThousand * comparison.pixels / 1000 << " may)"
                << (comparison.sameSize ? "" : "; the sizes differ")
                << "\n  actual frame: " << actualPath.string()
                << (comparison.sameSize ? "\n  differing pixels in red: " + differencePath.string()
                                        : std::string())
                << "\n  if the change is meant, remake the references with tools/make-golden.sh";
}

INSTANTIATE_TEST_SUITE_P(Tour, GoldenImages, testing::Values(2, 6, 10, 15, 27),
                         [](const testing::TestParamInfo<int>& tourTime) {
                           return "At" + std::to_string(tourTime.param) + "s";
                         });

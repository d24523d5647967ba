// Golden images: the tour's frames at five times, rendered by the capture tool at the full
// 1920 x 1080 and off-screen (into the demo's own four-sample framebuffer, whatever the
// display's visuals offer), against reference images kept in tests/data/golden (remade by
// tools/make-golden.sh). A pixel differs when one of its channels is off by more than 2/255; a
// frame passes when no 8-connected region of differing pixels is larger than 32 pixels and no
// more than 0.01% of its pixels differ. Between the OpenGL stacks of tools/gl-stack.sh
// (llvmpipe of Mesa 22 and of Mesa 25, zink on lavapipe) and Debian 13's Mesa the frames
// differ in at most 82 pixels, by 1/255 but for one pixel by 5/255; the rule leaves room for
// other Mesa versions, and a missing or shrunk object of a few dozen pixels still fails. Every
// frame's figures are printed; on a failure the actual frame and a difference image are left
// in the build directory.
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

// The references' size: the capture tool's off-screen frame, not shrunk.
constexpr int goldenWidth = 1920;
constexpr int goldenHeight = 1080;
// The rule, from the differences measured between the three stacks (see above): a pixel
// differs when a channel is off by more than channelTolerance; the frame fails on an
// 8-connected region of differing pixels larger than largestRegionAllowed, or on more than
// allowedPixelsPerTenThousand in 10 000 pixels differing (207 of the frame's 2 073 600).
constexpr int channelTolerance = 2;  // out of 255
constexpr long largestRegionAllowed = 32;  // pixels
constexpr long allowedPixelsPerTenThousand = 1;

// The snow is seeded with the C library's rand(), whose numbers differ from one C library to
// another (Windows' RAND_MAX is 32767, glibc's 2^31 - 1): on Windows the frames that show snow
// are compared with references of their own, in golden/windows/ (remade by
// tools/windows/make-golden.sh, which captures the same frames). At 27 s the globe is small in
// the picture, but its snow still differs from Linux's in 424 pixels, in regions of up to 50.
#if defined(_WIN32)
constexpr int framesWithSnow[] = {15, 27};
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
  long changedPixels = 0;    // pixels with any channel off at all
  long differingPixels = 0;  // pixels with a channel beyond the tolerance
  long pixels = 0;
  int largestDifference = 0;  // over all channels, out of 255
  long largestRegion = 0;     // differing pixels in the largest 8-connected region
  int regionLeft = 0, regionTop = 0, regionRight = 0, regionBottom = 0;  // its bounds
  RgbImage difference;        // the reference dimmed to grey, differing pixels in red

  bool passes() const {
    return sameSize && largestRegion <= largestRegionAllowed &&
           differingPixels * 10000 <= allowedPixelsPerTenThousand * pixels;
  }
};

// The largest 8-connected region of the pixels marked in `differs` (width x height, rows top
// first), into the comparison.
void findLargestRegion(const std::vector<bool>& differs, int width, int height,
                       Comparison& result) {
  std::vector<bool> seen(differs.size(), false);
  std::vector<long> pending;
  for (long start = 0; start < long(differs.size()); ++start) {
    if (!differs[std::size_t(start)] || seen[std::size_t(start)]) continue;
    long size = 0;
    int left = width, top = height, right = -1, bottom = -1;
    seen[std::size_t(start)] = true;
    pending.push_back(start);
    while (!pending.empty()) {
      const long pixel = pending.back();
      pending.pop_back();
      ++size;
      const int x = int(pixel % width);
      const int y = int(pixel / width);
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const auto next = static_cast<std::size_t>(ny) * std::size_t(width) + std::size_t(nx);
          if (differs[next] && !seen[next]) {
            seen[next] = true;
            pending.push_back(long(next));
          }
        }
      }
    }
    if (size > result.largestRegion) {
      result.largestRegion = size;
      result.regionLeft = left;
      result.regionTop = top;
      result.regionRight = right;
      result.regionBottom = bottom;
    }
  }
}

Comparison compareImages(const RgbImage& actual, const RgbImage& expected) {
  Comparison result;
  result.sameSize = actual.width == expected.width && actual.height == expected.height &&
                    actual.pixels.size() == expected.pixels.size();
  if (!result.sameSize) return result;
  result.pixels = static_cast<long>(expected.width) * expected.height;
  result.difference = expected;
  std::vector<bool> differs(static_cast<std::size_t>(result.pixels), false);
  for (long i = 0; i < result.pixels; ++i) {
    const std::uint8_t* a = &actual.pixels[static_cast<std::size_t>(i) * 3];
    const std::uint8_t* e = &expected.pixels[static_cast<std::size_t>(i) * 3];
    std::uint8_t* d = &result.difference.pixels[static_cast<std::size_t>(i) * 3];
    int largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(a[c]) - int(e[c])));
    result.largestDifference = std::max(result.largestDifference, largest);
    if (largest > 0) ++result.changedPixels;
    if (largest > channelTolerance) {
      ++result.differingPixels;
      differs[static_cast<std::size_t>(i)] = true;
      d[0] = 255;
      d[1] = 0;
      d[2] = 0;
    } else {
      const auto grey = static_cast<std::uint8_t>((int(e[0]) + int(e[1]) + int(e[2])) / 9);
      d[0] = d[1] = d[2] = grey;
    }
  }
  findLargestRegion(differs, expected.width, expected.height, result);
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
  // 1000 x 100 pixels: 0.01% is 10 pixels.
  struct Case {
    const char* name;
    int changedPixels;
    int change;
    bool passes;
  };
  const Case cases[] = {
      {"identical", 0, 0, true},
      {"every pixel off by the tolerance", 100000, channelTolerance, true},
      {"0.01% of the pixels beyond it", 10, channelTolerance + 1, true},
      {"one pixel more", 11, channelTolerance + 1, false},
      {"a large difference on few pixels", 3, 150, true},
  };
  const RgbImage expected = flatImage(1000, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage actual = expected;
    // The green channel of pixels spread over the whole image, 37 apart: the first hundreds
    // of them touch no other.
    for (int k = 0; k < c.changedPixels; ++k) {
      const std::size_t pixel = static_cast<std::size_t>(k) * 37 % 100000;
      actual.pixels[pixel * 3 + 1] = static_cast<std::uint8_t>(100 + c.change);
    }
    const Comparison comparison = compareImages(actual, expected);
    EXPECT_EQ(comparison.passes(), c.passes);
    EXPECT_EQ(comparison.differingPixels, c.change > channelTolerance ? c.changedPixels : 0);
    EXPECT_EQ(comparison.largestDifference, c.change);
  }
}

// A region of differing pixels: a missing object leaves one, however few pixels differ in
// all. The frame is 1920 x 1080 as the references are, so that the share rule lets through
// 207 pixels and the region rule alone decides the cases below it.
TEST(GoldenComparison, FailsOnAConnectedRegionLargerThanAllowed) {
  struct Block {
    int x, y, width, height;
  };
  struct Case {
    const char* name;
    std::vector<Block> blocks;  // rectangles of differing pixels
    int step;                   // 1: whole rectangles; 2 or more: every step-th pixel only
    long largestRegion;
    bool passes;
  };
  const Case cases[] = {
      {"a 30-pixel blob", {{500, 400, 6, 5}}, 1, 30, true},
      {"a region of the largest size allowed", {{10, 10, 8, 4}}, 1, largestRegionAllowed, true},
      {"one pixel more", {{10, 10, 11, 3}}, 1, largestRegionAllowed + 1, false},
      {"a 2000-pixel object missing", {{900, 500, 50, 40}}, 1, 2000, false},
      {"a thin 40-pixel line", {{100, 700, 40, 1}}, 1, 40, false},
      {"two 30-pixel blobs apart", {{100, 100, 6, 5}, {108, 100, 6, 5}}, 1, 30, true},
      {"two 30-pixel blobs touching", {{100, 100, 6, 5}, {106, 100, 6, 5}}, 1, 60, false},
      {"blobs touching at a corner only", {{100, 100, 6, 5}, {106, 105, 6, 5}}, 1, 60, false},
      {"173 scattered single pixels", {{0, 0, 1920, 1080}}, 12000, 1, true},
      {"every other pixel of a 40 x 10 patch", {{300, 300, 40, 10}}, 2, 1, true},
  };
  const RgbImage expected = flatImage(1920, 1080, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage actual = expected;
    for (const Block& block : c.blocks) {
      for (int y = block.y; y < block.y + block.height; ++y) {
        for (int x = block.x; x < block.x + block.width; ++x) {
          const long pixel = long(y) * 1920 + x;
          // Every step-th pixel along the rows, offset each row: never two neighbours.
          if (c.step > 1 && (c.step == 2 ? (x + y) % 2 != 0 || y % 2 != 0
                                          : pixel % c.step != 0)) {
            continue;
          }
          actual.pixels[static_cast<std::size_t>(pixel) * 3] = 200;
        }
      }
    }
    const Comparison comparison = compareImages(actual, expected);
    EXPECT_EQ(comparison.largestRegion, c.largestRegion);
    EXPECT_EQ(comparison.passes(), c.passes) << comparison.differingPixels << " pixels differ";
  }
}

TEST(GoldenComparison, ReportsTheLargestRegionsBounds) {
  RgbImage expected = flatImage(64, 32, 10);
  RgbImage actual = expected;
  for (int y = 3; y < 9; ++y) {
    for (int x = 20; x < 27; ++x) actual.pixels[(static_cast<std::size_t>(y) * 64 + x) * 3 + 2] = 90;
  }
  actual.pixels[(static_cast<std::size_t>(30) * 64 + 1) * 3] = 90;  // a single pixel elsewhere
  const Comparison comparison = compareImages(actual, expected);
  EXPECT_EQ(comparison.differingPixels, 43);
  EXPECT_EQ(comparison.largestRegion, 42);
  EXPECT_EQ(comparison.regionLeft, 20);
  EXPECT_EQ(comparison.regionTop, 3);
  EXPECT_EQ(comparison.regionRight, 26);
  EXPECT_EQ(comparison.regionBottom, 8);
}

TEST(GoldenComparison, DifferenceImageMarksTheDifferingPixelsInRed) {
  const RgbImage expected = flatImage(4, 2, 90);
  RgbImage actual = expected;
  actual.pixels[5 * 3 + 2] = 0;  // blue of pixel (1, 1) far off
  actual.pixels[2 * 3 + 0] = 90 + channelTolerance;  // red of pixel (2, 0) within the tolerance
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
  ASSERT_EQ(expected.width, goldenWidth) << reference.string() << " is not full size";
  ASSERT_EQ(expected.height, goldenHeight) << reference.string() << " is not full size";
  // Not shrunk, and off-screen: the window's own framebuffer has the samples of the display's
  // visual (none where the X server offers no multisampled one, as on Debian 13's Xvfb), the
  // demo's off-screen framebuffer always four.
  ASSERT_EQ(runCapture("--offscreen " + actualPath.string() + " " + std::to_string(seconds)), 0)
      << "the capture tool failed";
  RgbImage actual;
  ASSERT_TRUE(loadPng(actualPath, actual));

  const Comparison comparison = compareImages(actual, expected);
  // The figures of every run, passed or not: how near this driver is to the references.
  std::printf("frame at %d s: %ld pixels differ at all, %ld by more than %d/255 (largest %d), "
              "the largest connected region of those %ld\n",
              seconds, comparison.changedPixels, comparison.differingPixels, channelTolerance,
              comparison.largestDifference, comparison.largestRegion);
  if (comparison.passes()) {
    fs::remove(actualPath);
    return;
  }
  if (comparison.sameSize) writePng(differencePath, comparison.difference);
  ADD_FAILURE() << "frame at " << seconds << " s differs from " << reference.string() << ": "
                << comparison.differingPixels << " of " << comparison.pixels
                << " pixels differ by more than " << channelTolerance
                << "/255 (largest difference " << comparison.largestDifference << "; at most "
                << allowedPixelsPerTenThousand * comparison.pixels / 10000
                << " may); the largest connected region of them has "
                << comparison.largestRegion << " pixels (at most " << largestRegionAllowed
                << " may), within x " << comparison.regionLeft << " to "
                << comparison.regionRight << ", y " << comparison.regionTop << " to "
                << comparison.regionBottom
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

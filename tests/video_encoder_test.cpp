// The video's writer without GL: the formats its names ask for, the encoder's command line,
// the refusals made before any frame, and whole runs of its thread into PNGs and into
// stand-in encoders that succeed or fail.
#include "video_encoder.h"
#include "system.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of the test's own, removed with everything in it at the end.
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    path = fs::temp_directory_path() /
           ("video_encoder_test-" + std::to_string(std::rand()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Queues `count` frames through the pool, as the video loop does: RGBA, bottom row first,
// each of one shade but for its bottom row, which is black.
void queueFrames(VideoOutput& output, int count) {
  const std::size_t row = std::size_t(output.width) * 4;
  const std::size_t bytes = row * std::size_t(output.height);
  for (int i = 0; i < count; ++i) {
    std::uint8_t* frame = nextVideoFrameBuffer(output);
    if (frame == nullptr) return;  // the writer has failed
    std::fill(frame, frame + bytes, std::uint8_t(100 + i));
    std::fill(frame, frame + row, std::uint8_t(0));
    queueVideoFrame(output, frame);
  }
}

// PATH, set for one test and put back after.
struct PathSetting {
  std::string saved;
  explicit PathSetting(const std::string& path) {
    const char* value = std::getenv("PATH");
    saved = value != nullptr ? value : "";
    setenv("PATH", path.c_str(), 1);
  }
  ~PathSetting() { setenv("PATH", saved.c_str(), 1); }
};

// An executable shell script at `path`.
void writeScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

TEST(VideoOutput, TheNameChoosesTheFormat) {
  struct Case {
    const char* name;
    VideoFormat format;
  };
  const Case cases[] = {
      {"tour.mp4", VideoFormat::mp4},      {"TOUR.MP4", VideoFormat::mp4},
      {"a/b.webm", VideoFormat::webm},     {"frames/", VideoFormat::pngFolder},
      {"/tmp/x/", VideoFormat::pngFolder}, {".mp4", VideoFormat::unknown},
      {"tour.mp4.txt", VideoFormat::unknown}, {"tour.avi", VideoFormat::unknown},
      {"frames", VideoFormat::unknown},    {"", VideoFormat::unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(videoFormatOf(c.name), c.format) << c.name;
  }
  EXPECT_EQ(videoSizeRefused(VideoFormat::mp4, 640, 360), "");
  EXPECT_EQ(videoSizeRefused(VideoFormat::pngFolder, 641, 361), "");
  EXPECT_EQ(videoSizeRefused(VideoFormat::webm, 640, 361),
            "--size 640x361: a VP9 video's sides must be even numbers of pixels");
}

TEST(VideoOutput, TheEncoderIsToldEverythingThatMakesItsBytesRepeat) {
  const std::vector<std::string> arguments =
      ffmpegArguments(VideoFormat::mp4, 1280, 720, 30, "/out/-odd name:1.mp4.partial");
  const auto has = [&](const std::vector<std::string>& run) {
    return std::search(arguments.begin(), arguments.end(), run.begin(), run.end()) !=
           arguments.end();
  };
  EXPECT_EQ(arguments.front(), "ffmpeg");
  EXPECT_TRUE(has({"-pix_fmt", "rgba", "-video_size", "1280x720", "-framerate", "30"}));
  EXPECT_TRUE(has({"-vf", "vflip"}));  // OpenGL's rows come bottom first
  EXPECT_TRUE(has({"-c:v", "libx264", "-pix_fmt", "yuv420p"}));
  EXPECT_TRUE(has({"-fflags", "+bitexact", "-flags:v", "+bitexact"}));
  EXPECT_TRUE(has({"-map_metadata", "-1"}));
  // The output is a file whatever its characters: no option, no protocol.
  EXPECT_EQ(arguments.back(), "file:/out/-odd name:1.mp4.partial");
  const std::vector<std::string> vp9 = ffmpegArguments(VideoFormat::webm, 2, 2, 60, "/v.webm");
  EXPECT_NE(std::find(vp9.begin(), vp9.end(), "libvpx-vp9"), vp9.end());
  EXPECT_EQ(pngFrameName(0), "frame-000000.png");
  EXPECT_EQ(pngFrameName(1234567), "frame-1234567.png");
}

TEST(VideoOutput, FindsProgramsOnThePathOnlyWhenTheyRun) {
  ScratchFolder scratch;
  const fs::path bin = scratch.path / "bin";
  fs::create_directories(bin);
  writeScript(bin / "ffmpeg", "exit 0\n");
  std::ofstream(bin / "not-executable") << "data";
  PathSetting path("/no/such/folder::" + bin.string());
  EXPECT_EQ(findProgramOnPath("ffmpeg"), (bin / "ffmpeg").string());
  EXPECT_EQ(findProgramOnPath("not-executable"), "");
  EXPECT_EQ(findProgramOnPath("missing"), "");
}

TEST(VideoOutput, RefusesBeforeAnyFrameWithOneLine) {
  ScratchFolder scratch;
  const std::string inFolder = (scratch.path / "tour.mp4").string();
  const fs::path plainFile = scratch.path / "plain";
  std::ofstream(plainFile) << "x";
  struct Case {
    std::string path;
    std::string shown;
    std::string path_env;  // PATH for the case
    std::string said;
  };
  const fs::path bin = scratch.path / "bin";
  fs::create_directories(bin);
  writeScript(bin / "ffmpeg", "exit 0\n");
  const Case cases[] = {
      {inFolder, "tour.avi", bin.string(), "--video tour.avi: give a name ending in .mp4"},
      {inFolder, "tour.mp4", (scratch.path / "empty").string(),
       "--video tour.mp4 needs the ffmpeg program, which is not on PATH (Debian package: "
       "ffmpeg)"},
      {(scratch.path / "missing" / "tour.mp4").string(), "missing/tour.mp4", bin.string(),
       "cannot write missing/tour.mp4: No such file or directory"},
      {scratch.path.string(), "folder.mp4", bin.string(), "cannot write folder.mp4: it is a folder"},
      {plainFile.string() + "/", "plain/", bin.string(), "cannot write plain/: it is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    PathSetting path(c.path_env);
    VideoOutput output;
    const std::string said = prepareVideoOutput(output, c.path, c.shown, 64, 64, 30);
    EXPECT_EQ(said.substr(0, c.said.size()), c.said) << said;
    abandonVideoOutput(output);
  }
  // Nothing was left behind by the refusals.
  EXPECT_FALSE(fs::exists(inFolder + ".partial"));
  EXPECT_FALSE(fs::exists(scratch.path / "missing"));
}

TEST(VideoOutput, WritesNumberedPngsIntoAFolderItMakes) {
  ScratchFolder scratch;
  const fs::path folder = scratch.path / "new" / "frames";
  VideoOutput output;
  ASSERT_EQ(prepareVideoOutput(output, folder.string() + "/", "frames/", 8, 4, 30), "");
  ASSERT_EQ(startVideoOutput(output), "");
  queueFrames(output, 7);  // more frames than buffers: the pool is reused
  ASSERT_EQ(finishVideoOutput(output), "");
  EXPECT_EQ(output.framesWritten, 7);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(fs::exists(folder / pngFrameName(i))) << i;
  EXPECT_FALSE(fs::exists(folder / pngFrameName(7)));
  EXPECT_GT(videoOutputBytes(output), 7u * 60u);
  // Each PNG is its frame the right way up: the bottom row, black, comes last.
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load((folder / pngFrameName(3)).string().c_str(), &width, &height,
                              &channels, 3);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 4);
  EXPECT_EQ(pixels[0], 103);                      // top left: the frame's shade
  EXPECT_EQ(pixels[(3 * 8) * 3], 0);              // bottom left: black
  stbi_image_free(pixels);
  // Only the frames: the probe of the folder is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 7);
}

TEST(VideoOutput, AnAbandonedRunLeavesNothingOfItsOwn) {
  ScratchFolder scratch;
  const fs::path made = scratch.path / "made";
  VideoOutput output;
  ASSERT_EQ(prepareVideoOutput(output, made.string() + "/", "made/", 8, 4, 30), "");
  ASSERT_EQ(startVideoOutput(output), "");
  queueFrames(output, 3);
  abandonVideoOutput(output);
  EXPECT_FALSE(fs::exists(made));
  abandonVideoOutput(output);  // a second time is harmless

  // A folder that was there stays, with what it held.
  const fs::path kept = scratch.path / "kept";
  fs::create_directories(kept);
  std::ofstream(kept / "notes.txt") << "mine";
  VideoOutput second;
  ASSERT_EQ(prepareVideoOutput(second, kept.string() + "/", "kept/", 8, 4, 30), "");
  ASSERT_EQ(startVideoOutput(second), "");
  queueFrames(second, 3);
  abandonVideoOutput(second);
  EXPECT_TRUE(fs::exists(kept / "notes.txt"));
  EXPECT_FALSE(fs::exists(kept / pngFrameName(0)));
}

TEST(VideoOutput, TheEncodersBytesArriveAndItsFailureIsToldByItsLastLine) {
  ScratchFolder scratch;
  const fs::path bin = scratch.path / "bin";
  fs::create_directories(bin);
  PathSetting path(bin.string() + ":/usr/bin:/bin");
  // The file is the last argument, after "file:"; the stand-in writes what it reads there.
  const std::string takeOutput = "for last; do :; done\nout=${last#file:}\n";
  struct Case {
    const char* name;
    std::string script;
    std::string failure;  // empty: the run succeeds
  };
  const Case cases[] = {
      {"copies", takeOutput + "cat >\"$out\"\n", ""},
      {"fails at the end", takeOutput +
           "cat >\"$out\"\necho 'frame=    5' >&2\necho 'Error writing trailer: No space' >&2\n"
           "exit 1\n",
       "cannot write video.mp4: ffmpeg ended with status 1: Error writing trailer: No space"},
      {"stops reading", "head -c 100 >/dev/null\necho 'Conversion failed!' >&2\nexit 1\n",
       "cannot write video.mp4: ffmpeg ended with status 1: Conversion failed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeScript(bin / "ffmpeg", c.script);
    const fs::path file = scratch.path / "video.mp4";
    VideoOutput output;
    ASSERT_EQ(prepareVideoOutput(output, file.string(), "video.mp4", 64, 32, 30), "");
    ASSERT_EQ(startVideoOutput(output), "");
    queueFrames(output, 5);
    EXPECT_EQ(finishVideoOutput(output), c.failure);
    abandonVideoOutput(output);
    EXPECT_FALSE(fs::exists(file.string() + ".partial"));
    if (c.failure.empty()) {
      EXPECT_EQ(fs::file_size(file), 5u * 64u * 32u * 4u);
      EXPECT_EQ(videoOutputBytes(output), fs::file_size(file));
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
    fs::remove(file);
  }
}

}  // namespace

// The video's writer thread and its frame pool, writing PNGs or feeding the encoder process.
#include "video_encoder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "encoder_process.h"
#include "system.h"

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.rbegin(), end.rend(), text.rbegin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

std::string cannotWrite(const VideoOutput& output, const std::string& why) {
  return "cannot write " + output.shownName + ": " + why;
}

// Writes one frame where it goes; an empty string, or why not.
std::string writeFrame(VideoOutput& output, const std::vector<std::uint8_t>& frame, long index) {
  if (output.format == VideoFormat::pngFolder) {
    rgbaBottomUpToImage(frame.data(), output.width, output.height,
                        std::size_t(output.width) * 4, output.png);
    const std::string name = (fs::path(output.path) / pngFrameName(index)).string();
    const std::string failure = writeCapturedPng(name, output.png);
    if (!failure.empty()) return failure;
    output.written.push_back(name);
    return {};
  }
  return writeToEncoder(output, frame.data(), frame.size());
}

// The writer thread: writes the queued frames in order until closed, or until a failure,
// after which it only hands the buffers back.
void writeQueuedFrames(VideoOutput& output) {
  long index = 0;
  for (;;) {
    int buffer = -1;
    bool skip = false;
    {
      std::unique_lock<std::mutex> held(output.lock);
      output.changed.wait(held, [&] { return !output.queued.empty() || output.closing; });
      if (output.queued.empty()) return;
      buffer = output.queued.front();
      output.queued.pop_front();
      skip = !output.failure.empty();
    }
    const std::string failure =
        skip ? std::string() : writeFrame(output, output.buffers[std::size_t(buffer)], index);
    {
      std::lock_guard<std::mutex> held(output.lock);
      if (!failure.empty() && output.failure.empty()) output.failure = failure;
      if (!skip && failure.empty()) ++output.framesWritten;
      output.free.push_back(buffer);
    }
    output.changed.notify_all();
    ++index;
  }
}

// Removes what the run wrote: the partial file, the PNGs, a folder the run made.
void removeWritten(VideoOutput& output) {
  std::error_code ignored;
  if (!output.partialPath.empty()) fs::remove(output.partialPath, ignored);
  for (const std::string& name : output.written) fs::remove(name, ignored);
  output.written.clear();
  if (output.createdFolder) fs::remove(output.path, ignored);  // only if left empty
}

}  // namespace

VideoFormat videoFormatOf(const std::string& name) {
  if (name.empty()) return VideoFormat::unknown;
  if (endsInFolderSeparator(name)) return VideoFormat::pngFolder;
  if (endsWith(name, ".mp4") && name.size() > 4) return VideoFormat::mp4;
  if (endsWith(name, ".webm") && name.size() > 5) return VideoFormat::webm;
  return VideoFormat::unknown;
}

const char* videoFormatName(VideoFormat format) {
  switch (format) {
    case VideoFormat::mp4:
      return "H.264";
    case VideoFormat::webm:
      return "VP9";
    case VideoFormat::pngFolder:
      return "PNG";
    default:
      return "unknown";
  }
}

std::string videoSizeRefused(VideoFormat format, int width, int height) {
  if (format != VideoFormat::mp4 && format != VideoFormat::webm) return {};
  if (width % 2 == 0 && height % 2 == 0) return {};
  return "--size " + std::to_string(width) + "x" + std::to_string(height) + ": " +
         (format == VideoFormat::mp4 ? "an H.264" : "a VP9") +
         " video's sides must be even numbers of pixels";
}

std::vector<std::string> ffmpegArguments(VideoFormat format, int width, int height, int fps,
                                         const std::string& outputPath) {
  std::vector<std::string> arguments = {
      "ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y",
      // The frames: raw RGBA as OpenGL reads them, bottom row first, one after another on
      // standard input; turned the right way up by the filter, which only reorders rows.
      "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size",
      std::to_string(width) + "x" + std::to_string(height), "-framerate", std::to_string(fps),
      "-i", "pipe:0", "-an", "-vf", "vflip"};
  const std::vector<std::string> encoder =
      format == VideoFormat::webm
          // VP9 at constant quality; realtime speed with row threads keeps up with drawing.
          ? std::vector<std::string>{"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-crf", "32",
                                     "-b:v", "0", "-deadline", "realtime", "-cpu-used", "8",
                                     "-row-mt", "1", "-f", "webm"}
          // H.264 in 4:2:0, as every browser plays it, the index at the front for streaming.
          // The encoder shares the cores with the drawing, which a software driver keeps busy:
          // x264's fastest preset takes a third of the CPU time of "veryfast" (28 against 86
          // ms a 1920x1080 frame, measured here), for files about half as large again.
          : std::vector<std::string>{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset",
                                     "ultrafast", "-crf", "23", "-movflags", "+faststart",
                                     "-f", "mp4"};
  arguments.insert(arguments.end(), encoder.begin(), encoder.end());
  // No date, no muxer or encoder version in the container: the same frames, the same bytes.
  const std::vector<std::string> exact = {"-map_metadata", "-1", "-fflags", "+bitexact",
                                          "-flags:v", "+bitexact", "file:" + outputPath};
  arguments.insert(arguments.end(), exact.begin(), exact.end());
  return arguments;
}

std::string pngFrameName(long index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06ld.png", index);
  return name;
}

std::string prepareVideoOutput(VideoOutput& output, const std::string& path,
                               const std::string& shownName, int width, int height, int fps) {
  output.format = videoFormatOf(shownName);
  output.path = path;
  output.shownName = shownName;
  output.width = width;
  output.height = height;
  output.fps = fps;
  if (output.format == VideoFormat::unknown) {
    return "--video " + shownName +
           ": give a name ending in .mp4 (H.264) or .webm (VP9), or in / for a folder of PNGs";
  }
  const std::string badSize = videoSizeRefused(output.format, width, height);
  if (!badSize.empty()) return badSize;

  std::error_code error;
  if (output.format == VideoFormat::pngFolder) {
    // The name without its final separator: "plain/" naming a file is that file.
    const fs::path folder = fs::path(path).parent_path();
    if (!fs::exists(folder, error)) {
      if (!fs::create_directories(folder, error)) return cannotWrite(output, error.message());
      output.createdFolder = true;
    } else if (!fs::is_directory(folder, error)) {
      return cannotWrite(output, "it is not a folder");
    }
    // A probe file tells whether the folder takes files.
    const std::string probe = (fs::path(path) / ".room_demo-write-test").string();
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
      const std::string why = std::strerror(errno);
      removeWritten(output);
      return cannotWrite(output, why);
    }
    std::fclose(file);
    fs::remove(probe, error);
    return {};
  }

  const std::string noEncoder = encoderUnavailable(output);
  if (!noEncoder.empty()) return noEncoder;
  if (fs::is_directory(path, error)) return cannotWrite(output, "it is a folder");
  // The file is written under a partial name, made now to see that it can be.
  output.partialPath = path + ".partial";
  std::FILE* file = std::fopen(output.partialPath.c_str(), "wb");
  if (file == nullptr) {
    const std::string why = std::strerror(errno);
    output.partialPath.clear();
    return cannotWrite(output, why);
  }
  std::fclose(file);
  return {};
}

std::string startVideoOutput(VideoOutput& output) {
  output.buffers.assign(videoFrameBuffers, std::vector<std::uint8_t>(
                                               std::size_t(output.width) *
                                               std::size_t(output.height) * 4));
  output.free.clear();
  for (int i = 0; i < videoFrameBuffers; ++i) output.free.push_back(i);
  if (output.format != VideoFormat::pngFolder) {
    const std::string failure = startEncoder(output);
    if (!failure.empty()) return cannotWrite(output, failure);
  }
  output.writer = std::thread(writeQueuedFrames, std::ref(output));
  return {};
}

std::uint8_t* nextVideoFrameBuffer(VideoOutput& output) {
  std::unique_lock<std::mutex> held(output.lock);
  output.changed.wait(held, [&] { return !output.free.empty() || !output.failure.empty(); });
  if (!output.failure.empty()) return nullptr;
  const int buffer = output.free.back();
  output.free.pop_back();
  return output.buffers[std::size_t(buffer)].data();
}

void queueVideoFrame(VideoOutput& output, std::uint8_t* frame) {
  int buffer = 0;
  while (output.buffers[std::size_t(buffer)].data() != frame) ++buffer;
  {
    std::lock_guard<std::mutex> held(output.lock);
    output.queued.push_back(buffer);
  }
  output.changed.notify_all();
}

std::string finishVideoOutput(VideoOutput& output) {
  {
    std::lock_guard<std::mutex> held(output.lock);
    output.closing = true;
  }
  output.changed.notify_all();
  if (output.writer.joinable()) output.writer.join();
  std::string failure = output.failure;
  if (output.format != VideoFormat::pngFolder) {
    failure = finishEncoder(output, failure);
    std::error_code error;
    if (failure.empty()) {
      fs::rename(output.partialPath, output.path, error);
      if (error) failure = error.message();
      else output.partialPath.clear();
    }
  }
  if (failure.empty()) {
    output.written.clear();  // kept: the run is whole
    output.createdFolder = false;
    return {};
  }
  removeWritten(output);
  // A PNG's failure names its own file.
  return output.format == VideoFormat::pngFolder ? failure : cannotWrite(output, failure);
}

void abandonVideoOutput(VideoOutput& output) {
  {
    std::lock_guard<std::mutex> held(output.lock);
    output.closing = true;
    if (output.failure.empty()) output.failure = "stopped";
  }
  output.changed.notify_all();
  // The encoder first: a writer blocked on the pipe then sees it close.
  killEncoder(output);
  if (output.writer.joinable()) output.writer.join();
  releaseEncoder(output);
  removeWritten(output);
  output.partialPath.clear();
  output.createdFolder = false;
}

std::uintmax_t videoOutputBytes(const VideoOutput& output) {
  std::error_code error;
  if (output.format != VideoFormat::pngFolder) {
    const std::uintmax_t size = fs::file_size(output.path, error);
    return error ? 0 : size;
  }
  std::uintmax_t total = 0;
  for (long i = 0; i < output.framesWritten; ++i) {
    const std::uintmax_t size = fs::file_size(fs::path(output.path) / pngFrameName(i), error);
    if (!error) total += size;
  }
  return total;
}

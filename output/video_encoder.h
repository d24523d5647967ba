// Where a video's frames go: an H.264 (.mp4) or VP9 (.webm) file encoded by the ffmpeg
// program, fed through a pipe, or a folder of numbered PNGs. A thread of its own writes the
// frames, from a fixed pool of frame buffers, so that drawing, reading back and encoding
// overlap and memory stays flat however long the video. The file appears under its name only
// when it is whole: it is written under a partial name and renamed at the end, and removed on
// failure or interruption.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "readback.h"

enum class VideoFormat { mp4, webm, pngFolder, unknown };

// The format a --video name asks for: ".mp4", ".webm" (any case), or a name ending in "/"
// (on Windows "\" too) for a folder of PNGs.
VideoFormat videoFormatOf(const std::string& name);

// "H.264", "VP9" or "PNG".
const char* videoFormatName(VideoFormat format);

// Why a video of `format` cannot be `width` x `height` (H.264 and VP9 in 4:2:0 need even
// sides), in one line; empty when it can.
std::string videoSizeRefused(VideoFormat format, int width, int height);

// The ffmpeg program's arguments (the program's own name first) that read raw RGBA frames of
// `width` x `height`, bottom row first (as OpenGL reads them), at `fps` from standard input
// and write `format` to
// `outputPath` (a path ffmpeg is told is a file, whatever its characters). Deterministic:
// the same frames give the same bytes, with no date or version in the container.
std::vector<std::string> ffmpegArguments(VideoFormat format, int width, int height, int fps,
                                         const std::string& outputPath);

// The name of PNG frame `index` (0 first) in a folder: "frame-000000.png".
std::string pngFrameName(long index);

// Frame buffers in the pool: one being filled, one being written, one waiting.
constexpr int videoFrameBuffers = 3;

struct VideoOutput {
  VideoFormat format = VideoFormat::unknown;
  std::string path;         // the file or folder as finally named (absolute)
  std::string shownName;    // as the user gave it, for messages
  std::string partialPath;  // the file as written until it is whole (ffmpeg's output)
  std::string ffmpegLog;    // ffmpeg's standard error, read back for its last line
  int width = 0;
  int height = 0;
  int fps = 0;
  bool createdFolder = false;         // the PNG folder did not exist before this run
  std::vector<std::string> written;   // the PNGs this run wrote, for removal on failure

  // The encoder process: its id and the pipe to its standard input.
  long process = 0;
  int pipe = -1;

  // The pool and the writer thread. A frame is RGBA, bottom row first, as OpenGL reads it:
  // the writer, not the thread that draws, turns it for a PNG.
  std::thread writer;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::vector<std::uint8_t>> buffers;  // videoFrameBuffers frames
  CapturedImage png;                               // the writer's frame turned for a PNG
  std::vector<int> free;               // buffer indices ready to be filled
  std::deque<int> queued;              // filled buffers, in frame order
  bool closing = false;                // no more frames will come
  std::string failure;                 // the writer's first failure; it then stops
  long framesWritten = 0;
};

// Checks, before anything is drawn, that the video can be written: the format is known, the
// size suits it, ffmpeg is on PATH (for .mp4 and .webm), the file or folder can be written
// (a PNG folder is made if missing). `path` is the absolute name, `shownName` the user's.
// Returns an empty string, or one line saying why not.
std::string prepareVideoOutput(VideoOutput& output, const std::string& path,
                               const std::string& shownName, int width, int height, int fps);

// Starts the encoder (ffmpeg, for .mp4 and .webm) and the writer thread. An empty string, or
// why not; after a failure call abandonVideoOutput.
std::string startVideoOutput(VideoOutput& output);

// A buffer of the pool to fill with the next frame, width x height RGBA pixels bottom row
// first, waiting while the writer has none free; null once the writer has failed (its reason
// is then in `failure`).
std::uint8_t* nextVideoFrameBuffer(VideoOutput& output);

// Queues the buffer nextVideoFrameBuffer gave, filled, for writing.
void queueVideoFrame(VideoOutput& output, std::uint8_t* frame);

// Waits for every queued frame to be written and the encoder to finish, then puts the file
// under its name. An empty string, or why it failed (the encoder's last line of output when
// it was the encoder); on failure nothing is left under the name asked for.
std::string finishVideoOutput(VideoOutput& output);

// Stops the writer and the encoder at once and removes what was written (the partial file,
// or the PNGs of this run and a folder the run made). Harmless after finishVideoOutput or a
// second time.
void abandonVideoOutput(VideoOutput& output);

// The size of the written video in bytes: the file, or the PNGs together.
std::uintmax_t videoOutputBytes(const VideoOutput& output);

// The encoder process behind a video file (.mp4, .webm): the ffmpeg program, fed raw frames
// through a pipe, its messages kept in a log file for the failure line. The writer
// (video_encoder.cpp) calls these; the build chooses the one implementation: a POSIX process
// (encoder_process_posix.cpp), or none where the build writes folders of PNGs only
// (encoder_process_none.cpp, Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "video_encoder.h"

// Why this build cannot encode `output`'s file (no encoder at all, or ffmpeg not on PATH), as
// the --video refusal line; empty when it can.
std::string encoderUnavailable(const VideoOutput& output);

// Starts the encoder, writing `output.partialPath`, with its standard input on a pipe kept in
// `output`. An empty string, or why not.
std::string startEncoder(VideoOutput& output);

// Writes `bytes` bytes of frames into the pipe; an empty string, or why not.
std::string writeToEncoder(VideoOutput& output, const std::uint8_t* data, std::size_t bytes);

// Closes the pipe, waits for the encoder and removes its log. An empty string when it ended
// well and the writer did not fail (`writerFailure` empty); otherwise one line: its status and
// its last message, or the writer's failure.
std::string finishEncoder(VideoOutput& output, const std::string& writerFailure);

// Ends the encoder at once, so that a writer blocked on its pipe returns.
void killEncoder(VideoOutput& output);

// Waits for a killed (or never started) encoder and removes its log; harmless a second time.
void releaseEncoder(VideoOutput& output);

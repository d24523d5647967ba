// No encoder process: this build (Windows) writes videos as folders of PNGs only.
#include "encoder_process.h"

std::string encoderUnavailable(const VideoOutput& output) {
  return "--video " + output.shownName + ": this Windows build writes videos as folders of PNGs only " +
         "(a name ending in \\); ffmpeg can encode them";
}

std::string startEncoder(VideoOutput& /*output*/) { return "no encoder"; }

std::string writeToEncoder(VideoOutput& /*output*/, const std::uint8_t* /*data*/,
                           std::size_t /*bytes*/) {
  return "no encoder";
}

std::string finishEncoder(VideoOutput& /*output*/, const std::string& writerFailure) {
  return writerFailure;
}

void killEncoder(VideoOutput& /*output*/) {}

void releaseEncoder(VideoOutput& /*output*/) {}

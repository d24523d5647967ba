// The encoder process on POSIX systems: ffmpeg started with posix_spawn, in a process group
// of its own, its standard input on a pipe.
#include "encoder_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system.h"

extern char** environ;

namespace {

// The last line of `path` with something on it, or an empty string.
std::string lastLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) last = line;
  }
  return last;
}

// Starts ffmpeg with its standard input on a new pipe, its output and errors into the log
// file, in a process group of its own (a Ctrl+C at the terminal is the demo's to handle).
std::string startFfmpeg(VideoOutput& output) {
  const std::string program = findProgramOnPath("ffmpeg");
  if (program.empty()) return "ffmpeg is not on PATH (Debian package: ffmpeg)";
  char logName[] = "/tmp/room_demo-ffmpeg-XXXXXX";
  const int log = mkstemp(logName);
  if (log < 0) return std::string("cannot make a log file for ffmpeg: ") + std::strerror(errno);
  output.ffmpegLog = logName;
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) {
    ::close(log);
    return std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
  }
  // The demo's own end must not leak into ffmpeg, or ffmpeg would never see the input end.
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);

  const std::vector<std::string> arguments =
      ffmpegArguments(output.format, output.width, output.height, output.fps,
                      output.partialPath);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, log, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, log, STDERR_FILENO);
  posix_spawn_file_actions_addclose(&files, ends[0]);
  posix_spawn_file_actions_addclose(&files, log);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  // ffmpeg starts with the default signal handling, whatever the demo set for itself.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  pid_t process = 0;
  const int spawned =
      posix_spawn(&process, program.c_str(), &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  ::close(log);
  if (spawned != 0) {
    ::close(ends[1]);
    return "cannot start " + program + ": " + std::strerror(spawned);
  }
  output.process = process;
  output.pipe = ends[1];
  return {};
}

// Closes the pipe and waits for ffmpeg; its wait status (0 when none was started).
int waitForFfmpeg(VideoOutput& output) {
  if (output.pipe >= 0) ::close(output.pipe);
  output.pipe = -1;
  if (output.process == 0) return 0;
  int status = 0;
  while (waitpid(pid_t(output.process), &status, 0) < 0 && errno == EINTR) {
  }
  output.process = 0;
  return status;
}

// How ffmpeg ended, after "ffmpeg ", when it did not succeed; an empty string when it did.
std::string ffmpegEnding(int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    return code == 0 ? std::string() : "ended with status " + std::to_string(code);
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = strsignal(signal);
    return "was ended by signal " + std::to_string(signal) +
           (name != nullptr ? " (" + std::string(name) + ")" : std::string());
  }
  return "ended with wait status " + std::to_string(status);
}

}  // namespace

std::string encoderUnavailable(const VideoOutput& output) {
  if (!findProgramOnPath("ffmpeg").empty()) return {};
  return "--video " + output.shownName +
         " needs the ffmpeg program, which is not on PATH (Debian package: ffmpeg)";
}

std::string startEncoder(VideoOutput& output) {
  // A write to an encoder that has gone must fail with EPIPE, not end the demo.
  std::signal(SIGPIPE, SIG_IGN);
  return startFfmpeg(output);
}

std::string writeToEncoder(VideoOutput& output, const std::uint8_t* data, std::size_t bytes) {
  std::size_t left = bytes;
  while (left > 0) {
    const ssize_t done = ::write(output.pipe, data, left);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return std::string("ffmpeg stopped reading frames: ") + std::strerror(errno);
    data += done;
    left -= std::size_t(done);
  }
  return {};
}

std::string finishEncoder(VideoOutput& output, const std::string& writerFailure) {
  std::string failure = writerFailure;
  const std::string ending = ffmpegEnding(waitForFfmpeg(output));
  const std::string said = lastLineOf(output.ffmpegLog);
  if (!ending.empty() || !failure.empty()) {
    failure = "ffmpeg " + (!ending.empty() ? ending : std::string("failed")) +
              (said.empty() ? (failure.empty() ? "" : ": " + failure) : ": " + said);
  }
  std::remove(output.ffmpegLog.c_str());
  output.ffmpegLog.clear();
  return failure;
}

void killEncoder(VideoOutput& output) {
  if (output.process != 0) kill(pid_t(output.process), SIGKILL);
}

void releaseEncoder(VideoOutput& output) {
  waitForFfmpeg(output);
  if (!output.ffmpegLog.empty()) std::remove(output.ffmpegLog.c_str());
  output.ffmpegLog.clear();
}

// The operating system's side of the console, the clocks and the paths: POSIX or Windows.
#include "system.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Set by an interrupt or a termination request once stopOnInterrupt has run.
volatile std::sig_atomic_t interrupted = 0;

// Storing one volatile sig_atomic_t is among the few things a signal handler may do; printing or
// allocating here would not be. Nothing resets the flag, so one request stays visible to every
// later interruptRequested.
void noteInterrupt(int /*signal*/) { interrupted = 1; }

}  // namespace

bool inputIsATerminal() {
#if defined(_WIN32)
  DWORD mode = 0;
  // The call succeeds only on a console handle, so a pipe or a file gives false; the mode it fills
  // in is not used.
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
  return isatty(STDIN_FILENO) == 1;
#endif
}

bool outputIsATerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) == 1;
#endif
}

void stopOnInterrupt() {
  std::signal(SIGINT, noteInterrupt);
  std::signal(SIGTERM, noteInterrupt);
}

bool interruptRequested() { return interrupted != 0; }

double processCpuMilliseconds() {
#if defined(_WIN32)
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
  const auto hundredNanoseconds = [](const FILETIME& time) {
    return double((ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  };
  // FILETIME counts in steps of 100 ns, 10,000 to the millisecond: 30,000,000 kernel plus
  // 20,000,000 user steps give 5000 ms.
  return (hundredNanoseconds(kernel) + hundredNanoseconds(user)) / 1e4;
#else
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
#endif
}

std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

void keepFreedMemory() {
#if defined(__GLIBC__)
  // glibc trims the top of the heap once the free space there passes this threshold, set here to 1
  // GiB.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

fs::path executableFolder() {
#if defined(_WIN32)
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A buffer that is too small gives a cut path and a length equal to the buffer's size, so only
    // a smaller length proves the path whole. Otherwise the buffer doubles, 260 to 520 to 1040,
    // and the call is repeated.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return fs::path(path).parent_path();
#else
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
#endif
}

std::string findProgramOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
#if defined(_WIN32)
  const char separator = ';';
  const std::string name = program + ".exe";
#else
  const char separator = ':';
  const std::string& name = program;
#endif
  std::string folders = path;
  std::size_t start = 0;
  // For "/usr/bin:/bin" (13 characters) the entries start at 0 and 9; after the last one start
  // becomes 14, past the size, and the loop ends.
  while (start <= folders.size()) {
    std::size_t end = folders.find(separator, start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;  // an empty entry would mean the working directory: not used
    const fs::path candidate = fs::path(folder) / name;
    std::error_code error;
    // The overload taking an error code makes a missing or unreadable folder a plain false instead
    // of an exception, so the search moves on to the next entry.
    if (!fs::is_regular_file(candidate, error)) continue;
#if !defined(_WIN32)
    // A file without execute permission does not end the search; a later folder may hold one that
    // can run.
    if (::access(candidate.c_str(), X_OK) != 0) continue;
#endif
    return candidate.string();
  }
  return {};
}

bool endsInFolderSeparator(const std::string& name) {
  // back() on an empty string is undefined, so this test has to come first.
  if (name.empty()) return false;
#if defined(_WIN32)
  return name.back() == '/' || name.back() == '\\';
#else
  return name.back() == '/';
#endif
}

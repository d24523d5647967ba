// Fixture files, scratch folders and child programs for the tests, in the same form on Linux
// and on Windows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

// The empty input every "wait for a key" reads past at once.
#if defined(_WIN32)
constexpr const char* nullDevice = "NUL";
#else
constexpr const char* nullDevice = "/dev/null";
#endif

// Writes `content` byte for byte to `name` in the temporary folder and returns its path.
inline std::string writeTemporary(const std::string& name, const std::string& content) {
  const std::string path = testing::TempDir() + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return path;
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
  return path;
}

// A new, empty folder in the temporary folder whose name starts with `prefix`.
inline std::filesystem::path makeScratchFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path();
  for (unsigned attempt = 0;; ++attempt) {
    const std::string number = std::to_string(std::random_device{}() ^ attempt);
    const fs::path folder = base / (prefix + "." + number);
    std::error_code error;
    if (fs::create_directory(folder, error)) return folder;  // false when it exists already
    if (error) throw fs::filesystem_error("cannot make a scratch folder", folder, error);
  }
}

// A file opened for update that is gone once closed. Windows' tmpfile makes its file in the
// root of the current drive, where a user may not write; the temporary folder is used there.
inline std::FILE* openScratchFile() {
#if defined(_WIN32)
  static const std::filesystem::path folder = makeScratchFolder("scratch");
  static unsigned count = 0;
  const std::filesystem::path path = folder / std::to_string(count++);
  // "D": deleted when closed (the folder stays, empty, in the temporary folder).
  return std::fopen(path.string().c_str(), "w+bD");
#else
  return std::tmpfile();
#endif
}

// The words of `line`, split at single spaces (arguments written as one line).
inline std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t space = std::min(line.find(' ', start), line.size());
    if (space > start) words.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  return words;
}

// Runs `program` with `arguments` from the folder `directory`, standard input empty; returns
// its exit status, or -1 when it did not end normally. Its output is kept in a scratch file
// only to be searched: a GL debug message of type error in it fails the test that ran it,
// whatever the status, so that no run hides one. The command
// goes through the system's shell (sh or cmd), each word quoted for it. The program's path is
// made absolute first: a relative one, or on Windows one without a drive, would otherwise be
// looked for from `directory`.
inline int runProgram(const std::filesystem::path& directory, const std::string& program,
                      const std::vector<std::string>& arguments) {
  namespace fs = std::filesystem;
  const fs::path executable = fs::absolute(program);
#if defined(_WIN32)
  const auto quote = [](const std::string& word) { return "\"" + word + "\""; };
  // cmd takes a path with backslashes only; Windows itself takes either separator.
  std::string command = quote(fs::path(executable).make_preferred().string());
#else
  const auto quote = [](const std::string& word) { return "'" + word + "'"; };
  std::string command = quote(executable.string());
#endif
  for (const std::string& argument : arguments) command += " " + quote(argument);
  // A file of each run's own: under Wine a program that has ended may hold its files open a
  // moment longer than the command that ran it, and the next run's redirection would then be
  // refused ("Sharing violation") without running anything.
  static int runs = 0;
  const std::string output =
      testing::TempDir() + "program-output-" + std::to_string(++runs) + ".txt";
  command += std::string(" <") + nullDevice + " >" + quote(output) + " 2>&1";
#if defined(_WIN32)
  // cmd /c drops the first and last quote of a line that starts with one: one pair more.
  command = "\"" + command + "\"";
#endif
  const fs::path previous = fs::current_path();
  fs::current_path(directory);
  const int status = std::system(command.c_str());
  fs::current_path(previous);
  std::string printed;
  if (std::FILE* file = std::fopen(output.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) printed.append(buffer, n);
    std::fclose(file);
  }
  std::remove(output.c_str());  // if it is still held, the next run does not need it
  if (printed.find("Type: Error") != std::string::npos) {
    ADD_FAILURE() << program << " printed a GL debug message of type error:\n" << printed;
  }
#if defined(_WIN32)
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Checking a run's files before it draws.
#include "output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

// Makes a path absolute and tests by opening whether a path can be written; an empty result means
// failure from the first function but success from the second.
std::string pathFromStart(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string() : absolute.string();
}

std::string cannotWrite(const std::string& path) {
  std::error_code error;
  // Asked before the open, since append mode creates a missing file.
  const bool existed = std::filesystem::exists(path, error);
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  if (!existed) std::remove(path.c_str());
  return {};
}

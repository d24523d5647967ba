// Telling why a file cannot be read, and collecting load failures.
#include "load_failures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string fileProblem(const char* path) {
  // A folder opens for reading on some systems, and then reads as nothing or as an error.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return "is not a regular file";
  }
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return {};
}

namespace {
unsigned long long reportedGlErrors = 0;
}  // namespace

unsigned long long glErrorsReported() { return reportedGlErrors; }

void countReportedGlError() { ++reportedGlErrors; }

void addLoadFailure(LoadFailures* failures, const std::string& path, const std::string& reason) {
  if (failures != nullptr) failures->push_back(path + ": " + reason);
}

GlErrorWatch watchGlErrors(const LoadFailures* failures) {
  return {reportedGlErrors, failures != nullptr ? failures->size() : 0};
}

bool glErrorWhileLoading(const GlErrorWatch& watch, LoadFailures* failures,
                         const std::string& path) {
  if (reportedGlErrors == watch.errorsBefore) return false;
  if (failures != nullptr && failures->size() == watch.failuresBefore) {
    addLoadFailure(failures, path, "the OpenGL driver reported an error while loading it");
  }
  return true;
}

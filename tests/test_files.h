// Writing small fixture files into the test's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

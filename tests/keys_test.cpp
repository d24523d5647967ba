// Screenshot names: F12 never writes over a picture already in the folder.
#include "keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Asks for a name, creates a file under it and asks again with the same stamp, so each expected
// suffix depends on the files written before it.
TEST(Controls, ScreenshotNamesTakeTheNextFreeNumber) {
  const fs::path folder = makeScratchFolder("keys_test");
  const std::string stamp = "20261216-141500";
  const auto named = [&](const char* file) { return (folder / file).string(); };
  EXPECT_EQ(freeScreenshotName(folder.string(), stamp), named("room_demo-20261216-141500.png"));
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // next call.
  std::ofstream(named("room_demo-20261216-141500.png")) << "taken";
  EXPECT_EQ(freeScreenshotName(folder.string(), stamp), named("room_demo-20261216-141500-2.png"));
  std::ofstream(named("room_demo-20261216-141500-2.png")) << "taken";
  EXPECT_EQ(freeScreenshotName(folder.string(), stamp), named("room_demo-20261216-141500-3.png"));
  // Numbering is per stamp: two files exist for 141500, yet 141501 starts without a suffix.
  EXPECT_EQ(freeScreenshotName(folder.string(), "20261216-141501"),
            named("room_demo-20261216-141501.png"));
  fs::remove_all(folder);
}

}  // namespace

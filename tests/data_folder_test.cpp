// Finding the folder with shader/, objects/ and texture/ among the places the demo looks.
#include "data_folder.h"
#include "system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch folder holding the named subfolders ("shader" etc.); a name ending in '~' makes
// a plain file of that name instead, which does not count.
fs::path makeFolder(const std::string& name, const std::vector<std::string>& entries) {
  const fs::path folder = fs::temp_directory_path() / ("data_folder_test_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (std::string entry : entries) {
    if (entry.back() == '~') {
      entry.pop_back();
      std::ofstream(folder / entry) << "not a folder";
    } else {
      fs::create_directory(folder / entry);
    }
  }
  return folder;
}

TEST(DataFolder, TheFirstPlaceWithAllThreeFoldersIsChosen) {
  const fs::path full = makeFolder("full", {"shader", "objects", "texture"});
  const fs::path sourceTree = makeFolder("source", {"shader", "tools"});
  const fs::path empty = makeFolder("empty", {});
  const fs::path files = makeFolder("files", {"shader", "objects~", "texture"});
  struct Case {
    std::vector<fs::path> candidates;
    bool found;
    std::string said;  // the chosen folder, or a part of the one-line error
  };
  const Case cases[] = {
      {{full}, true, full.string()},
      {{sourceTree, full}, true, full.string()},
      {{full, sourceTree}, true, full.string()},
      {{sourceTree, empty}, false,
       sourceTree.string() + " has no objects/ and texture/; " + empty.string() +
           " has no shader/, objects/ and texture/"},
      {{files}, false, files.string() + " has no objects/)"},
      {{fs::path("/no/such/folder")}, false, "/no/such/folder has no shader/, objects/"},
      {{}, false, "nowhere to look"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    fs::path chosen;
    std::string error;
    EXPECT_EQ(findDataFolder(c.candidates, chosen, error), c.found);
    if (c.found) {
      EXPECT_EQ(chosen.string(), c.said);
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.said), std::string::npos) << error;
      EXPECT_NE(error.find("--data DIR"), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
  for (const fs::path& folder : {full, sourceTree, empty, files}) fs::remove_all(folder);
}

TEST(DataFolder, AGivenFolderIsTheOnlyPlaceLookedAt) {
  EXPECT_EQ(dataFolderCandidates("some/where"), std::vector<fs::path>{"some/where"});
}

TEST(DataFolder, LooksInTheWorkingDirectoryThenBesideTheProgramThenInstalledShare) {
  // This test runs in the build folder; its program lives in another (tests/).
  const fs::path executable = executableFolder();
  ASSERT_FALSE(executable.empty());
  std::vector<fs::path> expected{fs::current_path()};
  if (!fs::equivalent(executable, fs::current_path())) expected.push_back(executable);
#if defined(_WIN32)
  // An install on Windows puts the data beside the program: no third place.
  EXPECT_EQ(installedDataFromExecutable(), fs::path());
#else
  EXPECT_EQ(installedDataFromExecutable(), fs::path("../share/room-demo"));
  // Named without "..": the failure line shows the folder a user would look in.
  expected.push_back(executable.parent_path() / "share" / "room-demo");
#endif
  EXPECT_EQ(dataFolderCandidates(""), expected);

  // Started in its own folder, the program's folder is looked at once.
  const fs::path before = fs::current_path();
  fs::current_path(executable);
  const std::vector<fs::path> fromOwnFolder = dataFolderCandidates("");
  fs::current_path(before);
  ASSERT_FALSE(fromOwnFolder.empty());
  EXPECT_EQ(fromOwnFolder.size(), expected.size() - 1);
  EXPECT_TRUE(fs::equivalent(fromOwnFolder.front(), executable));
}

TEST(DataFolder, EnteringTheFoundFolderMakesItTheWorkingDirectory) {
  const fs::path before = fs::current_path();
  const fs::path full = makeFolder("enter", {"shader", "objects", "texture"});
  std::string error;
  ASSERT_TRUE(enterDataFolder(full.string(), error)) << error;
  EXPECT_TRUE(fs::equivalent(fs::current_path(), full));
  EXPECT_FALSE(enterDataFolder((full / "shader").string(), error));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), full));  // a failed choice moves nothing
  fs::current_path(before);
  fs::remove_all(full);
}

}  // namespace

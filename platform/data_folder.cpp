// Finding the folder with the demo's shaders, models and textures.
#include "data_folder.h"

#include <system_error>

#include "build_info.h"
#include "system.h"


namespace fs = std::filesystem;

namespace {

// The data folders `folder` lacks, as "shader/ and texture/"; empty when it has them all.
std::string missingFolders(const fs::path& folder) {
  std::vector<std::string> missing;
  for (const char* name : dataFolderNames) {
    std::error_code error;
    if (!fs::is_directory(folder / name, error)) missing.push_back(std::string(name) + "/");
  }
  std::string text;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
    text += missing[i];
  }
  return text;
}

}  // namespace

fs::path installedDataFromExecutable() { return fs::path(demoInstalledDataFromExecutable); }

std::vector<fs::path> dataFolderCandidates(const std::string& given) {
  if (!given.empty()) return {fs::path(given)};
  std::vector<fs::path> candidates;
  // A folder reached twice (the demo started in its own folder) is looked at once, so the
  // failure line names each place once.
  const auto add = [&candidates](const fs::path& folder) {
    for (const fs::path& earlier : candidates) {
      std::error_code error;
      if (earlier == folder || fs::equivalent(earlier, folder, error)) return;
    }
    candidates.push_back(folder);
  };
  std::error_code error;
  const fs::path working = fs::current_path(error);
  if (!error) add(working);
  const fs::path executable = executableFolder();
  if (!executable.empty()) {
    add(executable);
    // Named without "..", as /usr/share/room-demo, in the failure line.
    if (!installedDataFromExecutable().empty()) {
      add((executable / installedDataFromExecutable()).lexically_normal());
    }
  }
  return candidates;
}

bool findDataFolder(const std::vector<fs::path>& candidates, fs::path& found,
                    std::string& error) {
  std::string looked;
  for (const fs::path& candidate : candidates) {
    const std::string missing = missingFolders(candidate);
    if (missing.empty()) {
      found = candidate;
      return true;
    }
    looked += (looked.empty() ? "" : "; ") + candidate.string() + " has no " + missing;
  }
  error = "found no folder with shader/, objects/ and texture/ (" +
          (looked.empty() ? std::string("nowhere to look") : looked) +
          "): start the demo where the build put them, or name their folder with --data DIR";
  return false;
}

bool enterDataFolder(const std::string& given, std::string& error) {
  fs::path folder;
  if (!findDataFolder(dataFolderCandidates(given), folder, error)) return false;
  std::error_code failure;
  const fs::path working = fs::current_path(failure);
  if (!failure && fs::equivalent(folder, working, failure)) return true;
  fs::current_path(folder, failure);
  if (failure) {
    error = "cannot enter the data folder " + folder.string() + ": " + failure.message();
    return false;
  }
  return true;
}

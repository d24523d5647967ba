// Where the demo's run-time data lives: the folder that holds shader/, objects/ and texture/.
// The files are read by paths relative to it, so the chosen folder becomes the working
// directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folders the demo reads its data from.
inline const char* const dataFolderNames[] = {"shader", "objects", "texture"};

// The places to look for the data, in order: `given` alone when not empty (the user named
// it); otherwise the working directory, the folder of the running executable (a build
// folder, or a Windows install), then the installed data folder relative to the executable
// (../share/room-demo beside bin/). A place equal to an earlier one is left out.
std::vector<std::filesystem::path> dataFolderCandidates(const std::string& given);

// The first candidate that holds all three data folders, in `found`; true then. Otherwise
// false and one line in `error` naming each place looked at and what it lacks.
bool findDataFolder(const std::vector<std::filesystem::path>& candidates,
                    std::filesystem::path& found, std::string& error);

// Finds the data as findDataFolder does over dataFolderCandidates(given) and makes it the
// working directory (unless it already is). False, with the reason in `error`, when no
// candidate holds the data or the directory cannot be changed.
bool enterDataFolder(const std::string& given, std::string& error);

// Where an install puts the data, relative to the executable's folder ("../share/room-demo"
// on Linux; empty where the data sits beside the executable, as on Windows).
std::filesystem::path installedDataFromExecutable();

// The files a run writes, checked before it draws: named from where the demo was started.
#pragma once

#include <string>

// The path as named from the working directory the demo was started in: the data folder
// may become the working directory before the file is written. Empty when it cannot be made.
std::string pathFromStart(const std::string& path);

// Whether a file can be written at `path`, found out without changing it: an existing file
// is opened to append nothing; a new one is made and removed again. An empty string, or why not.
std::string cannotWrite(const std::string& path);

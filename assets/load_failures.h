// What went wrong while loading the demo's files: one entry per failing file, naming the file
// and the reason, for start-up to report before it gives up.
#pragma once

#include <string>
#include <vector>

using LoadFailures = std::vector<std::string>;

// Why `path` cannot be read as a file: empty when it is a regular file that opens for
// reading; "is not a regular file" for a folder or a device; otherwise the system's own
// error text ("No such file or directory", "Permission denied").
std::string fileProblem(const char* path);

// How many OpenGL debug messages of type error the driver has reported in this process so
// far, as counted by the demo's debug reporter; stays 0 where none is installed. A loader
// that asks the driver for no status learns from it that what it built failed, before a
// further call on the failed object raises another error.
unsigned long long glErrorsReported();

// Counts one such message; called by the debug reporter.
void countReportedGlError();

// Adds "PATH: REASON" to `failures`, when there is a list to add to.
void addLoadFailure(LoadFailures* failures, const std::string& path, const std::string& reason);

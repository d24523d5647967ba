// What went wrong while loading the demo's files: one entry per failing file, naming the file
// and the reason, for start-up to report before it gives up.
#pragma once

#include <cstddef>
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

// Where one file's load began: the driver's error count and the length of the failure list.
struct GlErrorWatch {
  unsigned long long errorsBefore = 0;
  std::size_t failuresBefore = 0;
};

// Starts watching one file's load for OpenGL errors.
GlErrorWatch watchGlErrors(const LoadFailures* failures);

// True when the driver reported an OpenGL error since `watch` began: what the load made may
// be half made. Unless the load has named a failure of its own since, adds "PATH: the OpenGL
// driver reported an error while loading it" to `failures` then.
bool glErrorWhileLoading(const GlErrorWatch& watch, LoadFailures* failures,
                         const std::string& path);

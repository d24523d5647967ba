// What the demo asks of the operating system beyond its window: its console (is a user
// typing at a terminal, can a line be redrawn), interrupts, the process's CPU clock, the
// local time, memory the C library keeps, and where programs are: the demo's own folder and
// a program on PATH. Linux (POSIX) and Windows are handled here, and only here.
#pragma once

#include <filesystem>
#include <string>

// Whether standard input is a terminal (on Windows, a console) that a user types into; a
// pipe, a file or a closed stream is not.
bool inputIsATerminal();

// Whether standard output is a terminal (on Windows, a console), where a line can be redrawn.
bool outputIsATerminal();

// From now on an interrupt (Ctrl+C) or a termination request no longer ends the process at
// once: interruptRequested reports it, so that a run with files to finish or remove can stop
// cleanly.
void stopOnInterrupt();

// Whether an interrupt or a termination request came since stopOnInterrupt.
bool interruptRequested();

// CPU time used so far by every thread of this process (the driver's threads included), in
// milliseconds: by the system's own per-process clock on Linux and on Windows.
double processCpuMilliseconds();

// The local time now as YYYYMMDD-HHMMSS, e.g. "20261217-231500".
std::string localTimestamp();

// The software GL driver allocates and frees large buffers in every frame. By default the C
// library hands freed memory at the top of its heap back to the kernel, and every frame then
// pays a page fault for each 4 KB it touches again: twelve times the page faults, and more
// than a third of the frame time, measured here. Freed memory is kept in the process (with
// glibc; elsewhere this does nothing).
void keepFreedMemory();

// The folder of the running executable; empty when the system does not tell.
std::filesystem::path executableFolder();

// The full path of `program` on PATH (an executable file; on Windows PROGRAM.exe), or an
// empty string.
std::string findProgramOnPath(const std::string& program);

// Whether `name` ends in a folder separator: "/", and on Windows "\" too.
bool endsInFolderSeparator(const std::string& name);

#pragma once
// The operating system's calls that the model needs and the standard library lacks, so that the
// model itself stays standard C++.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace zkt {

// Hands the stream's buffered bytes to the operating system and waits until they are on the
// disk, so that a rename that follows never publishes a file the disk does not hold yet.
// False when either step fails.
bool FlushToDisk(std::FILE* file);

// Writes bytes to a new file beside path, puts it on the disk and renames it over path, so that
// a failed write leaves any earlier file as it was and never a truncated one. A replaced file
// keeps its access mode; a new one gets the mode that the user's umask gives. 0 when the file is
// written, else the errno of the step that failed (nothing is left behind then).
int AtomicWriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The local calendar time of a moment; safe to call from any thread.
std::tm LocalTime(std::time_t moment);

}  // namespace zkt

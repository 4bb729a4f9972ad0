#pragma once
// The operating system's calls that the model needs and the standard library lacks, so that the
// model itself stays standard C++.

#include <cstdio>
#include <ctime>

namespace zkt {

// Hands the stream's buffered bytes to the operating system and waits until they are on the
// disk, so that a rename that follows never publishes a file the disk does not hold yet.
// False when either step fails.
bool FlushToDisk(std::FILE* file);

// The local calendar time of a moment; safe to call from any thread.
std::tm LocalTime(std::time_t moment);

}  // namespace zkt

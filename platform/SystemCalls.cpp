/*
 * POSIX versions: fflush then fsync, and localtime_r into a zeroed tm.
 */
#include "SystemCalls.h"

#include <unistd.h>

namespace zkt {

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

std::tm LocalTime(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

}  // namespace zkt

// Writes the largest log as a file, for measuring the real viewer on it (bench/viewer-memory).
// Usage: zkt_largest_log_file <file> sessions|session|one-run
//   sessions: 26 runs in 6 sessions, as a logger's download; session: the same runs in one
//   session; one-run: every sample in one run.

#include <cstdio>
#include <cstring>

#include "LargestLog.h"
#include "TempDir.h"

int main(int argc, char** argv)
{
    using namespace zkt::bench;
    if (argc == 3) {
        const char* shape = argv[2];
        const bool sessions = std::strcmp(shape, "sessions") == 0;
        const bool session = std::strcmp(shape, "session") == 0;
        const bool oneRun = std::strcmp(shape, "one-run") == 0;
        if (sessions || session || oneRun) {
            zkt::test::WriteFileBytes(argv[1], LargestLogFileBytes(sessions  ? MakeLargestLog()
                                                                   : session ? LargestSessionLog()
                                                                             : OneRunLog()));
            return 0;
        }
    }
    std::fprintf(stderr, "usage: %s <file> sessions|session|one-run\n", argv[0]);
    return 2;
}

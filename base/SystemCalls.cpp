/*
 * Wraps POSIX calls. FlushToDisk pairs fflush with fsync. AtomicWriteFile writes an mkstemp file
 * beside the target, sets its mode, syncs, closes and renames it. LocalTime uses the reentrant
 * localtime_r.
 */
#include "SystemCalls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zkt {

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

namespace {

bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried. A zero-byte write counts as failure, so the
        // loop cannot spin forever.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

mode_t ModeFor(const std::string& path)
{
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // umask can only be read by setting it; set it straight back.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int AtomicWriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (path.empty())
        return ENOENT;
    std::string temporary = path + ".XXXXXX";
    // mkstemp fills in the XXXXXX of temporary in place, and that name is later renamed or
    // unlinked. The file is created private, hence the fchmod.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return errno;
    const mode_t mode = ModeFor(path);
    // errno is cleared because WriteAll can fail without setting it; EIO is reported then.
    errno = 0;
    int error = 0;
    if (fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0)
        error = errno != 0 ? errno : EIO;
    // A close error is reported only when no earlier step failed.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

std::tm LocalTime(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

}  // namespace zkt

#include "SComm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <tuple>

namespace zkt {
namespace {

constexpr uint32_t kDefaultBaud = 57600;

// termios knows only these rates.
speed_t SpeedOf(uint32_t baudRate)
{
    static const std::pair<uint32_t, speed_t> kSpeeds[] = {
        {1200, B1200},   {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [baud, speed] : kSpeeds)
        if (baud == baudRate)
            return speed;
    return B0;
}

// Opens the device and takes it for this process alone: TIOCEXCL keeps other users out, flock
// also keeps out root, which TIOCEXCL lets through. -1 when either fails.
int OpenExclusive(const std::string& deviceName)
{
    const int fd = open(deviceName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void CloseExclusive(int fd)
{
    ioctl(fd, TIOCNXCL);  // the flag outlives this descriptor while others hold the line open
    close(fd);
}

bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

void TSCommThread::Close()
{
    if (handle_ >= 0)
        CloseExclusive(handle_);
    handle_ = -1;
}

void TSCommThread::SetOpen(bool value)
{
    if (!value)
        Close();
    else if (!IsOpen())
        OpenPort(portName_, kDefaultBaud, BufSize() > 0 ? BufSize() : 4096);
}

void TSCommThread::Open(const std::string& port, const std::string& extra, uint32_t param, int bufSize)
{
    OpenPort(port + extra, param, bufSize);
}

void TSCommThread::OpenPort(const std::string& deviceName, uint32_t baudRate, int bufSize)
{
    Close();  // an open port is closed first
    ring_.Allocate(bufSize);
    portName_ = deviceName;
    handle_ = OpenExclusive(deviceName);
    if (handle_ < 0) {
        lastError_ = "Comm setup failed";
        return;
    }
    charsPerMs_ = static_cast<int>(RoundHalfEven(baudRate / 10000.0)) + 1;
    if (const char* error = SetUpLine(baudRate)) {
        Close();
        lastError_ = error;
    }
}

const char* TSCommThread::SetUpLine(uint32_t baudRate)
{
    termios t{};
    const speed_t speed = SpeedOf(baudRate);
    if (speed == B0 || tcgetattr(handle_, &t) != 0)
        return "Comm state failed";
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With O_NONBLOCK reads return at once with what the driver holds, or EAGAIN when it holds
    // nothing; VMIN 1 keeps a read of 0 bytes for a line that has hung up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(handle_, TCSANOW, &t) != 0)
        return "Comm state failed";
    // The logger's adapter must see DTR and RTS off; a pseudo-terminal refuses, which is harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(handle_, TIOCMBIC, &lines);
    return nullptr;
}

void TSCommThread::FillBuffer()
{
    if (handle_ < 0)
        throw Exception("No communication channel opened");
    // The free space comes in at most two pieces: up to the end of the storage, then from its start.
    for (int piece = 0; piece < 2; ++piece) {
        const std::span<uint8_t> space = ring_.FreeSpan();
        if (space.empty())
            return;
        const ssize_t n = read(handle_, space.data(), space.size());
        if (n < 0 && IsWouldBlock(errno))
            return;
        // Without data a non-blocking read says EAGAIN; 0 means the line has hung up. A port
        // whose device went away is closed, so that the owner's reopen (with its pause between
        // attempts) takes over instead of failing at once on the dead handle for ever.
        if (n <= 0) {
            Close();
            throw Exception("COMM error");
        }
        ring_.Commit(static_cast<int>(n));
        if (static_cast<size_t>(n) < space.size())
            return;
    }
}

int TSCommThread::InCount()
{
    FillBuffer();
    return ring_.Count();
}

void TSCommThread::Write(const void* buffer, int count, bool /*flush*/)
{
    using Clock = std::chrono::steady_clock;
    if (handle_ < 0)
        throw Exception("No communication channel opened");
    // The line gets 1000 ms plus 1000 ms per byte to take everything.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(1000 + 1000LL * std::max(count, 0));
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        const ssize_t n = write(handle_, bytes, static_cast<size_t>(count));
        if (n > 0) {
            bytes += n;
            count -= static_cast<int>(n);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (n == 0 || !IsWouldBlock(errno)) {
            Close();  // the device went away, as for a failed read
            throw Exception("Comm write error");
        }
        if (left <= 0)
            throw Exception("Comm write error");
        pollfd p{handle_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
}

void TSCommThread::WaitForBytes(int missing)
{
    // Sleep while the missing bytes surely take longer on the line; for the last few, wait for
    // the driver to report input, which returns as soon as a byte comes.
    if (charsPerMs_ < missing) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(BufSize() / 2, missing) / charsPerMs_));
    } else {
        pollfd p{handle_, POLLIN, 0};
        poll(&p, 1, 1);
    }
}

void RegisterSComm()
{
    RegisterCommClass([] { return std::make_shared<TSCommThread>(); }, "COM");
}

std::vector<std::string> ListCommPorts(const std::string& classFolder, const std::string& deviceFolder)
{
    static const std::string kPrefixes[] = {"ttyS", "ttyUSB", "ttyACM"};
    // Ports sort by kind, then by number, so that ttyS2 comes before ttyS10.
    std::vector<std::tuple<int, int, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(classFolder, error)) {
        const std::string name = entry.path().filename().string();
        for (int kind = 0; kind < 3; ++kind) {
            const std::string& prefix = kPrefixes[kind];
            const std::string number = name.substr(std::min(prefix.size(), name.size()));
            if (name.starts_with(prefix) && !number.empty() && number.size() < 6
                && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
                found.emplace_back(kind, std::stoi(number), name);
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> ports;
    for (const auto& [kind, number, name] : found) {
        const std::string path = deviceFolder + "/" + name;
        const int fd = OpenExclusive(path);
        if (fd >= 0) {
            CloseExclusive(fd);
            ports.push_back(path);
        }
    }
    return ports;
}

std::vector<std::string> GetCommPorts() { return ListCommPorts("/sys/class/tty", "/dev"); }

}  // namespace zkt

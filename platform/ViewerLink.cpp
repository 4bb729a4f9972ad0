#include "ViewerLink.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <csignal>
#include <cstring>
#include <limits>

#include "AppErrorBox.h"

namespace zkt {

static_assert(std::endian::native == std::endian::little, "the link block and the frames are little-endian");

namespace {

constexpr int kToolWord = 0;
constexpr int kViewerWord = 1;
constexpr int kHeaderBytes = 12;
constexpr int kAnswerBytes = 4;
constexpr int kConnectWaitMs = 3000;
// The viewer handles a message on its user-interface thread; loading a long recording takes a
// while on a busy machine.
constexpr int kAnswerWaitMs = 30000;

uint32_t LoadU32(const char* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void AppendU32(QByteArray& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

// The descriptor belongs to us and to no one else: a block another user made could be read or
// filled with an endpoint of theirs.
bool OwnedByUs(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The process at the other end of a connected socket runs as this user.
bool PeerIsUs(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
           && peer.uid == geteuid();
}

// Waits until the socket holds count bytes or the deadline passes.
bool WaitForBytes(QLocalSocket& socket, qint64 count, const QDeadlineTimer& deadline)
{
    while (socket.bytesAvailable() < count) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return true;
}

bool SendFrame(uint32_t window, uint32_t message, uint32_t dwData, std::span<const uint8_t> bytes)
{
    if (window == 0 || bytes.size() > UINT32_MAX)
        return false;
    QLocalSocket socket;
    socket.connectToServer(EndpointName(window));
    if (!socket.waitForConnected(kConnectWaitMs) || !PeerIsUs(socket))
        return false;
    QByteArray frame;
    frame.reserve(static_cast<qsizetype>(kHeaderBytes + bytes.size()));
    AppendU32(frame, message);
    AppendU32(frame, dwData);
    AppendU32(frame, static_cast<uint32_t>(bytes.size()));
    frame.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    socket.write(frame);
    const QDeadlineTimer deadline(kAnswerWaitMs);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    if (!WaitForBytes(socket, kAnswerBytes, deadline))
        return false;
    socket.disconnectFromServer();
    return true;
}

}  // namespace

// ---- the link block ----

std::string TViewerLinkBlock::DefaultName() { return "/ZK ZV Comm channel." + std::to_string(geteuid()); }

TViewerLinkBlock::TViewerLinkBlock(std::string name, uint32_t* words, bool owner)
    : name_(std::move(name)), words_(words), owner_(owner)
{
}

std::unique_ptr<TViewerLinkBlock> TViewerLinkBlock::Map(const std::string& name, bool create)
{
    const int fd = shm_open(name.c_str(), O_RDWR | (create ? O_CREAT : 0), S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    // A block left behind by a tool that did not end keeps its size; a new one gets it here.
    const bool usable = OwnedByUs(fd) && (!create || ftruncate(fd, kSize) == 0);
    struct stat info {};
    void* view = usable && fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(kSize)
                     ? mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    close(fd);  // the mapping keeps the block
    if (view == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<TViewerLinkBlock>(new TViewerLinkBlock(name, static_cast<uint32_t*>(view), create));
}

std::unique_ptr<TViewerLinkBlock> TViewerLinkBlock::Create(const std::string& name)
{
    std::unique_ptr<TViewerLinkBlock> block = Map(name, true);
    if (block) {
        block->SetToolWindow(0);
        block->SetViewerWindow(0);
        std::memset(block->words_ + 2, 0, kSize - 8);
    }
    return block;
}

std::unique_ptr<TViewerLinkBlock> TViewerLinkBlock::Open(const std::string& name) { return Map(name, false); }

TViewerLinkBlock::~TViewerLinkBlock()
{
    munmap(words_, kSize);
    if (owner_)
        shm_unlink(name_.c_str());
}

uint32_t TViewerLinkBlock::ToolWindow() const { return std::atomic_ref<uint32_t>(words_[kToolWord]).load(); }

void TViewerLinkBlock::SetToolWindow(uint32_t id) { std::atomic_ref<uint32_t>(words_[kToolWord]).store(id); }

uint32_t TViewerLinkBlock::ViewerWindow() const { return std::atomic_ref<uint32_t>(words_[kViewerWord]).load(); }

void TViewerLinkBlock::SetViewerWindow(uint32_t id) { std::atomic_ref<uint32_t>(words_[kViewerWord]).store(id); }

// ---- endpoints ----

uint32_t OwnEndpointId() { return static_cast<uint32_t>(getpid()); }

bool EndpointAlive(uint32_t id)
{
    // 0 is no endpoint, and an id beyond the positive process ids would name a process group
    // (all processes for -1).
    if (id == 0 || id > static_cast<uint32_t>(std::numeric_limits<pid_t>::max()))
        return false;
    // Signal 0 only asks; a process of another user (EPERM) is none of ours.
    return kill(static_cast<pid_t>(id), 0) == 0;
}

QString EndpointName(uint32_t id) { return QStringLiteral("zktview-%1").arg(id); }

TViewerEndpoint::TViewerEndpoint(TCopyDataHandler onCopyData, TShowHandler onShow, uint32_t id)
    : id_(id), onCopyData_(std::move(onCopyData)), onShow_(std::move(onShow)), server_(std::make_unique<QLocalServer>())
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by an ended process of the same id would stop the listen.
    QLocalServer::removeServer(EndpointName(id_));
    if (server_->listen(EndpointName(id_)))
        QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { Accept(); });
}

TViewerEndpoint::~TViewerEndpoint() = default;

bool TViewerEndpoint::IsListening() const { return server_->isListening(); }

// One sender's connection. Its frames are handled in order and each is answered; the socket is
// freed only once it has closed and no handler of it runs any more.
class TViewerEndpoint::TConnection : public QObject {
public:
    TConnection(TViewerEndpoint& endpoint, QLocalSocket* socket)
        : QObject(endpoint.server_.get()), endpoint_(endpoint), socket_(socket)
    {
        socket_->setParent(this);
        connect(socket_, &QLocalSocket::readyRead, this, [this] { ReadFrames(); });
        connect(socket_, &QLocalSocket::disconnected, this, [this] { Closed(); });
    }

private:
    void ReadFrames()
    {
        // A handler that runs events may bring this socket's data in again: the reading under way
        // takes it.
        if (reading_)
            return;
        reading_ = true;
        // Bytes that came in while a handler ran raise no readyRead of their own.
        do
            buffer_.append(socket_->readAll());
        while (HandleWholeFrames() && socket_->bytesAvailable() > 0);
        reading_ = false;
        if (closed_)
            deleteLater();
    }

    // Handles every whole frame in the buffer; false when a frame above the cap ended the
    // connection.
    bool HandleWholeFrames()
    {
        while (buffer_.size() >= kHeaderBytes) {
            const uint32_t message = LoadU32(buffer_.constData());
            const uint32_t dwData = LoadU32(buffer_.constData() + 4);
            const uint32_t count = LoadU32(buffer_.constData() + 8);
            if (count > kMaxFrameBytes) {
                socket_->abort();
                return false;
            }
            if (buffer_.size() < kHeaderBytes + static_cast<qsizetype>(count))
                return true;
            const QByteArray frame = buffer_.mid(kHeaderBytes, count);
            buffer_.remove(0, kHeaderBytes + count);
            Answer(endpoint_.HandleFrame(message, dwData, frame));
        }
        return true;
    }

    void Answer(uint32_t result)
    {
        // A sender that gave up waiting has gone: nobody to answer.
        if (socket_->state() != QLocalSocket::ConnectedState)
            return;
        QByteArray answer;
        AppendU32(answer, result);
        socket_->write(answer);
        socket_->flush();
    }

    void Closed()
    {
        closed_ = true;
        if (!reading_)
            deleteLater();
    }

    TViewerEndpoint& endpoint_;
    QLocalSocket* socket_;
    QByteArray buffer_;     // bytes of frames not whole yet
    bool reading_ = false;  // a handler of this connection runs
    bool closed_ = false;   // the sender has gone
};

void TViewerEndpoint::Accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection())
        new TConnection(*this, socket);
}

uint32_t TViewerEndpoint::HandleFrame(uint32_t message, uint32_t dwData, const QByteArray& frame)
{
    uint32_t result = 0;
    GuardedLater([&] {
        if (message == kCopyDataMessage)
            result = onCopyData_(
                dwData, {reinterpret_cast<const uint8_t*>(frame.constData()), static_cast<size_t>(frame.size())});
        else if (message == kShowWindowMessage)
            onShow_();
    });
    return result;
}

// ---- senders ----

bool SendCopyData(uint32_t window, uint32_t dwData, std::span<const uint8_t> bytes)
{
    return SendFrame(window, kCopyDataMessage, dwData, bytes);
}

bool ShowViewerWindow(uint32_t window)
{
    return SendFrame(window, kShowWindowMessage, 5, {});  // 5: show the window as it is
}

}  // namespace zkt

// Both ends of the viewer link through the real shared memory and local sockets. The test's
// thread plays the viewer's user-interface thread; the tool's sends run on a thread of their own,
// as they block until the viewer has answered.

#include "ViewerLink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Diagnostics.h"
#include "EndedProcess.h"
#include "LinkFrames.h"

namespace zkt {
namespace {

// The bytes a message carried, as the viewer received them.
struct TReceived {
    uint32_t DwData;
    std::string Bytes;
};

// Runs send on a thread of its own while this thread serves the endpoint; its result.
template <typename F>
auto WhileServing(F send)
{
    std::atomic<bool> done = false;
    decltype(send()) result{};
    std::thread sender([&] {
        result = send();
        done = true;
    });
    const QDeadlineTimer deadline(60000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    return result;
}

std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A block name of the test's own, so that tests run side by side.
std::string TestBlockName()
{
    return "/zkt-test-" + std::to_string(getpid()) + "-"
           + testing::UnitTest::GetInstance()->current_test_info()->name();
}

std::string ShmFileBytes(const std::string& name)
{
    std::ifstream file("/dev/shm" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class ViewerLink : public testing::Test {
protected:
    TViewerEndpoint endpoint{[this](uint32_t dwData, std::span<const uint8_t> bytes) {
                                 received.push_back({dwData, std::string(bytes.begin(), bytes.end())});
                                 return 1u;
                             },
                             [this] { ++shows; }};
    std::vector<TReceived> received;
    int shows = 0;
};

TEST_F(ViewerLink, HandOverReachesTheViewerInOrderWithExactPayloads)
{
    ASSERT_TRUE(endpoint.IsListening());
    std::unique_ptr<TViewerLinkBlock> tool = TViewerLinkBlock::Create(TestBlockName());
    ASSERT_NE(tool, nullptr);
    std::unique_ptr<TViewerLinkBlock> viewer = TViewerLinkBlock::Open(TestBlockName());
    ASSERT_NE(viewer, nullptr);
    viewer->SetViewerWindow(endpoint.Id());
    const uint32_t window = tool->ViewerWindow();
    EXPECT_EQ(window, OwnEndpointId());

    const std::string stream = std::string("ZKT2cr0\x01\x02\0\x03", 11);
    // An hour and more of recording: the frame arrives in many pieces.
    std::string samples(20000 * 22, '\0');
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<char>(i * 7 + 1);
    EXPECT_TRUE(WhileServing([&] {
        return SendCopyData(window, 27190, Bytes(stream)) && ShowViewerWindow(window)
               && SendCopyData(window, 31316, Bytes(samples)) && SendCopyData(window, 31316, {});
    }));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].DwData, 27190u);
    EXPECT_EQ(received[0].Bytes, stream);
    EXPECT_EQ(received[1].DwData, 31316u);
    EXPECT_EQ(received[1].Bytes, samples);
    // An empty recording still sends its sample block.
    EXPECT_EQ(received[2].DwData, 31316u);
    EXPECT_EQ(received[2].Bytes, "");
    EXPECT_EQ(shows, 1);
}

TEST_F(ViewerLink, BlockHasItsLayoutIsTheUsersAloneAndEndsWithTheTool)
{
    const std::string name = TestBlockName();
    EXPECT_EQ(TViewerLinkBlock::Open(name), nullptr);  // the viewer cannot make one

    std::unique_ptr<TViewerLinkBlock> tool = TViewerLinkBlock::Create(name);
    ASSERT_NE(tool, nullptr);
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 16);
    EXPECT_EQ(ShmFileBytes(name), std::string(16, '\0'));

    tool->SetToolWindow(0x11223344);
    std::unique_ptr<TViewerLinkBlock> viewer = TViewerLinkBlock::Open(name);
    ASSERT_NE(viewer, nullptr);
    viewer->SetViewerWindow(0x55667788);
    EXPECT_EQ(ShmFileBytes(name), std::string("\x44\x33\x22\x11\x88\x77\x66\x55", 8) + std::string(8, '\0'));
    EXPECT_EQ(viewer->ToolWindow(), 0x11223344u);
    EXPECT_EQ(tool->ViewerWindow(), 0x55667788u);

    // A tool that starts again zeroes what the last one left.
    tool.reset();
    EXPECT_EQ(TViewerLinkBlock::Open(name), nullptr);
    EXPECT_EQ(viewer->ViewerWindow(), 0x55667788u);  // the viewer's view lives on
    tool = TViewerLinkBlock::Create(name);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->ViewerWindow(), 0u);
}

// A block that others may read or write could point the tool at a stranger's endpoint.
TEST_F(ViewerLink, BlockThatOthersMayWriteIsNotUsed)
{
    const std::string name = TestBlockName();
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    ASSERT_EQ(ftruncate(fd, 16), 0);
    close(fd);
    EXPECT_EQ(TViewerLinkBlock::Open(name), nullptr);
    EXPECT_EQ(TViewerLinkBlock::Create(name), nullptr);
    shm_unlink(name.c_str());
}

TEST_F(ViewerLink, StaleOrMissingEndpointIsNoViewer)
{
    // An id of a viewer that has ended, whose socket file is gone or lies there unserved.
    uint32_t ended;
    {
        TViewerEndpoint gone([](uint32_t, std::span<const uint8_t>) { return 0u; }, [] {}, OwnEndpointId() + 1000000);
        ASSERT_TRUE(gone.IsListening());
        ended = gone.Id();
    }
    const uint32_t unserved = OwnEndpointId() + 2000000;
    const std::string path = (QDir::tempPath() + "/" + EndpointName(unserved)).toStdString();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);

    for (uint32_t window : {0u, ended, unserved, 0xFFFFFFF0u}) {
        SCOPED_TRACE(window);
        EXPECT_FALSE(WhileServing([&] { return SendCopyData(window, 27190, Bytes("ZKT2cr0")); }));
        EXPECT_FALSE(WhileServing([&] { return ShowViewerWindow(window); }));
    }
    unlink(path.c_str());
    EXPECT_TRUE(received.empty());
}

// An id is alive while its process runs; 0 and ids beyond the process ids (which kill() would
// take for process groups, -1 for every process) never are.
TEST(EndpointAlive, OnlyARunningProcessIsAlive)
{
    const std::pair<uint32_t, bool> cases[] = {{OwnEndpointId(), true},
                                               {0u, false},
                                               {test::EndedProcessId(), false},
                                               {0xFFFFFFFFu, false},
                                               {0x80000000u, false}};
    for (const auto& [id, alive] : cases)
        EXPECT_EQ(EndpointAlive(id), alive) << id;
}

using test::Frame;
using test::SendRaw;
using test::TRawResult;

TEST_F(ViewerLink, OversizedFrameIsRefusedAndTheConnectionClosed)
{
    // The header alone announces too much: nothing is buffered, nothing handled.
    const TRawResult refused =
        WhileServing([&] { return SendRaw(endpoint.Id(), Frame(kCopyDataMessage, 31316, kMaxFrameBytes + 1, "abc")); });
    EXPECT_TRUE(refused.Closed);
    EXPECT_EQ(refused.Answer, "");
    EXPECT_TRUE(received.empty());

    // The endpoint serves the next sender.
    EXPECT_TRUE(WhileServing([&] { return SendCopyData(endpoint.Id(), 31316, Bytes("x")); }));
    ASSERT_EQ(received.size(), 1u);
}

TEST_F(ViewerLink, UnknownFramesAreAnsweredButNotHandled)
{
    const TRawResult ignored = WhileServing([&] { return SendRaw(endpoint.Id(), Frame(0x0F, 7, 3, "abc")); });
    EXPECT_EQ(ignored.Answer, std::string(4, '\0'));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(shows, 0);
}

// Two whole frames that arrive together are each handled, in order, and each answered.
TEST_F(ViewerLink, TwoFramesInOneReadAreEachHandledAndAnswered)
{
    const std::string one = std::string("ZKT2cr0\0", 8);
    const std::string two(44, '\x5A');
    const TRawResult result = WhileServing([&] {
        return SendRaw(endpoint.Id(), Frame(kCopyDataMessage, 27190, 8, one) + Frame(kCopyDataMessage, 31316, 44, two),
                       8);
    });
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].DwData, 27190u);
    EXPECT_EQ(received[0].Bytes, one);
    EXPECT_EQ(received[1].DwData, 31316u);
    EXPECT_EQ(received[1].Bytes, two);
    EXPECT_EQ(result.Answer, std::string("\x01\0\0\0\x01\0\0\0", 8));
}

// The viewer's handler fails (a definition that does not load): the tool gets its answer, and the
// error goes to the program's error display, once the socket's handler has returned, instead of
// through the event loop.
TEST(ViewerLinkErrors, HandlerFailureIsAnsweredThenShown)
{
    std::vector<std::string> shown;
    SetExceptionHandler([&](const std::exception& e) { shown.push_back(e.what()); });
    TViewerEndpoint endpoint(
        [](uint32_t, std::span<const uint8_t>) -> uint32_t { throw std::runtime_error("Invalid stream format"); },
        [] {});
    EXPECT_TRUE(WhileServing([&] { return SendCopyData(endpoint.Id(), 27190, Bytes("bad")); }));
    const QDeadlineTimer deadline(20000);
    while (shown.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    SetExceptionHandler(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"Invalid stream format"});
}

// Regression: a handler that ran events (as a modal box does) while its sender closed had the
// socket freed under it, and the viewer crashed once the handler returned.
TEST(ViewerLinkErrors, ASenderThatClosesWhileItsFrameIsHandledLeavesTheEndpointServing)
{
    std::atomic<bool> senderGone = false;
    std::vector<uint32_t> handled;
    TViewerEndpoint endpoint(
        [&](uint32_t dwData, std::span<const uint8_t>) -> uint32_t {
            handled.push_back(dwData);
            if (dwData == 27190) {
                // Events until the sender has gone and its close has had time to come in.
                QEventLoop loop;
                QTimer::singleShot(20000, &loop, &QEventLoop::quit);
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                    if (senderGone) {
                        poll.stop();
                        QTimer::singleShot(500, &loop, &QEventLoop::quit);
                    }
                });
                poll.start(10);
                loop.exec();
            }
            return 1u;
        },
        [] {});
    EXPECT_TRUE(WhileServing([&] {
        SendRaw(endpoint.Id(), Frame(kCopyDataMessage, 27190, 3, "bad"), 0);
        senderGone = true;
        return true;
    }));
    EXPECT_TRUE(WhileServing([&] { return SendCopyData(endpoint.Id(), 31316, Bytes("x")); }));
    EXPECT_EQ(handled, (std::vector<uint32_t>{27190, 31316}));
}

}  // namespace
}  // namespace zkt

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

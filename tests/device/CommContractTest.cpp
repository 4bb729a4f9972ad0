// The behaviour every transport owes its users, run against the USB transport over the fake
// HID device and the serial transport over a pseudo-terminal pair.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "LinkFixture.h"

namespace zkt::test {
namespace {

using namespace std::chrono_literals;

struct TLinkKind {
    const char* Name;
    std::function<std::unique_ptr<TLink>()> Make;
};

class CommContract : public ::testing::TestWithParam<TLinkKind> {
protected:
    std::unique_ptr<TLink> link_ = GetParam().Make();
    ICommChannel& channel_ = *link_->Channel();

    std::string ReadBytes(int count) { return test::ReadBytes(channel_, count); }
};

TEST_P(CommContract, ReadsTakeExactlyTheBytesAskedForInOrder)
{
    link_->Send("hello, world");
    ASSERT_TRUE(WaitForInCount(channel_, 12));
    EXPECT_EQ(ReadBytes(5), "hello");
    EXPECT_EQ(channel_.InCount(), 7);
    EXPECT_EQ(ReadBytes(7), ", world");
    EXPECT_EQ(channel_.InCount(), 0);

    // More than the ring holds, read in one call while the peer is still sending.
    const std::string big = Pattern(10000);
    std::jthread peer([&] { link_->Send(big); });
    EXPECT_EQ(ReadBytes(10000), big);
    peer.join();
}

TEST_P(CommContract, ReadStringStopsAtTheNulOrAfter1025Bytes)
{
    struct Case {
        std::string Sent;
        std::string Text;
        std::string Rest;  // what the next reads find
    };
    const Case cases[] = {
        {std::string("ABC\0DEF", 7), "ABC", "DEF"},
        {std::string("\0Z", 2), "", "Z"},
        {std::string(1025, 'x') + "YZ", std::string(1024, 'x'), "YZ"},
        {std::string(1024, 'x') + std::string("\0Q", 2), std::string(1024, 'x'), "Q"},
    };
    for (const Case& c : cases) {
        link_->Send(c.Sent);
        EXPECT_EQ(channel_.ReadString(), c.Text) << c.Sent.size();
        EXPECT_EQ(ReadBytes(static_cast<int>(c.Rest.size())), c.Rest) << c.Sent.size();
    }
}

TEST_P(CommContract, TimeOutStartsAgainWithEachByte)
{
    // Gaps of 300 ms stay within a 1500 ms time-out, which the six of them exceed together. The
    // margins on either side hold on a machine whose threads wake late under load.
    channel_.SetReadTimeout(1500);
    std::jthread slowPeer([&] {
        for (char c : std::string("abcdef")) {
            std::this_thread::sleep_for(300ms);
            link_->Send(std::string(1, c));
        }
    });
    EXPECT_EQ(ReadBytes(6), "abcdef");
    slowPeer.join();
    EXPECT_EQ(channel_.GetLastError(), "");

    // One gap of 3 s does not.
    std::jthread stallingPeer([&] {
        link_->Send("e");
        std::this_thread::sleep_for(3s);
        link_->Send("f");
    });
    try {
        ReadBytes(2);
        ADD_FAILURE() << "no time-out";
    } catch (const ETimeOutError& e) {
        EXPECT_EQ(e.what(), link_->TimeoutText());
    }
    stallingPeer.join();
    EXPECT_EQ(channel_.GetLastError(), link_->TimeoutText());
    // The late byte is still delivered: the channel goes on working.
    EXPECT_EQ(ReadBytes(1), "f");
}

TEST_P(CommContract, WrittenBytesReachThePeer)
{
    const std::string bytes = std::string("\x01\x00\xFF", 3) + Pattern(200);
    channel_.Write(bytes.data(), static_cast<int>(bytes.size()), true);
    EXPECT_EQ(link_->Received(bytes.size()), bytes);
}

TEST_P(CommContract, ClosedChannelRefusesWritesAndReadsAndOpensAgain)
{
    channel_.SetOpen(false);
    EXPECT_FALSE(channel_.IsOpen());
    EXPECT_EQ(FailureOf([&] { channel_.Write("x", 1, true); }), link_->ClosedText());
    EXPECT_EQ(FailureOf([&] { ReadBytes(1); }), link_->ClosedText());

    link_->Reopen();
    ASSERT_TRUE(channel_.IsOpen());
    link_->Send("ok");
    EXPECT_EQ(ReadBytes(2), "ok");
}

INSTANTIATE_TEST_SUITE_P(Transports, CommContract,
                         ::testing::Values(TLinkKind{"Hid", [] { return std::unique_ptr<TLink>(new THidLink); }},
                                           TLinkKind{"Serial", [] { return std::unique_ptr<TLink>(new TSerialLink); }}),
                         [](const ::testing::TestParamInfo<TLinkKind>& info) { return info.param.Name; });

}  // namespace
}  // namespace zkt::test

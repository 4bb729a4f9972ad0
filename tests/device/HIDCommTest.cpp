#include "HIDComm.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "LinkFixture.h"

namespace zkt::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kLogger = 0x04D80339;

// Payload lengths of the reports written so far.
std::vector<int> ReportLengths(const TFakeHid& hid)
{
    std::vector<int> lengths;
    for (const THidOutputReport& r : hid.Written())
        lengths.push_back(r[1]);
    return lengths;
}

class HIDComm : public ::testing::Test {
protected:
    std::shared_ptr<TFakeHid> hid_ = std::make_shared<TFakeHid>();
    THIDComm comm_{hid_};

    void Open(int bufSize = 4096)
    {
        comm_.Open("USB", "", kLogger, bufSize);
        comm_.SetReadTimeout(500);
    }

    std::string ReadBytes(int count) { return test::ReadBytes(comm_, count); }
};

TEST_F(HIDComm, BytesArePackedIntoReportsOf63)
{
    // Steps: "W<n>" writes n bytes without flush, "F<n>" with flush, "R" reads one answer byte,
    // "X<n>" sends a raw report of n bytes. The peer answers every report with one byte.
    struct Case {
        const char* Steps;
        std::vector<int> Lengths;  // payload length of each report sent
        int Pending;
    };
    // clang-format off
    const Case cases[] = {
        {"W100", {63}, 37},
        {"W100 R", {63, 37}, 0},
        {"W63", {}, 63},  // a full report waits for the next write, read or flush
        {"W63 W1", {63}, 1},
        {"W63 F0", {63}, 0},
        {"W1 W8 R", {9}, 0},  // a command and its parameters leave as one report
        {"F5", {5}, 0},
        {"F126", {63, 63}, 0},
        {"W10 X3", {10, 0}, 0},  // collected bytes go out before the raw report
        {"X70", {0}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto hid = std::make_shared<TFakeHid>();
        THIDComm comm(hid);
        comm.Open("USB", "", kLogger, 4096);
        comm.SetReadTimeout(500);
        hid->SetPeer([peer = hid.get()](const THidOutputReport&) { peer->PushBytes("!"); });

        std::string stream;
        std::string raw;
        std::istringstream steps(c.Steps);
        for (std::string step; steps >> step;) {
            const int n = step.size() > 1 ? std::stoi(step.substr(1)) : 0;
            const std::string bytes = Pattern(static_cast<size_t>(n), stream.size());
            switch (step[0]) {
            case 'W':
            case 'F':
                comm.Write(bytes.data(), n, step[0] == 'F');
                stream += bytes;
                break;
            case 'X':
                comm.WriteRawReport(bytes.data(), n);
                raw = bytes.substr(0, 63);
                break;
            case 'R': {
                char answer;
                comm.Read(&answer, 1);
                EXPECT_EQ(answer, '!') << c.Steps;
                break;
            }
            }
        }
        SCOPED_TRACE(c.Steps);
        EXPECT_EQ(ReportLengths(*hid), c.Lengths);
        EXPECT_EQ(comm.Pending(), c.Pending);
        EXPECT_EQ(hid->WrittenBytes() + stream.substr(stream.size() - static_cast<size_t>(c.Pending)), stream);
        for (const THidOutputReport& r : hid->Written()) {
            EXPECT_EQ(r[0], 0);  // report id
            if (r[1] == 0) {
                raw.resize(63, '\0');  // the rest of a raw report is cleared
                EXPECT_EQ(std::string(r.begin() + 2, r.end()), raw);
            }
        }
    }
}

TEST_F(HIDComm, InputReportsWrapAroundTheRing)
{
    Open(100);
    hid_->PushBytes(Pattern(60));
    ASSERT_TRUE(hid_->Drain());
    EXPECT_EQ(ReadBytes(60), Pattern(60));

    // 93 bytes from position 60 of 100: the first report wraps around the end.
    hid_->PushBytes(Pattern(93, 60));
    ASSERT_TRUE(hid_->Drain());
    EXPECT_EQ(comm_.InCount(), 93);
    EXPECT_EQ(ReadBytes(93), Pattern(93, 60));
}

TEST_F(HIDComm, ReportThatDoesNotFitIsDroppedWhole)
{
    Open(100);  // holds 99 bytes
    hid_->PushBytes(Pattern(37));
    ASSERT_TRUE(hid_->Drain());

    // Directly, as the read thread calls it: 63 bytes into 62 free ones.
    THidInputReport report{};
    report[0] = 63;
    EXPECT_EQ(FailureOf([&] { comm_.DeviceData(report.data(), 64); }), "HID overrun");
    EXPECT_EQ(comm_.InCount(), 37);
    report[0] = 0;
    comm_.DeviceData(report.data(), 64);
    EXPECT_EQ(comm_.InCount(), 37);
    // A short report brings no more than it holds, whatever its length byte claims.
    report = {63, 'a', 'b', 'c'};
    comm_.DeviceData(report.data(), 4);
    EXPECT_EQ(comm_.InCount(), 40);

    // On the read thread the overrun costs that report only; the thread goes on.
    hid_->PushBytes(Pattern(63, 100));
    hid_->PushBytes(Pattern(59, 200));
    ASSERT_TRUE(hid_->Drain());
    EXPECT_EQ(ReadBytes(40), Pattern(37) + "abc");
    EXPECT_EQ(ReadBytes(59), Pattern(59, 200));
}

TEST_F(HIDComm, UnplugClosesTheChannelAndReplugOpensIt)
{
    Open();
    hid_->Unplug();
    ASSERT_TRUE(hid_->Drain());
    EXPECT_FALSE(comm_.IsOpen());
    EXPECT_EQ(FailureOf([&] { comm_.Write("x", 1, true); }), "No device connected");
    EXPECT_FALSE(hid_->IsCheckedOut());
    EXPECT_EQ(FailureOf([&] { Open(); }), "No device found");
    EXPECT_FALSE(comm_.IsOpen());

    hid_->Plug();
    Open();
    EXPECT_TRUE(comm_.IsOpen());
    hid_->SetPeer(
        [&](const THidOutputReport& r) { hid_->PushBytes(std::string(r.begin() + 2, r.begin() + 2 + r[1])); });
    comm_.Write("ping", 4, false);
    EXPECT_EQ(ReadBytes(4), "ping");
}

TEST_F(HIDComm, UnplugDuringAReadEndsInTheTimeOut)
{
    Open();
    std::jthread cable([&] {
        std::this_thread::sleep_for(100ms);
        hid_->Unplug();
    });
    EXPECT_EQ(FailureOf([&] { ReadBytes(10); }), "Time out on USB");
    cable.join();
    EXPECT_EQ(FailureOf([&] { ReadBytes(1); }), "No device connected");
}

TEST_F(HIDComm, ShortWriteIsAWriteError)
{
    Open();
    hid_->SetWriteResult(64);
    EXPECT_EQ(FailureOf([&] { comm_.Write("abc", 3, true); }), "Write error");
    EXPECT_EQ(comm_.Pending(), 0);
}

TEST_F(HIDComm, PortNameIsAlwaysUsbAndOnlyADifferentNameCloses)
{
    Open();
    comm_.SetPortName("USB");
    EXPECT_TRUE(comm_.IsOpen());
    comm_.SetPortName("/dev/ttyS0");
    EXPECT_FALSE(comm_.IsOpen());
    EXPECT_EQ(comm_.GetPortName(), "USB");
}

TEST_F(HIDComm, SetOpenGivesDefaultsAndReopensTheLastIds)
{
    // Never opened: defaults, and no ids to look for (0 is not "any device").
    EXPECT_EQ(FailureOf([&] { comm_.SetOpen(true); }), "No device found");
    EXPECT_EQ(comm_.BufSize(), 1024);
    EXPECT_EQ(comm_.GetReadTimeout(), 400);
    EXPECT_EQ(comm_.GetTimeout2(), 50);

    Open(2048);
    comm_.SetOpen(false);
    EXPECT_FALSE(comm_.IsOpen());
    comm_.SetOpen(true);
    EXPECT_TRUE(comm_.IsOpen());
    EXPECT_EQ(comm_.BufSize(), 2048);
    EXPECT_EQ(comm_.GetReadTimeout(), 500);
}

TEST(HIDCommRelease, ReleasingTheLastReferenceChecksTheDeviceIn)
{
    auto hid = std::make_shared<TFakeHid>();
    ICommChannelPtr comm = std::make_shared<THIDComm>(hid);
    comm->Open("USB", "", kLogger, 4096);
    EXPECT_TRUE(hid->IsCheckedOut());
    comm.reset();
    EXPECT_FALSE(hid->IsCheckedOut());
}

TEST(HIDCommHidapi, OpenWithoutTheLoggerFindsNoDevice)
{
    THIDComm comm;
    try {
        comm.Open("USB", "", kLogger, 4096);
        GTEST_SKIP() << "a logger is plugged in";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "No device found");
    }
    EXPECT_FALSE(comm.IsOpen());
}

}  // namespace
}  // namespace zkt::test

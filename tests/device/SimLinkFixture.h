#pragma once
// A controller with its link on a real channel to a simulated logger, once per transport, and
// the helpers the link tests share. The test's thread is the user-interface thread: it runs the
// polling thread's synchronous calls whenever it pumps.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ECUClasses.h"
#include "ECUClassesLink.h"
#include "SimTransports.h"

namespace zkt::test {

using namespace std::chrono_literals;

// Runs pending calls for the polling thread until done() holds; false after the timeout.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
void PumpFor(std::chrono::milliseconds duration);

// Every notification the controller sent, in order.
struct TFlagLog : IControllerListener {
    void ControllerChanged(TController&, uint8_t flags) override { Flags.push_back(flags); }
    int Count(uint8_t flag) const;
    std::vector<uint8_t> Flags;
};

// A configuration image as the logger stores it, written out field by field from its layout
// (independently of the controller's image builder). Fields can be bent to damage it.
struct TImageFields {
    uint32_t Magic = 0x000A5DA0;
    std::array<uint8_t, 16> Guid = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                     0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::vector<float> Params = {0.5f, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0};  // the logger's 9 channels
    std::optional<uint16_t> ParamCount{};  // the count written; the number of Params when unset
    double Time = 46000.25;
    uint16_t RecordLength = 102;
    TConfigRecord Record = SampleRecord();
    std::optional<uint16_t> Length{};  // the leading length; the bytes that follow when unset

    static TConfigRecord SampleRecord();
};
std::string SimImage(const TImageFields& fields);

// The command codes as the simulated logger logs them.
std::string CommandTrace(const TSimLogger& sim);

class LinkTest : public testing::TestWithParam<std::string> {
protected:
    LinkTest();
    ~LinkTest() override;

    // Attaches the opened channel without polling: exchanges run on the test's thread.
    void OpenChannel();
    // Attaches the channel and turns polling on; true once the logger is identified.
    bool Connect();

    std::unique_ptr<TServedLogger> served;
    TSimLogger& sim;
    ICommChannelPtr channel;
    TFlagLog listener;
    TController controller;
    TControllerLink& link;
};

// Runs every test of a suite derived from LinkTest over USB and over the serial port.
#define ZKT_LINK_TEST_SUITE(suite) \
    class suite : public LinkTest {}; \
    INSTANTIATE_TEST_SUITE_P(Transports, suite, testing::Values("USB", "COM"), \
                             [](const testing::TestParamInfo<std::string>& info) { return info.param; })

}  // namespace zkt::test

#include "ECUClasses.h"

#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "UlmSensors.h"

namespace zkt {
namespace {

// Records every notification; an optional action runs inside it.
struct RecordingListener : IControllerListener {
    std::vector<uint8_t> calls;
    std::function<void()> action;
    void ControllerChanged(TController&, uint8_t flags) override
    {
        calls.push_back(flags);
        if (action)
            action();
    }
};

// Stands in for the device link: counts burns and stops, and can fail a burn.
struct FakeLink : IControllerLink {
    int* burns;
    int* stops;
    bool* failBurn;
    std::function<void()>* duringBurn;
    FakeLink(int* b, int* s, bool* f, std::function<void()>* d) : burns(b), stops(s), failBurn(f), duringBurn(d) {}
    void AutoBurn() override
    {
        ++*burns;
        if (auto during = std::exchange(*duringBurn, nullptr))  // once
            during();
        if (*failBurn)
            throw Exception("Time out on USB");
    }
    void StopPolling() override { ++*stops; }
};

struct LinkedController : ::testing::Test {
    int burns = 0;
    int stops = 0;
    bool failBurn = false;
    std::function<void()> duringBurn;
    TController controller;
    RecordingListener listener;
    void SetUp() override
    {
        controller.SetLink(std::make_unique<FakeLink>(&burns, &stops, &failBurn, &duringBurn));
        controller.AddListener(&listener);
    }
};

TEST_F(LinkedController, OutermostEndUpdateBurnsOnlyWhenEveryConditionHolds)
{
    for (int combo = 0; combo < 16; ++combo) {
        const bool changed = combo & 1, connected = combo & 2, loading = combo & 4, valid = combo & 8;
        SCOPED_TRACE(combo);
        burns = 0;
        listener.calls.clear();
        controller.Connected = connected;
        controller.Loading = loading;
        controller.ConfigValid = valid;
        controller.BeginUpdate();
        controller.BeginUpdate();
        if (changed)
            controller.Notify(cfConfiguration);
        controller.EndUpdate();
        EXPECT_EQ(burns, 0);  // an inner EndUpdate never burns
        controller.EndUpdate();
        EXPECT_EQ(burns, changed && connected && !loading && valid ? 1 : 0);
        EXPECT_EQ(listener.calls, std::vector<uint8_t>{changed ? cfConfiguration : uint8_t{0}});
        EXPECT_EQ(controller.ChangeFlags(), 0);
    }
}

TEST_F(LinkedController, FailedBurnKeepsTheFlagsAndSkipsTheNotification)
{
    controller.Connected = true;
    controller.ConfigValid = true;
    failBurn = true;
    TLogSetup setup = kDefaultLogSetup;
    EXPECT_THROW(controller.SetLogSetup(setup), Exception);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(controller.ChangeFlags(), cfConfiguration);
    failBurn = false;
    controller.BeginUpdate();
    controller.EndUpdate();  // tries again
    EXPECT_EQ(burns, 2);
    EXPECT_EQ(listener.calls, std::vector<uint8_t>{cfConfiguration});
}

// A burn waits for the polling thread and runs its live updates meanwhile; their brackets used to
// see the configuration flag still set and burn a second time.
TEST_F(LinkedController, LiveUpdateDuringTheBurnDoesNotBurnAgain)
{
    controller.Connected = true;
    controller.ConfigValid = true;
    duringBurn = [&] {
        controller.BeginUpdate();
        controller.Notify(cfLiveValues);
        controller.EndUpdate();
    };
    TLogSetup setup = kDefaultLogSetup;
    controller.SetLogSetup(setup);
    EXPECT_EQ(burns, 1);
    EXPECT_EQ(listener.calls, (std::vector<uint8_t>{cfLiveValues, cfConfiguration}));
    EXPECT_EQ(controller.ChangeFlags(), 0);
}

TEST_F(LinkedController, DestructorStopsPollingFirst)
{
    {
        TController other;
        other.SetLink(std::make_unique<FakeLink>(&burns, &stops, &failBurn, &duringBurn));
    }
    EXPECT_EQ(stops, 1);
}

TEST(ControllerBrackets, NestedBracketsNotifyOnceWithTheUnionOfFlags)
{
    TController controller;
    RecordingListener listener;
    controller.AddListener(&listener);
    controller.BeginUpdate();
    controller.BeginUpdate();
    controller.BeginUpdate();
    controller.Notify(cfLiveValues);
    controller.SetLogSetup(kDefaultLogSetup);
    controller.EndUpdate();
    controller.EndUpdate();
    EXPECT_TRUE(listener.calls.empty());
    controller.EndUpdate();
    EXPECT_EQ(listener.calls, std::vector<uint8_t>{cfLiveValues | cfConfiguration});

    // Without a change the listeners still hear of the bracket; an extra EndUpdate is harmless.
    controller.EndUpdate();
    EXPECT_EQ(controller.UpdateCount(), 0);
    EXPECT_EQ(listener.calls.back(), 0);
    EXPECT_EQ(listener.calls.size(), 2u);

    // The same set-up again changes nothing and notifies nobody.
    controller.GuidValid = true;
    controller.SetLogSetup(kDefaultLogSetup);
    EXPECT_EQ(listener.calls.size(), 2u);
    EXPECT_TRUE(controller.GuidValid);
}

TEST(ControllerBrackets, NotifyTellsAtOnceOutsideABracketAndAtItsCloseInside)
{
    TController controller;
    RecordingListener listener;
    controller.AddListener(&listener);
    controller.Notify(cfConnection);
    EXPECT_EQ(listener.calls, std::vector<uint8_t>{cfConnection});

    controller.BeginUpdate();
    controller.Notify(cfLiveValues);
    controller.Notify(cfConnection);
    EXPECT_EQ(controller.ChangeFlags(), cfLiveValues | cfConnection);
    EXPECT_EQ(listener.calls.size(), 1u);
    controller.EndUpdate();
    EXPECT_EQ(listener.calls.back(), cfLiveValues | cfConnection);
    EXPECT_EQ(controller.ChangeFlags(), 0);
}

TEST_F(LinkedController, UpdateGuardClosesTheBracketOnEveryPath)
{
    controller.Connected = true;
    controller.ConfigValid = true;

    // Normal end: the close burns and notifies.
    {
        const TControllerUpdate update(controller);
        controller.Notify(cfConfiguration);
        EXPECT_EQ(controller.UpdateCount(), 1);
    }
    EXPECT_EQ(controller.UpdateCount(), 0);
    EXPECT_EQ(burns, 1);
    EXPECT_EQ(listener.calls, std::vector<uint8_t>{cfConfiguration});

    // Normal end with a failing burn: the caller hears of it, the change stays pending.
    failBurn = true;
    EXPECT_THROW(
        {
            const TControllerUpdate update(controller);
            controller.Notify(cfConfiguration);
        },
        Exception);
    EXPECT_EQ(controller.UpdateCount(), 0);
    EXPECT_EQ(controller.ChangeFlags(), cfConfiguration);

    // An exception ends the scope and the burn fails too: the first exception goes on, the
    // bracket is closed and the change still pending.
    try {
        const TControllerUpdate update(controller);
        throw std::runtime_error("refused");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "refused");
    }
    EXPECT_EQ(controller.UpdateCount(), 0);
    EXPECT_EQ(controller.ChangeFlags(), cfConfiguration);
    EXPECT_EQ(burns, 3);

    // An exception ends the scope and the close succeeds: it notified as a normal end does.
    failBurn = false;
    EXPECT_THROW(
        {
            const TControllerUpdate update(controller);
            throw std::runtime_error("refused");
        },
        std::runtime_error);
    EXPECT_EQ(burns, 4);
    EXPECT_EQ(listener.calls.back(), cfConfiguration);
    EXPECT_EQ(controller.ChangeFlags(), 0);
}

TEST(ControllerListeners, RemovalDuringAWalkIsSafe)
{
    TController controller;
    RecordingListener first, second, third;
    controller.AddListener(&first);
    controller.AddListener(&second);
    controller.AddListener(&third);
    controller.AddListener(&third);  // twice: two entries
    // The first removes the second before the walk reaches it; the third removes the first,
    // which the walk has passed.
    first.action = [&] { controller.RemoveListener(&second); };
    third.action = [&] { controller.RemoveListener(&first); };
    controller.BeginUpdate();
    controller.EndUpdate();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 0u);
    EXPECT_EQ(third.calls.size(), 2u);

    third.action = [&] { controller.RemoveListener(&third); };  // removes one entry per call
    controller.BeginUpdate();
    controller.EndUpdate();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(third.calls.size(), 4u);
    controller.BeginUpdate();
    controller.EndUpdate();
    EXPECT_EQ(third.calls.size(), 4u);
}

TEST(ControllerListeners, ListenerExceptionLeavesTheFlagsSet)
{
    TController controller;
    RecordingListener listener;
    listener.action = [] { throw Exception("listener failed"); };
    controller.AddListener(&listener);
    controller.BeginUpdate();
    controller.Notify(cfConnection);
    EXPECT_THROW(controller.EndUpdate(), Exception);
    EXPECT_EQ(controller.ChangeFlags(), cfConnection);
    EXPECT_EQ(controller.UpdateCount(), 0);
}

TEST(ControllerConfig, SetConfigRecordCalibratesAndNotifiesOnce)
{
    TController controller;
    controller.Model = 7;
    controller.SetupDeviceModel();
    RecordingListener listener;
    controller.AddListener(&listener);
    controller.GuidValid = true;

    TConfigRecord rec{};
    rec.FrontZeroRaw = 600;
    rec.RearZeroRaw = 700;
    for (int k = 0; k < 3; ++k) {
        for (int p = 0; p < 6; ++p)
            rec.AccelCal[k][p] = 512;
        rec.AccelCal[k][0] = 600;  // normal standup
        rec.AccelCal[k][1] = 400;  // upside down
    }
    float gainSeen = -1;
    listener.action = [&] { gainSeen = controller.AccelGain[0][0]; };
    controller.SetConfigRecord(rec);
    EXPECT_EQ(listener.calls, std::vector<uint8_t>{cfConfiguration});
    EXPECT_EQ(gainSeen, 0.01f);  // the listener sees the finished calibration
    EXPECT_FALSE(controller.GuidValid);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(controller.AccelOffset[0][k], 500);
        EXPECT_EQ(controller.AccelGain[0][k], 0.01f);
        EXPECT_EQ(controller.AccelOffset[1][k], 512);
        EXPECT_EQ(controller.AccelGain[1][k], 0);
        EXPECT_EQ(controller.AccelGain[2][k], 0);
    }
    auto& front = dynamic_cast<TProportionalSensor&>(*controller.Sensors[slotFrontTravel]);
    EXPECT_EQ(front.RawZero, 600);
    EXPECT_EQ(front.RawFull, -424);
    EXPECT_EQ(front.FullScale, 0.2533f);
    auto& rear = dynamic_cast<TProportionalSensor&>(*controller.Sensors[slotRearTravel]);
    EXPECT_EQ(rear.RawFull, 700 - 1024);
    EXPECT_EQ(rear.FullScale, 0.1013f);

    // The same record again: nothing.
    controller.GuidValid = true;
    controller.SetConfigRecord(rec);
    EXPECT_EQ(listener.calls.size(), 1u);
    EXPECT_TRUE(controller.GuidValid);

    // Equal readings in every position: a zero sum of squares gives gains of 0.
    TConfigRecord flat{};
    controller.SetConfigRecord(flat);
    EXPECT_EQ(controller.AccelGain[0][0], 0);
}

TEST(ControllerConfig, SetupDeviceModelInstallsEachModel)
{
    TController controller;
    RecordingListener listener;
    controller.AddListener(&listener);
    // The battery sensor is in its slot when its range is set, and so when listeners hear of it.
    bool batteryMissing = false;
    listener.action = [&] { batteryMissing |= controller.Sensors[slotBattery] == nullptr; };
    controller.Model = 7;
    controller.SetupDeviceModel();
    EXPECT_FALSE(listener.calls.empty());
    EXPECT_FALSE(batteryMissing);
    ASSERT_EQ(controller.InputCount(), 9);
    EXPECT_EQ(controller.Inputs[6].Name, "12");
    EXPECT_EQ(controller.Inputs[8].Name, "");
    EXPECT_EQ(controller.Outputs.size(), 6u);
    EXPECT_EQ(controller.ModelFactor, 10.0f);
    const struct {
        int slot;
        const char* name;
        int32_t channel;
    } expected[] = {{0, "ADXL5", 2},         {1, "ADXL5", 3},         {2, "ADXL5", 6},
                    {3, "Potentiometer", 0}, {4, "Potentiometer", 1}, {5, "BAT", 8}};
    for (const auto& e : expected) {
        ASSERT_NE(controller.Sensors[e.slot], nullptr) << e.slot;
        EXPECT_EQ(controller.Sensors[e.slot]->Name, e.name);
        EXPECT_EQ(controller.Sensors[e.slot]->Channel, e.channel);
        EXPECT_EQ(controller.Sensors[e.slot]->Controller, &controller);
    }
    EXPECT_EQ(controller.Sensors[6], nullptr);
    EXPECT_EQ(controller.Sensors[7], nullptr);
    EXPECT_EQ(dynamic_cast<TProportionalSensor&>(*controller.Sensors[5]).FullScale, 18.4f);

    // A second run replaces the default sensors.
    controller.Inputs[0].Raw = 321;
    controller.Inputs[0].Param = 0.5f;
    for (int s = 0; s < 6; ++s)
        controller.Sensors[s]->Param = 1.0f;  // marks the sensors of the first run
    controller.SetupDeviceModel();
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(controller.Sensors[s]->Param, 0.0f) << s;
    EXPECT_EQ(controller.Inputs[0].Raw, 321);  // existing entries keep their readings
    EXPECT_EQ(controller.Inputs[0].Param, 0.5f);

    controller.Model = 6;
    controller.SetupDeviceModel();
    EXPECT_EQ(controller.InputCount(), 16);
    EXPECT_EQ(controller.Sensors[7]->Name, "MCP9700");
    EXPECT_EQ(controller.Sensors[7]->Channel, 15);
    EXPECT_EQ(controller.Sensors[5]->Channel, 14);
    EXPECT_EQ(controller.Sensors[0]->Name, "ADXL5");  // model 6 leaves slots 0 to 4 alone

    controller.Model = 9;
    controller.SetupDeviceModel();
    EXPECT_EQ(controller.InputCount(), 0);
    EXPECT_TRUE(controller.Outputs.empty());
    EXPECT_EQ(controller.ModelFactor, 0);
    EXPECT_EQ(controller.Sensors[5], nullptr);
    EXPECT_EQ(controller.Sensors[7], nullptr);
    EXPECT_NE(controller.Sensors[3], nullptr);
}

TEST(ControllerLive, LiveSampleMarksChannelsOutsideTheTable)
{
    TController c;
    c.Model = 7;  // 9 channels
    c.SetupDeviceModel();
    for (int i = 0; i < c.InputCount(); ++i)
        c.Inputs[i].Raw = static_cast<uint16_t>(100 + i);
    c.Sensors[slotAccel2]->Channel = 9;
    // A sensor made by a controller with a larger table: its channel is looked up in this one's.
    TController other;
    other.Model = 6;  // 16 channels
    other.SetupDeviceModel();
    c.SetSensor(slotRearTravel, CreateSensorByName(&other, "Potentiometer", 12, 0));

    const TLogSample sample = c.LiveSample();
    std::array<uint16_t, 6> analog;
    std::memcpy(analog.data(), sample.Analog, sizeof analog);  // packed fields: no references
    EXPECT_EQ(analog, (std::array<uint16_t, 6>{100, 0xFFFF, 102, 103, 0xFFFF, 108}));
}

TEST(ControllerConfig, ConfigGuidIsMadeOnceUntilTheConfigurationChanges)
{
    TController controller;
    const TGuid first = controller.GetConfigGuid();
    EXPECT_TRUE(controller.GuidValid);
    EXPECT_NE(first, TGuid{});
    EXPECT_EQ(first.D3 >> 12, 4);  // random GUID
    EXPECT_EQ(controller.GetConfigGuid(), first);
    TLogSetup setup = kDefaultLogSetup;
    controller.SetLogSetup(setup);
    EXPECT_NE(controller.GetConfigGuid(), first);
    TController::ClearGuid(controller.ConfigGuid);
    EXPECT_EQ(controller.ConfigGuid, TGuid{});
}

}  // namespace
}  // namespace zkt

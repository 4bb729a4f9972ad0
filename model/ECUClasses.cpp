#include "ECUClasses.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "UlmSensors.h"

namespace zkt {

namespace {

// The travel sensors' linear law: the reading falls by kTravelSpanRaw counts from the zero of the
// configuration record over the full scale, in metres of travel.
constexpr int32_t kTravelSpanRaw = 1024;
constexpr float kFrontTravelFullScale = 0.2533f;  // metres
constexpr float kRearTravelFullScale = 0.1013f;   // metres

}  // namespace

// --- TSensor ---

TSensor::TSensor(TController* controller, std::string name, float param, int32_t channel)
    : Controller(controller), Channel(channel), Param(param), Name(std::move(name))
{
}

float TSensor::GetValue() const
{
    float value;
    if (!TryGetValue(value))
        throw EUndefinedParam("Undefined channel");
    return value;
}

float TSensor::MapValue(float) const { throw Exception("Abstract Error"); }

float TSensor::Slope() const
{
    const int32_t minRaw = MinRaw();
    const int32_t maxRaw = MaxRaw();
    return static_cast<float>((double{RawToValue(maxRaw)} - RawToValue(minRaw)) / (maxRaw - minRaw));
}

void TSensor::LoadFromStream(TStream&) {}

void TSensor::SaveToStream(TStream&) const {}

void TSensor::Changed()
{
    if (Controller == nullptr)
        return;
    Controller->Notify(0);
}

// --- TController: life cycle, brackets and listeners ---

TController::TController() = default;

TController::~TController()
{
    // The polling thread must stop using the controller before anything is released.
    if (Link)
        Link->StopPolling();
    Link.reset();
}

void TController::EndUpdate()
{
    if (--FUpdateCount > 0)
        return;
    FUpdateCount = 0;
    // The flags are taken before the burn: the burn waits for the polling thread and meanwhile
    // runs its live updates, whose own brackets must not see this change and burn it again.
    // A failed burn or listener puts them back, so that the next bracket tries again.
    const uint8_t flags = std::exchange(FChangeFlags, 0);
    try {
        if ((flags & cfConfiguration) && Connected && !Loading && ConfigValid)
            AutoBurn();
        NotifyListeners(flags);
    } catch (...) {
        FChangeFlags |= flags;
        throw;
    }
}

void TController::Notify(uint8_t flags)
{
    FChangeFlags |= flags;
    if (FUpdateCount == 0)
        EndUpdate();
}

void TController::AutoBurn()
{
    if (Link)
        Link->AutoBurn();
}

void TController::AddListener(IControllerListener* listener) { Listeners.push_back(listener); }

void TController::RemoveListener(IControllerListener* listener)
{
    auto it = std::find(Listeners.begin(), Listeners.end(), listener);
    if (it != Listeners.end())
        *it = nullptr;
}

void TController::NotifyListeners(uint8_t flags)
{
    // Listeners may remove themselves or others during the walk: entries are emptied, never
    // erased, until the walk is over. Listeners added during the walk are first called next time.
    const size_t count = Listeners.size();
    bool sawEmpty = false;
    for (size_t i = 0; i < count; ++i) {
        if (IControllerListener* listener = Listeners[i])
            listener->ControllerChanged(*this, flags);
        else
            sawEmpty = true;
    }
    if (sawEmpty)
        std::erase(Listeners, nullptr);
}

// --- Configuration record, logging set-up and device model ---

void TController::SetConfigRecord(const TConfigRecord& rec)
{
    if (std::memcmp(&rec, &Config, sizeof rec) == 0)
        return;
    // One bracket over the whole change, so that a burn or a listener sees the new calibration
    // and the cleared GUID, not a half-applied record.
    const TControllerUpdate update(*this);
    Config = rec;
    Notify(cfConfiguration);
    if (auto* front = dynamic_cast<TProportionalSensor*>(Sensors[slotFrontTravel].get()))
        front->SetRange(Config.FrontZeroRaw, Config.FrontZeroRaw - kTravelSpanRaw, kFrontTravelFullScale);
    if (auto* rear = dynamic_cast<TProportionalSensor*>(Sensors[slotRearTravel].get()))
        rear->SetRange(Config.RearZeroRaw, Config.RearZeroRaw - kTravelSpanRaw, kRearTravelFullScale);

    // The two positions of each axis pair read +g and -g: their mean is the zero, half their
    // difference the sensitivity.
    for (int a = 0; a < 3; ++a) {
        for (int k = 0; k < 3; ++k) {
            const float p = Config.AccelCal[k][2 * a];
            const float q = Config.AccelCal[k][2 * a + 1];
            AccelOffset[a][k] = (p + q) / 2;
            AccelGain[a][k] = (p - q) / 2;
        }
    }
    for (int k = 0; k < 3; ++k) {
        float s = 0;
        for (int a = 0; a < 3; ++a)
            s += AccelGain[a][k] * AccelGain[a][k];
        for (int a = 0; a < 3; ++a)
            AccelGain[a][k] = s != 0 ? AccelGain[a][k] / s : 0.0f;
    }
    GuidValid = false;
}

void TController::SetLogSetup(const TLogSetup& setup)
{
    if (std::memcmp(&setup, &LogSetup, sizeof setup) == 0)
        return;
    LogSetup = setup;
    GuidValid = false;
    Notify(cfConfiguration);
}

void TController::SetupDeviceModel()
{
    Sensors[slotBattery].reset();
    Sensors[slotInternalTemp].reset();
    const TDeviceModelInfo* info = DeviceModelInfo(Model);
    if (info == nullptr) {
        Outputs.clear();
        Inputs.clear();
        ModelFactor = 0;
        return;
    }
    Outputs.assign(info->Outputs.begin(), info->Outputs.end());
    Inputs.resize(info->ChannelCount);
    for (size_t i = 0; i < Inputs.size(); ++i)
        Inputs[i].Name = i < info->PinLabels.size() ? std::string(info->PinLabels[i]) : std::string();
    ModelFactor = info->ModelFactor;

    auto battery = std::make_unique<TProportionalSensor>(this, "BAT", 0.0f, info->BatteryChannel);
    TProportionalSensor& range = *battery;
    Sensors[slotBattery] = std::move(battery);
    range.SetRange(0, 1024, info->BatteryFullScale);
    for (const TDefaultSensor& d : info->DefaultSensors)
        Sensors[d.Slot] = CreateSensorByName(this, std::string(d.Name), d.Channel, 0.0f);
}

TGuid TController::GetConfigGuid()
{
    if (!GuidValid) {
        std::random_device random;
        std::uniform_int_distribution<unsigned> byte(0, 255);
        uint8_t b[16];
        for (uint8_t& x : b)
            x = static_cast<uint8_t>(byte(random));
        b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
        b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
        ConfigGuid.D1 = static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        ConfigGuid.D2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
        ConfigGuid.D3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
        std::copy(b + 8, b + 16, ConfigGuid.D4.begin());
        GuidValid = true;
    }
    return ConfigGuid;
}

}  // namespace zkt

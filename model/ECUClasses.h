#pragma once
// The model of one logger: the sensor base, the controller with its configuration, sensor slots,
// parameter values, configuration stream and sample decoder, and the interfaces through which
// listeners and the device link meet it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ECUTypes.h"
#include "Streams.h"
#include "UpdateBracket.h"

namespace zkt {

class TController;

// Turns the raw 10-bit reading of one channel of the controller's channel table into a
// physical value. The subclasses (UlmSensors.h) give the conversion laws.
class TSensor {
public:
    TSensor(TController* controller, std::string name, float param, int32_t channel);
    virtual ~TSensor() = default;
    TSensor(const TSensor&) = delete;
    TSensor& operator=(const TSensor&) = delete;

    TController* Controller;  // not owned; nullptr for a sensor outside any controller
    int32_t Channel;          // index into TController::Inputs
    float Param;              // pull-up conductance in siemens
    std::string Name;         // catalogue name, written into the configuration stream

    // The value of the channel's present reading; EUndefinedParam "Undefined channel" when the
    // channel lies outside the controller's channel table.
    float GetValue() const;
    // The same without an exception, for the per-sample path: false when the channel is undefined.
    bool TryGetValue(float& value) const;
    // True when the sensor belongs to a controller whose channel table holds its channel.
    bool ChannelDefined() const;

    // Raw 0..1023 to value; NaN outside that range.
    virtual float RawToValue(int32_t raw) const = 0;
    // Only a point-table mapper maps a physical value; the others fail.
    virtual float MapValue(float x) const;
    virtual int16_t ZeroRaw() const { return 0; }
    virtual int16_t RawSpan() const { return 1024; }
    virtual int16_t MinRaw() const { return 0; }
    virtual int16_t MaxRaw() const { return 1023; }
    virtual float Slope() const;
    virtual float ValueToRaw(float value) const = 0;
    // The sensor's own data in the configuration stream; none for most classes.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;

protected:
    // Lets the controller's listeners hear of a change unless an update bracket is open.
    void Changed();
};

// Change flags of TController::Notify and IControllerListener::ControllerChanged.
constexpr uint8_t cfConnection = 1;     // connection state changed or connection lost
constexpr uint8_t cfLiveValues = 2;     // a live update arrived
constexpr uint8_t cfConfiguration = 4;  // configuration record, logging set-up or stream changed

class IControllerListener {
public:
    virtual void ControllerChanged(TController& sender, uint8_t flags) = 0;

protected:
    ~IControllerListener() = default;
};

// What the controller needs of the device link; the viewer has none.
class IControllerLink {
public:
    virtual ~IControllerLink() = default;
    // Writes the configuration into the logger; called by the outermost EndUpdate when the
    // configuration changed on a connected controller that holds the logger's configuration.
    virtual void AutoBurn() = 0;
    // Stops the polling thread and returns once it no longer uses the controller.
    virtual void StopPolling() = 0;
};

// A GUID in the platform's layout; written field by field, little-endian.
struct TGuid {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    std::array<uint8_t, 8> D4{};
    bool operator==(const TGuid&) const = default;
};
void WriteGuid(TStream& stream, const TGuid& guid);
// A plain read: at the end of the stream the fields not given keep their values.
void ReadGuid(TStream& stream, TGuid& guid);

// Sensor slots of the controller.
enum : int {
    slotAccel0 = 0,
    slotAccel1 = 1,
    slotAccel2 = 2,
    slotFrontTravel = 3,
    slotRearTravel = 4,
    slotBattery = 5,
    slotAtmPressure = 6,
    slotInternalTemp = 7,
};
constexpr int kSensorSlots = 8;
// The slots whose channels a log sample's six analog values hold, in sample order.
constexpr std::array<int, 6> kSampleAnalogSlots = {slotFrontTravel, slotRearTravel, slotAccel0,
                                                   slotAccel1,      slotAccel2,     slotBattery};

// Why a parameter has no value; the public operations turn it into their own failure form.
enum class TParamStatus : uint8_t { Ok, UndefinedParam, UndefinedChannel };

class TController {
public:
    TController();
    ~TController();
    TController(const TController&) = delete;
    TController& operator=(const TController&) = delete;

    uint32_t Model = 0;  // device model number; 7 for the logger
    int32_t FirmwareVersion = 0;
    std::string IdString;  // the logger's identification text
    std::unique_ptr<TMemoryStream> ConfigImage;
    float ModelFactor = 0;  // 0: no device model, no parameter is defined
    TConfigRecord Config{};
    TLogSetup LogSetup{};
    std::array<std::unique_ptr<TSensor>, kSensorSlots> Sensors;
    std::unique_ptr<TSensor> CapacityMapper;  // "BatCapacity", made on first use
    bool Active = false;                      // polling allowed
    bool Loading = false;                     // a configuration stream is being read
    TOutputDatas Outputs;
    float AccelOffset[3][3]{};  // [axis][input]: zero reading; axes 0 vertical, 1 front, 2 lateral
    float AccelGain[3][3]{};    // [axis][input]: normalised sensitivity
    // A logger answered and was identified. The polling thread clears it when a poll fails,
    // before it reports the loss, so that a burn about to start sees it.
    std::atomic<bool> Connected = false;
    TLiveBlock Live{};
    // Wheel-speed reference.
    uint8_t LastFrontPulses = 0;
    uint16_t LastFrontPulseTime = 0;
    uint8_t LastRearPulses = 0;
    uint16_t LastRearPulseTime = 0;
    bool SpeedStateValid = false;
    uint32_t FrontDiscarded = 0;  // speed rises limited by the decoder
    uint32_t RearDiscarded = 0;
    float FrontSpeed = 0;  // wheel turns per second
    float RearSpeed = 0;
    int32_t LastFrontTick = 0;  // log ticks of the latest front and rear pulse
    int32_t LastRearTick = 0;
    float MaxWheelAccel = 200.0f;                // largest accepted speed rise, turns per second per second
    TEcuAnInputs Inputs;                         // the channel table
    std::unique_ptr<TMemoryStream> ParamStream;  // command parameters, made on first use
    TGuid ConfigGuid;                            // identity of the configuration held
    bool GuidValid = false;
    bool ConfigValid = false;  // the configuration held is the one the logger holds
    TGuid DeviceGuid;          // configuration GUID read from the logger
    TDateTime ConfigTime = 0;  // time stamp of the configuration image
    uint32_t SessionStartAddress = 0;
    uint32_t LogCapacity = 0;

    // The device link; the controller owns it and stops its polling thread first when destroyed.
    void SetLink(std::unique_ptr<IControllerLink> link) { Link = std::move(link); }
    IControllerLink* GetLink() const { return Link.get(); }

    // Update brackets: the outermost EndUpdate burns when due and notifies the listeners.
    // TControllerUpdate closes a bracket on every path.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // Adds changes to notify: at once when no bracket is open, else at the outermost EndUpdate.
    void Notify(uint8_t flags);
    uint8_t ChangeFlags() const { return FChangeFlags; }  // changes not yet notified
    int32_t UpdateCount() const { return FUpdateCount; }  // depth of open update brackets
    void AddListener(IControllerListener* listener);
    // Leaves an empty entry, skipped and deleted by a later notification.
    void RemoveListener(IControllerListener* listener);
    void AutoBurn();

    void SetConfigRecord(const TConfigRecord& rec);
    // Each slot sensor takes the parameter of its channel, when the channel table has it.
    void CopyChannelParamsToSensors();
    void SetLogSetup(const TLogSetup& setup);
    // Installs the channel table, outputs and default sensors of Model.
    void SetupDeviceModel();
    // Puts a sensor into a slot, releasing the one it held.
    void SetSensor(int slot, std::unique_ptr<TSensor> sensor) { Sensors.at(slot) = std::move(sensor); }

    // The GUID of the configuration held; a new random one when none is valid.
    TGuid GetConfigGuid();
    static void ClearGuid(TGuid& guid) { guid = TGuid{}; }
    void MarkConfigValid() { ConfigValid = true; }

    // Parameter values: base units (g, wheel turns per second, metres, volts, degrees Celsius).
    int32_t InputCount() const { return static_cast<int32_t>(Inputs.size()); }
    TSensor* SensorOfParam(uint8_t param) const;
    // EUndefinedParam "Undefined parameter" or "Undefined channel"; NaN: no value now.
    float GetParamValue(uint8_t param) const;
    // The same without an exception, for the per-sample path.
    TParamStatus TryGetParamValue(uint8_t param, float& value) const;
    bool ParamDefined(uint8_t param) const;
    // The value in a unit; NaN when there is none. Never fails.
    float ParamValue(uint8_t param, uint8_t unitCode);
    // The value as display text with the unit's decimals and text. Never fails.
    void ParamText(uint8_t param, uint8_t unitCode, std::string& text);
    // The battery charge as a fraction, not clamped.
    float BatteryCapacity(float volts);

    // Configuration stream.
    void SaveToStream(TStream& stream);
    void LoadFromStream(TStream& stream);
    static void WriteStreamString(TStream& stream, const std::string& s);
    // false when the stream ended before the whole string.
    static bool ReadStreamString(TStream& stream, std::string& s);

    // Sample decoder: loads a log sample into the live state, wheel speeds and channel table.
    void DecodeSample(const TLogSample& sample);
    // Its two halves, for a caller that takes the analog values from the samples itself: the
    // live state and wheel speeds, and the channel table.
    void DecodeWheels(const TLogSample& sample);
    void LoadAnalog(const TLogSample& sample);
    // The channel-table entry that a sample's analog value k (0..5) loads; -1 for none.
    int32_t AnalogChannel(size_t k) const
    {
        const TSensor* sensor = Sensors[kSampleAnalogSlots[k]].get();
        return sensor != nullptr && ChannelIn(*sensor, Inputs.size()) ? sensor->Channel : -1;
    }
    // The next DecodeSample takes a new reference. The speeds start again from standstill, so
    // that a range decodes to the same values whatever was decoded before it.
    void ResetDecoder()
    {
        SpeedStateValid = false;
        FrontSpeed = 0;
        RearSpeed = 0;
    }

    // Live values: the polling thread's live block and one raw value per channel-table entry.
    // Derives the wheel speeds, then notifies cfLiveValues unless a bracket is open.
    void UpdateLiveValues(const TLiveBlock& live, std::span<const uint16_t> analog);
    // The live state as a log sample, analog values in sample order (0xFFFF for a slot without
    // a sensor on the channel table); the tick is left to the caller.
    TLogSample LiveSample() const;
    // Channel and output tables; indexes come from the counts.
    uint16_t GetInputRaw(int index) const { return Inputs.at(index).Raw; }
    TEcuAnInput GetInput(int index) const { return Inputs.at(index); }
    int32_t AnInputCount() const { return InputCount(); }
    int32_t OutputCount() const { return static_cast<int32_t>(Outputs.size()); }
    TOutputData GetOutput(int index) const { return Outputs.at(index); }
    std::string GetOutputName(int index) const { return Outputs.at(index).Name; }
    // Added to an output index to form the output number of the PWM command.
    int32_t PwmChannelOffset() const { return Model == 5 ? 6 : 0; }

private:
    void NotifyListeners(uint8_t flags);
    // True when the sensor's channel indexes a channel table of count entries.
    static bool ChannelIn(const TSensor& sensor, size_t count) { return static_cast<uint32_t>(sensor.Channel) < count; }
    // The per-sample path of ParamValue, defined in ECUClassesParams.cpp and inlined there.
    inline TParamStatus BaseValue(uint8_t param, float& value) const;
    inline TParamStatus AccelValue(int axis, float& value) const;
    // Converts a base value into a unit; false for an unknown unit or a travel length of 0.
    inline bool ConvertToUnit(uint8_t param, uint8_t unitCode, float& value);
    // Raw input voltage of the parameter's channel; false when it has none.
    bool RawVoltage(uint8_t param, float& volts) const;
    void ApplyPendingParams(const std::vector<float>& pending);
    // The configuration stream's blocks, one reader per tag.
    void ReadBlocks(TStream& stream);
    void ReadConfigBlock(TStream& stream);
    void ReadModelBlock(TStream& stream, uint32_t oldModel);
    void ReadSensorBlock(TStream& stream);
    void ReadGuidBlock(TStream& stream);

    // The decoder's per-sample constants, worked out again only when what they derive from changes.
    struct TDecoderRates {
        uint32_t SamplePeriod = 0;
        uint8_t FrontTeeth = 0;
        uint8_t RearTeeth = 0;
        float MaxWheelAccel = 0;
        bool Valid = false;
        double Rate = 0;          // samples per second
        float Step = 0;           // largest accepted speed rise per sample
        int32_t FrontLimit = -1;  // samples without a pulse after which a wheel stands;
        int32_t RearLimit = -1;   // -1: no speed can be measured
        // The speed bound of a wheel without a pulse for e samples, by e up to the limit (or as
        // far as a small table goes): the same division for every sample otherwise.
        std::vector<float> FrontBounds, RearBounds;
    };
    inline const TDecoderRates& DecoderRates();

    TDecoderRates Rates;
    uint8_t FChangeFlags = 0;
    int32_t FUpdateCount = 0;
    std::vector<IControllerListener*> Listeners;  // nullptr: removed, deleted after a walk
    std::unique_ptr<IControllerLink> Link;
};

// The controller's update bracket over a scope (see TUpdateBracket); the changes of a bracket
// whose closing failed stay pending for the next one.
using TControllerUpdate = TUpdateBracket<TController>;

// The per-sample path: kept inline.

inline bool TSensor::ChannelDefined() const
{
    return Controller != nullptr && static_cast<uint32_t>(Channel) < Controller->Inputs.size();
}

inline bool TSensor::TryGetValue(float& value) const
{
    if (!ChannelDefined())
        return false;
    value = RawToValue(Controller->Inputs[Channel].Raw);
    return true;
}

}  // namespace zkt

#include "RunDisplay.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "BulkMemory.h"

namespace zkt {

namespace {

constexpr int kRawValues = 1024;  // readings are 10-bit

// One value taken from each decoded sample, computed the controller's own way but only as often
// as its inputs change:
// - a value that depends on a single channel's raw reading and on the configuration is looked
//   up in a table made once per range by asking the controller for every 10-bit reading;
// - a wheel speed is converted again only when the decoder's speed changed;
// - an acceleration sums three per-input terms from tables, in the controller's order and
//   precision;
// - anything else (readings beyond 10 bits, undefined inputs) asks the controller.
class TSampleValue {
public:
    enum class Kind { InUnit, Base };

    TSampleValue(TController& controller, uint8_t param, uint8_t unitCode, Kind kind)
        : Param(param), UnitCode(unitCode), ValueKind(kind)
    {
        if (kind == Kind::InUnit && (param == epFrontSpeed || param == epRearSpeed)) {
            Speed = param == epFrontSpeed ? &controller.FrontSpeed : &controller.RearSpeed;
            return;
        }
        if (kind == Kind::InUnit && unitCode == euG && MakeAccelTables(controller))
            return;
        const TSensor* sensor = controller.SensorOfParam(param);
        if (sensor == nullptr || !sensor->ChannelDefined())
            return;
        Channels[0] = sensor->Channel;
        uint16_t& raw = controller.Inputs[static_cast<size_t>(Channels[0])].Raw;
        const uint16_t kept = raw;
        for (int r = 0; r < kRawValues; ++r) {
            raw = static_cast<uint16_t>(r);
            Tables[0][r] = Ask(controller);
        }
        raw = kept;
    }

    [[gnu::always_inline]] float Get(TController& controller)
    {
        const TEcuAnInput* inputs = controller.Inputs.data();
        if (Speed != nullptr) {
            if (!SpeedKnown || std::memcmp(Speed, &SpeedIn, sizeof SpeedIn) != 0) {
                SpeedIn = *Speed;
                SpeedOut = Ask(controller);
                SpeedKnown = true;
            }
            return SpeedOut;
        }
        if (Accel) {
            const uint16_t r0 = inputs[Channels[0]].Raw;
            const uint16_t r1 = inputs[Channels[1]].Raw;
            const uint16_t r2 = inputs[Channels[2]].Raw;
            if ((r0 | r1 | r2) < kRawValues) {
                float sum = 0;
                sum += Tables[0][r0];
                sum += Tables[1][r1];
                sum += Tables[2][r2];
                return sum;
            }
        } else if (Channels[0] >= 0) {
            const uint16_t raw = inputs[Channels[0]].Raw;
            if (raw < kRawValues)
                return Tables[0][raw];
        }
        return Ask(controller);
    }

private:
    // A base value of a parameter the controller does not define counts as 0.
    float Ask(TController& controller) const
    {
        if (ValueKind == Kind::InUnit)
            return controller.ParamValue(Param, UnitCode);
        float value = 0;
        return controller.TryGetParamValue(Param, value) == TParamStatus::Ok ? value : 0.0f;
    }

    // The three terms of an acceleration axis over the accelerometer inputs of slots 0 to 2;
    // false when the parameter is no such axis or an input is missing.
    bool MakeAccelTables(const TController& controller)
    {
        const int axis = Param == epFrontAccel ? 1 : Param == epLateralAccel ? 2 : Param == epVerticalAccel ? 0 : -1;
        if (axis < 0 || controller.ModelFactor == 0)
            return false;
        for (int k = 0; k < 3; ++k) {
            const TSensor* sensor = controller.Sensors[k].get();
            if (sensor == nullptr || !sensor->ChannelDefined())
                return false;
            Channels[k] = sensor->Channel;
            for (int r = 0; r < kRawValues; ++r)
                Tables[k][r] = (static_cast<uint16_t>(r) - controller.AccelOffset[axis][k]) * controller.AccelGain[axis][k];
        }
        Accel = true;
        return true;
    }

    uint8_t Param;
    uint8_t UnitCode;
    Kind ValueKind;
    std::array<int32_t, 3> Channels{-1, -1, -1};  // -1: no table
    std::array<std::array<float, kRawValues>, 3> Tables{};
    bool Accel = false;
    const float* Speed = nullptr;  // the decoder's speed this value converts
    float SpeedIn = 0;
    float SpeedOut = 0;
    bool SpeedKnown = false;
};

float ZeroIfNaN(float v) { return std::isnan(v) ? 0.0f : v; }

// Empties an array for count values to come, keeping its memory when that is large enough; new
// memory gets huge pages.
template <typename T>
void Refill(std::vector<T>& array, size_t count)
{
    array.clear();
    if (array.capacity() < count) {
        array.reserve(count);
        AdviseHugePages(array.data(), count * sizeof(T));
    }
}

// Travel velocity of sample i - 1 in m/s: a central difference over two periods (milliseconds).
// A period that is a power of two (the usual 2 ms) divides by multiplying with its reciprocal,
// which is exact then and much faster than a division per sample.
class TCentralVelocity {
public:
    explicit TCentralVelocity(uint32_t samplePeriod)
        : Period(samplePeriod), Reciprocal(std::has_single_bit(samplePeriod) ? 1.0 / samplePeriod : 0)
    {
    }

    float operator()(float next, float previous) const
    {
        const double difference = (double{next} - previous) * 500;
        return static_cast<float>(Reciprocal != 0 ? difference * Reciprocal : difference / Period);
    }

private:
    double Period;
    double Reciprocal;  // 0 when it would not be exact
};

}  // namespace

TDisplayArray DefaultChartLayout()
{
    return {{epFrontTravel, euTravelPercent, {}},
            {epRearTravel, euTravelPercent, {}},
            {epVerticalAccel, euG, {}},
            {epFrontSpeed, euKmh, {}}};
}

TDisplayArray DefaultPanelLayout()
{
    TDisplayArray layout;
    for (uint8_t p = 2; p <= 12; ++p)
        layout.push_back({p, LowestUnit(EcuParams[p].Units), {}});
    return layout;
}

int32_t UnitCount(uint32_t units)
{
    int32_t count = 0;
    for (int u = 0; u < kEcuUnitCount; ++u)
        count += (units >> u) & 1;
    return count;
}

uint8_t NthUnit(uint32_t units, int32_t n)
{
    uint8_t last = 0;
    for (int u = 0; u < kEcuUnitCount && n >= 0; ++u) {
        if ((units >> u) & 1) {
            last = static_cast<uint8_t>(u);
            if (n-- == 0)
                break;
        }
    }
    return last;
}

uint8_t LowestUnit(uint32_t units)
{
    for (int u = 1; u < kEcuUnitCount; ++u) {
        if ((units >> u) & 1)
            return static_cast<uint8_t>(u);
    }
    return 0;
}

void ValidateLayout(TDisplayArray& Layout, const TController& controller)
{
    std::erase_if(Layout, [&](const TDisplayItem& item) { return !controller.ParamDefined(item.Param); });
    for (TDisplayItem& item : Layout) {
        if (item.UnitCode >= kEcuUnitCount && item.Param < kEcuParamCount)
            item.UnitCode = NthUnit(EcuParams[item.Param].Units, 0);
    }
}

void ComputeRun(const TDataLogStore& store, TController& controller, const TDisplayArray& chartLayout,
                const TAnalysisConfig& config, int32_t code, TRunView& view)
{
    // The range: one run, or every sample from a session's first run to its last.
    int32_t session = 0;
    int32_t firstRun = code;
    int32_t lastRun = code;
    if (code < 0) {
        session = -code - 1;
        TSessionRecord record;
        store.GetSession(session, record);
        if (record.RunCount <= 0)
            throw ERangeError("Range check error");
        firstRun = record.FirstRun;
        lastRun = record.FirstRun + record.RunCount - 1;
    } else {
        session = store.SessionOfRun(code);
    }
    const int32_t first = store.RunFirstSample(firstRun);
    const int32_t n = store.RunLastSample(lastRun) - first + 1;
    view.RunCode = code;
    view.Session = session;
    view.FirstSample = first;
    view.ShownCount = n;
    controller.ResetDecoder();

    // Every array is written once, sample by sample, in memory it already holds when the range is
    // no longer than the one before.
    const auto count = static_cast<size_t>(n);
    Refill(view.X, count);
    Refill(view.FrontSpeed, count);
    Refill(view.RearSpeed, count);
    Refill(view.FrontVelocity, count);
    Refill(view.RearVelocity, count);
    view.Values.resize(chartLayout.size());
    for (std::vector<float>& values : view.Values)
        Refill(values, count);
    const TLogSample* samples = store.Samples.data() + first;
    const uint32_t firstTick = samples[0].Tick;

    // The detector's inputs in units come first; a chart channel that shows one of them takes
    // its value instead of working it out a second time.
    using Kind = TSampleValue::Kind;
    constexpr int kSharedCount = 4;  // front and rear speed, front and rear travel %
    const TDisplayItem shared[kSharedCount] = {
        {epFrontSpeed, euKmh, {}}, {epRearSpeed, euKmh, {}}, {epFrontTravel, euTravelPercent, {}}, {epRearTravel, euTravelPercent, {}}};
    std::vector<TSampleValue> sharedValues;
    sharedValues.reserve(kSharedCount);
    for (const TDisplayItem& item : shared)
        sharedValues.emplace_back(controller, item.Param, item.UnitCode, Kind::InUnit);
    TSampleValue frontTravel(controller, epFrontTravel, 0, Kind::Base);
    TSampleValue rearTravel(controller, epRearTravel, 0, Kind::Base);

    struct TChannelSource {
        int Shared;  // index into the shared values, or -1: Own
        size_t Own;  // index into the channels' own values
        std::vector<float>* Values;
    };
    std::vector<TSampleValue> ownValues;
    std::vector<TChannelSource> channels;
    for (size_t c = 0; c < chartLayout.size(); ++c) {
        const TDisplayItem& item = chartLayout[c];
        const auto* same = std::find_if(std::begin(shared), std::end(shared), [&](const TDisplayItem& s) {
            return s.Param == item.Param && s.UnitCode == item.UnitCode;
        });
        const int index = same == std::end(shared) ? -1 : static_cast<int>(same - std::begin(shared));
        channels.push_back({index, ownValues.size(), &view.Values[c]});
        if (index < 0)
            ownValues.emplace_back(controller, item.Param, item.UnitCode, Kind::InUnit);
    }

    // Velocities 0 and 1 and that of the last sample stay 0; sample i gives that of i - 1.
    for (int32_t i = 0; i < std::min(n, 2); ++i) {
        view.FrontVelocity.push_back(0);
        view.RearVelocity.push_back(0);
    }
    const TCentralVelocity centralVelocity(store.SamplePeriod);
    TEventDetector detector(config);
    float frontBefore[2] = {0, 0};  // travels of samples i - 2 and i - 1, metres
    float rearBefore[2] = {0, 0};
    for (int32_t i = 0; i < n; ++i) {
        // Seconds since the range's first sample: wrapping 32-bit milliseconds, as the store
        // counts. Worked out here, while the sample is at hand, not in a pass of its own.
        view.X.push_back(static_cast<int32_t>((samples[i].Tick - firstTick) * store.SamplePeriod) / 1000.0);
        controller.DecodeSample(samples[i]);
        float now[kSharedCount];
        for (int k = 0; k < kSharedCount; ++k)
            now[k] = sharedValues[k].Get(controller);
        for (const TChannelSource& channel : channels)
            channel.Values->push_back(ZeroIfNaN(channel.Shared >= 0 ? now[channel.Shared] : ownValues[channel.Own].Get(controller)));
        view.FrontSpeed.push_back(now[0]);
        view.RearSpeed.push_back(now[1]);

        const float front = frontTravel.Get(controller);
        const float rear = rearTravel.Get(controller);
        if (i > 2) {
            const bool timed = store.SamplePeriod != 0;
            view.FrontVelocity.push_back(timed ? centralVelocity(front, frontBefore[0]) : 0.0f);
            view.RearVelocity.push_back(timed ? centralVelocity(rear, rearBefore[0]) : 0.0f);
        }
        frontBefore[0] = frontBefore[1];
        frontBefore[1] = front;
        rearBefore[0] = rearBefore[1];
        rearBefore[1] = rear;

        detector.Step(i, view.X.data(), view.FrontSpeed.data(), view.RearSpeed.data(), now[2] / 100.0, now[3] / 100.0);
    }
    if (n > 2) {
        view.FrontVelocity.push_back(0);
        view.RearVelocity.push_back(0);
    }
    if (n > 0)
        detector.Finish(n, view.X.data());
    view.Events = std::move(detector.Events);
    view.FrontDiscarded = controller.FrontDiscarded;
    view.RearDiscarded = controller.RearDiscarded;
}

TRunView ComputeRun(const TDataLogStore& store, TController& controller, const TDisplayArray& chartLayout,
                    const TAnalysisConfig& config, int32_t code)
{
    TRunView view;
    ComputeRun(store, controller, chartLayout, config, code, view);
    return view;
}

std::vector<float> ComputeChannel(const TDataLogStore& store, TController& controller, const TDisplayItem& item,
                                  int32_t firstSample, int32_t count)
{
    TSampleValue source(controller, item.Param, item.UnitCode, TSampleValue::Kind::InUnit);
    std::vector<float> values(static_cast<size_t>(count));
    controller.ResetDecoder();
    TLogSample sample;
    for (int32_t i = 0; i < count; ++i) {
        store.GetSample(firstSample + i, sample);
        controller.DecodeSample(sample);
        values[i] = ZeroIfNaN(source.Get(controller));
    }
    return values;
}

}  // namespace zkt

#include "RunDisplay.h"

#include <array>
#include <cmath>

namespace zkt {

namespace {

constexpr int kRawValues = 1024;  // readings are 10-bit

// One value taken from each decoded sample. A value that depends on a single channel's raw
// reading and on the configuration alone is looked up in a table made once per range by asking
// the controller itself for every reading, so the results are the controller's bit for bit;
// the rest (speeds, the three-input accelerations, readings beyond 10 bits) ask the controller.
class TSampleValue {
public:
    enum class Kind { InUnit, Base };

    TSampleValue(TController& controller, uint8_t param, uint8_t unitCode, Kind kind)
        : Param(param), UnitCode(unitCode), ValueKind(kind)
    {
        const TSensor* sensor = controller.SensorOfParam(param);
        if (sensor == nullptr || !sensor->ChannelDefined())
            return;
        Channel = sensor->Channel;
        uint16_t& raw = controller.Inputs[static_cast<size_t>(Channel)].Raw;
        const uint16_t kept = raw;
        for (int r = 0; r < kRawValues; ++r) {
            raw = static_cast<uint16_t>(r);
            Table[r] = Ask(controller);
        }
        raw = kept;
    }

    float Get(TController& controller) const
    {
        if (Channel >= 0) {
            const uint16_t raw = controller.Inputs[static_cast<size_t>(Channel)].Raw;
            if (raw < kRawValues)
                return Table[raw];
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

    uint8_t Param;
    uint8_t UnitCode;
    Kind ValueKind;
    int32_t Channel = -1;  // -1: no table
    std::array<float, kRawValues> Table{};
};

float ZeroIfNaN(float v) { return std::isnan(v) ? 0.0f : v; }

// Travel velocity of sample i - 1 in m/s: a central difference over two periods (milliseconds).
float CentralVelocity(float next, float previous, uint32_t samplePeriod)
{
    return static_cast<float>((double{next} - previous) * 500 / samplePeriod);
}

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

TRunView ComputeRun(const TDataLogStore& store, TController& controller, const TDisplayArray& chartLayout,
                    const TAnalysisConfig& config, int32_t code)
{
    TRunView view;
    view.RunCode = code;
    controller.ResetDecoder();

    // The range: one run, or every sample from a session's first run to its last.
    int32_t firstRun = code;
    int32_t lastRun = code;
    if (code < 0) {
        view.Session = -code - 1;
        TSessionRecord session;
        store.GetSession(view.Session, session);
        if (session.RunCount <= 0)
            throw ERangeError("Range check error");
        firstRun = session.FirstRun;
        lastRun = session.FirstRun + session.RunCount - 1;
    } else {
        view.Session = store.SessionOfRun(code);
    }
    const int32_t first = store.RunFirstSample(firstRun);
    const int32_t n = store.RunLastSample(lastRun) - first + 1;
    view.FirstSample = first;
    view.ShownCount = n;

    view.X.resize(n);
    view.FrontSpeed.assign(n, 0);
    view.RearSpeed.assign(n, 0);
    view.FrontVelocity.assign(n, 0);
    view.RearVelocity.assign(n, 0);
    view.Values.assign(chartLayout.size(), std::vector<float>(n));

    // Seconds since the range's first sample: wrapping 32-bit milliseconds, as the store counts.
    const TLogSample* samples = store.Samples.data() + first;
    const uint32_t firstTick = samples[0].Tick;
    for (int32_t i = 0; i < n; ++i)
        view.X[i] = static_cast<int32_t>((samples[i].Tick - firstTick) * store.SamplePeriod) / 1000.0;

    using Kind = TSampleValue::Kind;
    std::vector<TSampleValue> channels;
    channels.reserve(chartLayout.size());
    for (const TDisplayItem& item : chartLayout)
        channels.emplace_back(controller, item.Param, item.UnitCode, Kind::InUnit);
    const TSampleValue frontTravel(controller, epFrontTravel, 0, Kind::Base);
    const TSampleValue rearTravel(controller, epRearTravel, 0, Kind::Base);
    const TSampleValue frontPercent(controller, epFrontTravel, euTravelPercent, Kind::InUnit);
    const TSampleValue rearPercent(controller, epRearTravel, euTravelPercent, Kind::InUnit);

    TEventDetector detector(config);
    float frontBefore[2] = {0, 0};  // travels of samples i - 2 and i - 1, metres
    float rearBefore[2] = {0, 0};
    const double* X = view.X.data();
    for (int32_t i = 0; i < n; ++i) {
        controller.DecodeSample(samples[i]);
        for (size_t c = 0; c < channels.size(); ++c)
            view.Values[c][i] = ZeroIfNaN(channels[c].Get(controller));
        view.FrontSpeed[i] = controller.ParamValue(epFrontSpeed, euKmh);
        view.RearSpeed[i] = controller.ParamValue(epRearSpeed, euKmh);

        const float front = frontTravel.Get(controller);
        const float rear = rearTravel.Get(controller);
        if (i > 2 && store.SamplePeriod != 0) {
            view.FrontVelocity[i - 1] = CentralVelocity(front, frontBefore[0], store.SamplePeriod);
            view.RearVelocity[i - 1] = CentralVelocity(rear, rearBefore[0], store.SamplePeriod);
        }
        frontBefore[0] = frontBefore[1];
        frontBefore[1] = front;
        rearBefore[0] = rearBefore[1];
        rearBefore[1] = rear;

        detector.Step(i, X, view.FrontSpeed.data(), view.RearSpeed.data(), frontPercent.Get(controller) / 100.0,
                      rearPercent.Get(controller) / 100.0);
    }
    if (n > 0)
        detector.Finish(n, X);
    view.Events = std::move(detector.Events);
    view.FrontDiscarded = controller.FrontDiscarded;
    view.RearDiscarded = controller.RearDiscarded;
    return view;
}

std::vector<float> ComputeChannel(const TDataLogStore& store, TController& controller, const TDisplayItem& item,
                                  int32_t firstSample, int32_t count)
{
    const TSampleValue source(controller, item.Param, item.UnitCode, TSampleValue::Kind::InUnit);
    std::vector<float> values(static_cast<size_t>(count));
    TLogSample sample;
    for (int32_t i = 0; i < count; ++i) {
        store.GetSample(firstSample + i, sample);
        controller.DecodeSample(sample);
        values[i] = ZeroIfNaN(source.Get(controller));
    }
    return values;
}

}  // namespace zkt

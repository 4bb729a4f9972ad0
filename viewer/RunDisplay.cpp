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

    // The channels whose raw readings give the value through its tables; none (-1) for a value
    // that must be asked of the decoder sample by sample.
    const std::array<int32_t, 3>& TableChannels() const { return Channels; }
    // A wheel speed, which the channel table does not change.
    bool IsSpeed() const { return Speed != nullptr; }

    // The value of the sample the controller holds.
    [[gnu::always_inline]] float Get(TController& controller)
    {
        if (Speed != nullptr) {
            if (!SpeedKnown || std::memcmp(Speed, &SpeedIn, sizeof SpeedIn) != 0) {
                SpeedIn = *Speed;
                SpeedOut = Ask(controller);
                SpeedKnown = true;
            }
            return SpeedOut;
        }
        if (Channels[0] >= 0) {
            const TEcuAnInput* inputs = controller.Inputs.data();
            const std::array<uint16_t, 3> raws{inputs[Channels[0]].Raw, Accel ? inputs[Channels[1]].Raw : uint16_t{0},
                                               Accel ? inputs[Channels[2]].Raw : uint16_t{0}};
            float value;
            if (Accel ? Lookup<true>(raws, value) : Lookup<false>(raws, value))
                return value;
        }
        return Ask(controller);
    }

    // The values of count samples from the raw readings of the table channels, raws[k] those of
    // channel k (only where TableChannels has one).
    void Fill(TController& controller, const std::array<const uint16_t*, 3>& raws, float* out, int32_t count)
    {
        if (Accel)
            FillAs<true>(controller, raws, out, count);
        else
            FillAs<false>(controller, raws, out, count);
    }

private:
    // The value from the tables; false, without a value, for a reading beyond them (tested only
    // when Checked).
    template <bool Sum, bool Checked = true>
    [[gnu::always_inline]] bool Lookup(const std::array<uint16_t, 3>& raws, float& value) const
    {
        if constexpr (Sum) {
            if (Checked && (raws[0] | raws[1] | raws[2]) >= kRawValues)
                return false;
            float sum = 0;
            sum += Tables[0][raws[0]];
            sum += Tables[1][raws[1]];
            sum += Tables[2][raws[2]];
            value = sum;
        } else {
            if (Checked && raws[0] >= kRawValues)
                return false;
            value = Tables[0][raws[0]];
        }
        return true;
    }

    template <bool Sum>
    void FillAs(TController& controller, const std::array<const uint16_t*, 3>& raws, float* out, int32_t count)
    {
        auto now = [&](int32_t j) {
            return std::array<uint16_t, 3>{raws[0][j], Sum ? raws[1][j] : uint16_t{0}, Sum ? raws[2][j] : uint16_t{0}};
        };
        // Readings beyond the tables are rare: one look over the block decides whether its
        // lookups can go without a test each.
        uint16_t all = 0;
        for (int32_t j = 0; j < count; ++j) {
            const std::array<uint16_t, 3> r = now(j);
            all |= static_cast<uint16_t>(r[0] | r[1] | r[2]);
        }
        if (all < kRawValues) {
            for (int32_t j = 0; j < count; ++j)
                Lookup<Sum, false>(now(j), out[j]);
            return;
        }
        for (int32_t j = 0; j < count; ++j) {
            if (!Lookup<Sum, true>(now(j), out[j]))
                out[j] = AskWith(controller, now(j));
        }
    }

    // A reading beyond the tables: the controller asked with these raw readings on the value's
    // channels, which get back what they held.
    float AskWith(TController& controller, const std::array<uint16_t, 3>& raws) const
    {
        std::array<uint16_t, 3> kept{};
        const int used = Accel ? 3 : 1;
        for (int k = 0; k < used; ++k) {
            uint16_t& raw = controller.Inputs[static_cast<size_t>(Channels[k])].Raw;
            kept[k] = raw;
            raw = raws[k];
        }
        const float value = Ask(controller);
        for (int k = used - 1; k >= 0; --k)
            controller.Inputs[static_cast<size_t>(Channels[k])].Raw = kept[k];
        return value;
    }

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
        std::array<int32_t, 3> channels{};
        for (int k = 0; k < 3; ++k) {
            const TSensor* sensor = controller.Sensors[k].get();
            if (sensor == nullptr || !sensor->ChannelDefined())
                return false;
            channels[k] = sensor->Channel;
            for (int r = 0; r < kRawValues; ++r)
                Tables[k][r] =
                    (static_cast<uint16_t>(r) - controller.AccelOffset[axis][k]) * controller.AccelGain[axis][k];
        }
        Channels = channels;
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

// Samples decoded before their values are worked out: few enough that the block's readings and
// values stay in the first-level cache.
constexpr int32_t kBlock = 256;

// The values of a range worked out a block of samples at a time. The decoder runs over the
// block first, giving the wheel speeds and the values it must be asked for (speeds, values
// without tables); the raw readings the tables need are taken from the samples, as the decoder
// would load them, channel by channel; then each table value is looked up over the whole block
// in a loop of its own, free of the other values' branches.
class TBlockValues {
public:
    explicit TBlockValues(TController& controller) : Controller(controller) {}

    // A value to work out; the index of its block.
    size_t Add(uint8_t param, uint8_t unitCode, TSampleValue::Kind kind)
    {
        Values.emplace_back(Controller, param, unitCode, kind);
        return Values.size() - 1;
    }

    // After the last Add: where each value finds its channels' readings, and where those come
    // from in a sample.
    void Prepare()
    {
        for (const TSampleValue& value : Values)
            for (int32_t channel : value.TableChannels())
                if (channel >= 0 && std::find(Captured.begin(), Captured.end(), channel) == Captured.end())
                    Captured.push_back(channel);
        for (int32_t channel : Captured) {
            // The decoder loads the sample's values in order: the last one on the channel stays.
            int32_t source = -1;
            for (size_t k = 0; k < kSampleAnalogSlots.size(); ++k)
                source = Controller.AnalogChannel(k) == channel ? static_cast<int32_t>(k) : source;
            Sources.push_back(source);
        }
        Raws.resize(Captured.size() * kBlock);
        for (size_t c = 0; c < Captured.size(); ++c) {
            if (Sources[c] < 0)  // a channel no sample loads keeps its reading
                std::fill_n(&Raws[c * kBlock], kBlock, Controller.Inputs[static_cast<size_t>(Captured[c])].Raw);
        }
        Blocks.resize(Values.size() * kBlock);
        RawsOf.resize(Values.size());
        for (size_t v = 0; v < Values.size(); ++v) {
            const std::array<int32_t, 3>& channels = Values[v].TableChannels();
            if (channels[0] < 0) {
                Asked.push_back(v);
                AsksInputs = AsksInputs || !Values[v].IsSpeed();
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const auto at = std::find(Captured.begin(), Captured.end(), channels[k]);
                RawsOf[v][k] =
                    at == Captured.end() ? nullptr : &Raws[static_cast<size_t>(at - Captured.begin()) * kBlock];
            }
            Looked.push_back(v);
        }
    }

    // Decodes the block's count samples and works out their values. The controller ends holding
    // the block's last sample.
    void Decode(const TLogSample* block, int32_t count)
    {
        for (int32_t j = 0; j < count; ++j) {
            Controller.DecodeWheels(block[j]);
            if (AsksInputs)
                Controller.LoadAnalog(block[j]);
            for (size_t v : Asked)
                Blocks[v * kBlock + static_cast<size_t>(j)] = Values[v].Get(Controller);
        }
        Controller.LoadAnalog(block[count - 1]);
        for (size_t c = 0; c < Captured.size(); ++c) {
            if (Sources[c] < 0)
                continue;
            uint16_t* raws = &Raws[c * kBlock];
            const auto source = static_cast<size_t>(Sources[c]);
            for (int32_t j = 0; j < count; ++j)
                raws[j] = block[j].Analog[source];
        }
        for (size_t v : Looked)
            Values[v].Fill(Controller, RawsOf[v], &Blocks[v * kBlock], count);
    }

    const float* Block(size_t index) const { return &Blocks[index * kBlock]; }

private:
    TController& Controller;
    std::vector<TSampleValue> Values;
    std::vector<int32_t> Captured;                       // the channels whose readings the tables need
    std::vector<int32_t> Sources;                        // per captured channel, the sample's value it loads; -1: none
    std::vector<uint16_t> Raws;                          // their readings: one block per captured channel
    std::vector<std::array<const uint16_t*, 3>> RawsOf;  // per value: its channels' readings
    std::vector<size_t> Asked;                           // values the decoder is asked for sample by sample
    bool AsksInputs = false;                             // one of them may read the channel table
    std::vector<size_t> Looked;                          // values looked up in their tables
    std::vector<float> Blocks;                           // one block of values per value
};

float ZeroIfNaN(float v) { return std::isnan(v) ? 0.0f : v; }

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

// The samples that code names: one run, or every sample from a session's first run to its last
// (those between its runs included).
struct TShownRange {
    int32_t Session = 0;
    int32_t First = 0;  // store index of the first sample
    int32_t Count = 0;
};

TShownRange ShownRange(const TDataLogStore& store, int32_t code)
{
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
    return {session, first, store.RunLastSample(lastRun) - first + 1};
}

// Every array of the view count samples long, with one array of values per chart channel. Each
// is written once after, a block of samples at a time, so none is cleared first.
void SizeArrays(TRunView& view, size_t count, size_t channels)
{
    ResizeDiscarding(view.X, count);
    ResizeDiscarding(view.FrontSpeed, count);
    ResizeDiscarding(view.RearSpeed, count);
    ResizeDiscarding(view.FrontVelocity, count);
    ResizeDiscarding(view.RearVelocity, count);
    view.Values.resize(channels);
    for (TSingleDynArray& values : view.Values)
        ResizeDiscarding(values, count);
}

// Seconds since the range's first sample (firstTick) of a block's count samples: wrapping 32-bit
// milliseconds, as the store counts; a loop of its own, which the compiler turns into vector
// divisions.
void BlockTimes(const TLogSample* block, int32_t count, uint32_t firstTick, uint32_t period, double* x)
{
    for (int32_t j = 0; j < count; ++j)
        x[j] = static_cast<int32_t>((block[j].Tick - firstTick) * period) / 1000.0;
}

// The values one pass over a range works out, a block of samples at a time. The detector's inputs
// in units come first; a chart channel that shows one of them takes its value instead of working
// it out a second time.
class TRunValues {
public:
    TRunValues(TController& controller, const TDisplayArray& chartLayout) : Values(controller)
    {
        using Kind = TSampleValue::Kind;
        for (const TDisplayItem& item : kShared)
            Values.Add(item.Param, item.UnitCode, Kind::InUnit);
        FrontTravelIndex = Values.Add(epFrontTravel, 0, Kind::Base);
        RearTravelIndex = Values.Add(epRearTravel, 0, Kind::Base);
        for (const TDisplayItem& item : chartLayout) {
            const auto* same = std::find_if(std::begin(kShared), std::end(kShared), [&](const TDisplayItem& s) {
                return s.Param == item.Param && s.UnitCode == item.UnitCode;
            });
            ChannelIndex.push_back(same != std::end(kShared) ? static_cast<size_t>(same - std::begin(kShared))
                                                             : Values.Add(item.Param, item.UnitCode, Kind::InUnit));
        }
        Values.Prepare();
    }

    // Decodes a block of count samples; the controller ends holding its last sample.
    void Decode(const TLogSample* block, int32_t count) { Values.Decode(block, count); }

    // Puts the block's wheel speeds and chart values, the first at sample first, into view; NaN
    // values show as 0 in the chart.
    void KeepBlock(TRunView& view, int32_t first, int32_t count) const
    {
        std::copy_n(Values.Block(0), count, view.FrontSpeed.data() + first);
        std::copy_n(Values.Block(1), count, view.RearSpeed.data() + first);
        for (size_t c = 0; c < ChannelIndex.size(); ++c) {
            const float* shown = Values.Block(ChannelIndex[c]);
            std::transform(shown, shown + count, view.Values[c].data() + first, ZeroIfNaN);
        }
    }

    // The block's travels in metres and in percent of full travel.
    const float* FrontTravel() const { return Values.Block(FrontTravelIndex); }
    const float* RearTravel() const { return Values.Block(RearTravelIndex); }
    const float* FrontPercent() const { return Values.Block(2); }
    const float* RearPercent() const { return Values.Block(3); }

private:
    // Front and rear speed in km/h, front and rear travel in %, in this order.
    static constexpr TDisplayItem kShared[] = {{epFrontSpeed, euKmh, {}},
                                               {epRearSpeed, euKmh, {}},
                                               {epFrontTravel, euTravelPercent, {}},
                                               {epRearTravel, euTravelPercent, {}}};

    TBlockValues Values;
    size_t FrontTravelIndex = 0;
    size_t RearTravelIndex = 0;
    std::vector<size_t> ChannelIndex;  // per chart channel, the value it shows
};

// One wheel's travel velocities as its travels come in, sample by sample: sample i gives the
// velocity of i - 1. Velocities 0 and 1 and that of the last sample stay 0, and all of them
// without a sample period.
class TVelocities {
public:
    TVelocities(uint32_t samplePeriod, float* velocity)
        : Central(samplePeriod), Timed(samplePeriod != 0), Velocity(velocity)
    {
    }

    void Add(int32_t i, float travel)
    {
        if (i > 0)
            Velocity[i - 1] = Timed && i > 2 ? Central(travel, Before[0]) : 0.0f;
        Before[0] = Before[1];
        Before[1] = travel;
    }

    // After the last of n samples (n > 0).
    void Finish(int32_t n) { Velocity[n - 1] = 0; }

private:
    TCentralVelocity Central;
    bool Timed;
    float* Velocity;
    float Before[2] = {0, 0};  // travels of samples i - 2 and i - 1, metres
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
    const TShownRange range = ShownRange(store, code);
    const int32_t n = range.Count;
    view.RunCode = code;
    view.Session = range.Session;
    view.FirstSample = range.First;
    view.ShownCount = n;
    controller.ResetDecoder();
    SizeArrays(view, static_cast<size_t>(n), chartLayout.size());

    TRunValues values(controller, chartLayout);
    TEventDetector detector(config);
    TVelocities front(store.SamplePeriod, view.FrontVelocity.data());
    TVelocities rear(store.SamplePeriod, view.RearVelocity.data());
    const TLogSample* samples = store.Samples.data() + range.First;
    const uint32_t firstTick = samples[0].Tick;
    double* x = view.X.data();
    const float* frontSpeed = view.FrontSpeed.data();
    const float* rearSpeed = view.RearSpeed.data();
    // A block's times and values first, then its samples' velocities and detection in order.
    for (int32_t b = 0; b < n; b += kBlock) {
        const int32_t m = std::min(kBlock, n - b);
        BlockTimes(samples + b, m, firstTick, store.SamplePeriod, x + b);
        values.Decode(samples + b, m);
        values.KeepBlock(view, b, m);
        const float* frontTravel = values.FrontTravel();
        const float* rearTravel = values.RearTravel();
        const float* frontPercent = values.FrontPercent();
        const float* rearPercent = values.RearPercent();
        for (int32_t j = 0; j < m; ++j) {
            const int32_t i = b + j;
            front.Add(i, frontTravel[j]);
            rear.Add(i, rearTravel[j]);
            detector.Step(i, x, frontSpeed, rearSpeed, frontPercent[j] / 100.0, rearPercent[j] / 100.0);
        }
    }
    if (n > 0) {
        front.Finish(n);
        rear.Finish(n);
        detector.Finish(n, x);
    }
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

TSingleDynArray ComputeChannel(const TDataLogStore& store, TController& controller, const TDisplayItem& item,
                               int32_t firstSample, int32_t count)
{
    TSampleValue source(controller, item.Param, item.UnitCode, TSampleValue::Kind::InUnit);
    TSingleDynArray values(static_cast<size_t>(count));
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

/*
 * Converts between a channel's raw reading and its physical value under four laws, and builds the
 * named sensor catalogue from constant point tables. Voltage tables interpolate over the raw
 * reading. Resistive tables first turn the reading into the lower-leg resistance of a divider,
 * then interpolate over that resistance. The mapper interpolates a value that has already been
 * converted. The proportional law is a straight line, saved to and loaded from a stream as a range
 * record. The catalogue is converted once, and CreateSensorByName gives each new sensor its
 * entry's shared table.
 */
#include "UlmSensors.h"

#include <cmath>
#include <limits>
#include <span>
#include <utility>

namespace zkt {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Readings 0 to 1023 inclusive are accepted; the RawToValue methods here return NaN for any other
// reading.
bool RawInRange(int32_t raw) { return raw >= 0 && raw <= 1023; }

// Linear interpolation (or extrapolation) through two points.
double Interpolate(double x0, double v0, double x1, double v1, double x)
{
    // Example: through (0, 0) and (10, 100), x = 4 gives 40 and x = 12 extrapolates to 120.
    return v0 + (v1 - v0) * (x - x0) / (x1 - x0);
}

// The segment (i-1, i) whose mid value lies nearest the value, searched from the first segment
// while the next one is nearer.
template <typename Point>
size_t NearestSegment(const std::vector<Point>& points, float value)
{
    auto distance = [&](size_t i) { return std::fabs((double{points[i - 1].Value} + points[i].Value) / 2 - value); };
    // Callers supply at least two points. The scan stops at the first segment whose next neighbour
    // is not nearer: for values 0, 10, 20, 30 and value 22 the mid distances are 17, 7, 3, so
    // segment (2, 3) is chosen.
    size_t i = 1;
    while (i < points.size() - 1 && distance(i + 1) < distance(i))
        ++i;
    return i;
}

}  // namespace

// --- TVoltSensor ---

float TVoltSensor::RawToValue(int32_t raw) const
{
    if (!RawInRange(raw))
        return kNaN;
    const VoltArray& p = *Points;
    // With no points the value is 0, and with one point it is that point's value, whatever the
    // reading.
    if (p.size() < 2)
        return p.empty() ? 0.0f : p[0].Value;
    if (raw < p.front().Raw)
        return -kInf;
    if (raw > p.back().Raw)
        return kInf;
    // i becomes the first point whose Raw is not below the reading, capped at the last point: for
    // (100, 0), (500, 2), (900, 6) a reading of 700 picks i = 2 and gives 2 + 4 * 200 / 400 = 4.
    size_t i = 1;
    while (i < p.size() - 1 && p[i].Raw < raw)
        ++i;
    return static_cast<float>(Interpolate(p[i - 1].Raw, p[i - 1].Value, p[i].Raw, p[i].Value, raw));
}

int16_t TVoltSensor::ZeroRaw() const { return Points->empty() ? TSensor::ZeroRaw() : MinRaw(); }

int16_t TVoltSensor::RawSpan() const
{
    if (Points->empty())
        return TSensor::RawSpan();
    return static_cast<int16_t>(Points->back().Raw - Points->front().Raw);
}

int16_t TVoltSensor::MinRaw() const
{
    return Points->empty() ? TSensor::MinRaw() : static_cast<int16_t>(Points->front().Raw);
}

int16_t TVoltSensor::MaxRaw() const
{
    return Points->empty() ? TSensor::MaxRaw() : static_cast<int16_t>(Points->back().Raw);
}

float TVoltSensor::ValueToRaw(float value) const
{
    const VoltArray& p = *Points;
    if (p.size() < 2)
        return kNaN;
    // The inverse swaps the roles of Raw and Value and extrapolates past the table ends, so the
    // result can be fractional and fall outside 0 to 1023.
    const size_t i = NearestSegment(p, value);
    return static_cast<float>(Interpolate(p[i - 1].Value, p[i - 1].Raw, p[i].Value, p[i].Raw, value));
}

// --- TResSensor ---

float TResSensor::RawToValue(int32_t raw) const
{
    const ResArray& p = *Points;
    if (!RawInRange(raw) || Param == 0 || p.size() < 2)
        return kNaN;
    // x is the reading's fraction of 1024, and since raw is at most 1023, 1 - x never reaches
    // zero. With Param = 0.0005 (a 2000-ohm pull-up), a reading of 512 gives x = 0.5 and r = 2000
    // ohms.
    const float x = static_cast<float>(raw / 1024.0);
    const float r = static_cast<float>(x / ((1.0 - x) * Param));
    size_t i = 1;
    // Resistance falls along the table, so this finds the first point whose X is not above r,
    // capped at the last point.
    while (i < p.size() - 1 && p[i].X > r)
        ++i;
    return static_cast<float>(Interpolate(p[i - 1].X, p[i - 1].Value, p[i].X, p[i].Value, r));
}

float TResSensor::ValueToRaw(float value) const
{
    // Any conductance below 1e-8, zero and negative ones included, returns the fixed 1e8 without
    // looking at the table.
    if (Param < 1e-8)
        return 1e8f;
    const ResArray& p = *Points;
    if (p.size() < 2)
        return kNaN;
    const size_t i = NearestSegment(p, value);
    const double r = RoundHalfEven(Interpolate(p[i - 1].Value, p[i - 1].X, p[i].Value, p[i].X, value));
    // This inverts the divider law: with Param = 0.0005 and r = 2000, 1024 * 2000 / (2000 + 2000)
    // gives 512, matching the RawToValue example.
    return static_cast<float>(1024.0 * r / (1.0 / Param + r));
}

// --- TPhysMapper ---

float TPhysMapper::MapValue(float x) const
{
    const ResArray& p = *Points;
    if (p.size() < 2)
        return kNaN;
    size_t i = 1;
    // X rises along a mapper table, so this finds the first point whose X is not below x; inputs
    // beyond either end are extrapolated from the end segment.
    while (i < p.size() - 1 && p[i].X < x)
        ++i;
    return static_cast<float>(Interpolate(p[i - 1].X, p[i - 1].Value, p[i].X, p[i].Value, x));
}

// --- TProportionalSensor ---

void TProportionalSensor::SetRange(int32_t rawZero, int32_t rawFull, float fullScale)
{
    // Changed() runs only when one of the three fields differs, so applying the same range again
    // sends no notification.
    if (rawZero == RawZero && rawFull == RawFull && fullScale == FullScale)
        return;
    RawZero = rawZero;
    RawFull = rawFull;
    FullScale = fullScale;
    Changed();
}

float TProportionalSensor::RawToValue(int32_t raw) const
{
    // An empty range has no slope: no value rather than an infinity.
    if (!RawInRange(raw) || RawFull == RawZero)
        return kNaN;
    // Example: with zero 0, full 1024 and scale 100, reading 512 gives 50.
    return static_cast<float>((static_cast<double>(raw) - RawZero) * FullScale
                              / (static_cast<double>(RawFull) - RawZero));
}

int16_t TProportionalSensor::RawSpan() const
{
    // The subtraction is done in uint32_t so it wraps rather than overflowing a signed int, and
    // the cast keeps the low 16 bits; 1024 - 0 gives 1024.
    return static_cast<int16_t>(static_cast<uint32_t>(RawFull) - static_cast<uint32_t>(RawZero));
}

float TProportionalSensor::ValueToRaw(float value) const
{
    return static_cast<float>(double{value} / FullScale * (static_cast<double>(RawFull) - RawZero) + RawZero);
}

// The zero word carries all-ones upper bits as the mark of the 12-byte form; the older form had
// no full scale and a non-negative zero.
void TProportionalSensor::SaveToStream(TStream& stream) const
{
    stream.WriteLE<uint32_t>(static_cast<uint32_t>(RawZero) | 0xFFFF0000u);
    stream.WriteLE<int32_t>(RawFull);
    stream.WriteLE<float>(FullScale);
}

void TProportionalSensor::LoadFromStream(TStream& stream)
{
    // These starting values remain when the stream ends early, because ReadPlainLE keeps the bytes
    // it does not receive; an empty stream leaves w and full at 0 and the scale at 100.
    int32_t w = 0;
    int32_t full = 0;
    float fullScale = 100.0f;
    stream.ReadPlainLE(w);
    // A negative word marks the 12-byte form: its low 16 bits hold the zero (0xFFFF0010 gives 16),
    // and a full scale follows it. A non-negative word is the zero of the older form, and the
    // scale stays 100.
    const int32_t zero = w < 0 ? (w & 0xFFFF) : w;
    stream.ReadPlainLE(full);
    if (w < 0)
        stream.ReadPlainLE(fullScale);
    // Equal zero and full readings, as when nothing was read, keep the current range, but
    // FullScale is still replaced.
    if (full != zero) {
        RawZero = zero;
        RawFull = full;
    }
    FullScale = fullScale;
}

// --- Catalogue ---

namespace {

struct TCataloguePoint {
    float Value;
    float X;  // raw reading for a voltage table, resistance or input value for a resistance table
};

struct TCatalogueEntry {
    const char* Name;
    TSensorClass SensorClass;
    std::span<const TCataloguePoint> Points;
};

// Each pair is {Value, X} in field order. X rises along every Volt table and the mapper table, and
// falls along every Res table, which is the order the interpolation searches expect.
constexpr TCataloguePoint kFordEF[] = {{-40, 925021}, {-30, 496051}, {-20, 276959}, {-10, 160313}, {0, 95851},
                                       {10, 58987},   {20, 37340},   {30, 24253},   {40, 16113},   {50, 10926},
                                       {60, 7548},    {70, 5335},    {80, 3837},    {90, 2804},    {100, 2080},
                                       {110, 1364},   {120, 1191},   {130, 918},    {140, 715},    {150, 563}};
constexpr TCataloguePoint kDenso[] = {{0, 32}, {1.34f, 800}};
constexpr TCataloguePoint kGmMap[] = {{0, 32}, {1.029f, 1023}};
constexpr TCataloguePoint kGmMap3Bar[] = {{-0.0345f, 0}, {3.069f, 1023}};
constexpr TCataloguePoint kGmMap2Bar[] = {{0.014f, 4}, {1.917f, 1004}};
constexpr TCataloguePoint kBoschThrottle[] = {{-12, 0}, {108.5f, 1024}};
constexpr TCataloguePoint kBoschTmapP[] = {{0.2f, 82}, {2.5f, 953}};
constexpr TCataloguePoint kBoschTmapP1Bar[] = {{0.1f, 82}, {1.15f, 952}};
constexpr TCataloguePoint kT18[] = {{-40, 48153},   {-30, 26855},   {-20, 15614},  {-10, 9426},   {0, 5887},
                                    {10, 3791},     {20, 2511},     {30, 1715.4f}, {40, 1199.6f}, {50, 851.1f},
                                    {60, 612.3f},   {70, 446.3f},   {80, 329.5f},  {90, 246.2f},  {100, 186},
                                    {110, 142.08f}, {120, 109.65f}, {130, 85.45f}};
constexpr TCataloguePoint kFordF8[] = {{-0.29f, 0}, {12.63f, 1024}};
constexpr TCataloguePoint kUego[] = {{1.0f, 10}, {0, 921}};
constexpr TCataloguePoint kVolksVr6[] = {{-40, 21250}, {-20, 10412}, {0, 5102},  {20, 2500}, {30, 1750},
                                         {40, 1250},   {50, 900},    {60, 600},  {70, 434},  {80, 325},
                                         {90, 250},    {100, 175},   {110, 122}, {120, 86}};
constexpr TCataloguePoint kGmTemp[] = {{-40, 109400},  {-30, 54472},   {-20, 28651}, {-10, 15824}, {0, 9129},
                                       {10, 5475},     {20, 3400},     {30, 2179},   {40, 1436},   {50, 972},
                                       {60, 673},      {70, 476.4f},   {80, 343.8f}, {90, 252.6f}, {100, 188.69f},
                                       {110, 143.11f}, {120, 110.08f}, {130, 85.78f}};
constexpr TCataloguePoint kAem100[] = {{-0.85f, 0}, {7.645f, 1023}};
constexpr TCataloguePoint kVarro[] = {{-40, 44657}, {-30, 25388}, {-20, 14961}, {-10, 9133}, {0, 5716}, {10, 3682},
                                      {20, 2437},   {30, 1651},   {40, 1143},   {50, 807},   {60, 582}, {70, 426},
                                      {80, 318},    {90, 240},    {100, 183},   {110, 142},  {120, 111}};
constexpr TCataloguePoint kMcp9700[] = {{-50, 0}, {200, 512}};
constexpr TCataloguePoint kAdxl5[] = {{-8.62f, 0}, {17.5f, 1024}};
constexpr TCataloguePoint kBatCapacity[] = {{0, 9.0f},      {0.025f, 10.2f}, {0.05f, 10.86f}, {0.1f, 10.9f},
                                            {0.2f, 11.1f},  {0.4f, 11.19f},  {0.6f, 11.46f},  {0.8f, 11.82f},
                                            {0.9f, 12.21f}, {1, 12.45f}};

using enum TSensorClass;
constexpr TCatalogueEntry kSensorCatalogue[] = {
    {"Ford EF-F6AF", Res, kFordEF},
    {"Denso TN079800", Volt, kDenso},
    {"GM MAP", Volt, kGmMap},
    {"GM MAP 3bar", Volt, kGmMap3Bar},
    {"GM MAP 2bar", Volt, kGmMap2Bar},
    {"Potentiometer", Proportional, {}},
    {"Bosch Throttle Body", Volt, kBoschThrottle},
    {"Bosch TMAP-P", Volt, kBoschTmapP},
    {"Bosch TMAP-P1Bar", Volt, kBoschTmapP1Bar},
    {"Bosch TMAP-T", Res, kT18},
    {"Ford F8AF", Volt, kFordF8},
    {"EControls UEGO", Volt, kUego},
    {"Haltech-GM ECT", Res, kT18},
    {"Honda Temp", Res, kT18},
    {"BAT", Proportional, {}},
    {"Volks VR6", Res, kVolksVr6},
    {"GM Temp sensor", Res, kGmTemp},
    {"AEM 100psi", Volt, kAem100},
    {"Varro", Res, kVarro},
    {"MCP9700", Volt, kMcp9700},
    {"ADXL5", Volt, kAdxl5},
    {"BatCapacity", PhysMapper, kBatCapacity},
};

SensorInfo MakeSensorInfo(const TCatalogueEntry& entry)
{
    // Both table pointers start as empty arrays, so neither is ever null; only the one that
    // matches the class is filled.
    SensorInfo info{entry.Name, entry.SensorClass, std::make_shared<VoltArray>(), std::make_shared<ResArray>()};
    if (entry.SensorClass == Volt) {
        VoltArray table;
        for (const TCataloguePoint& p : entry.Points)
            table.push_back({static_cast<uint16_t>(p.X), p.Value});
        info.VoltTable = std::make_shared<const VoltArray>(std::move(table));
    } else {
        ResArray table;
        for (const TCataloguePoint& p : entry.Points)
            table.push_back({p.X, p.Value});
        info.ResTable = std::make_shared<const ResArray>(std::move(table));
    }
    return info;
}

}  // namespace

const std::vector<SensorInfo>& BuildSensorCatalogue()
{
    // The function-local static is built once, on the first call even when calls run concurrently,
    // and lives until the program ends. Entries that share one point array still get separate
    // tables.
    static const std::vector<SensorInfo> catalogue = [] {
        std::vector<SensorInfo> infos;
        for (const TCatalogueEntry& entry : kSensorCatalogue)
            infos.push_back(MakeSensorInfo(entry));
        return infos;
    }();
    return catalogue;
}

std::unique_ptr<TSensor> CreateSensorByName(TController* controller, const std::string& name, int32_t channel,
                                            float param)
{
    // The lookup is a linear scan, and the first entry with exactly that name wins.
    for (const SensorInfo& info : BuildSensorCatalogue()) {
        if (info.Name != name)
            continue;
        switch (info.SensorClass) {
        case Volt: {
            auto sensor = std::make_unique<TVoltSensor>(controller, name, param, channel);
            sensor->Points = info.VoltTable;
            return sensor;
        }
        case Res:
        case PhysMapper: {
            // TPhysMapper derives from TResSensor, so both classes share this branch and both take
            // the entry's resistance table.
            std::unique_ptr<TResSensor> sensor = info.SensorClass == Res
                                                     ? std::make_unique<TResSensor>(controller, name, param, channel)
                                                     : std::make_unique<TPhysMapper>(controller, name, param, channel);
            sensor->Points = info.ResTable;
            return sensor;
        }
        case Proportional: {
            auto sensor = std::make_unique<TProportionalSensor>(controller, name, param, channel);
            // Proportional entries have no table. This fixed range maps readings 0 to 1024 onto 0
            // to 100, and because the new sensor's fields start at 0, the call also runs
            // Changed().
            sensor->SetRange(0, 1024, 100.0f);
            return sensor;
        }
        case None: return nullptr;
        }
        // This line is reached only for a class value outside the listed enumerators.
        return nullptr;
    }
    return nullptr;
}

}  // namespace zkt

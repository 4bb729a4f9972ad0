#pragma once
// The sensor conversion laws and the built-in catalogue of named sensors.

#include <memory>
#include <string>
#include <vector>

#include "ECUClasses.h"

namespace zkt {

struct TVoltPoint {
    uint16_t Raw;
    float Value;
};
using VoltArray = std::vector<TVoltPoint>;  // rising Raw

struct TResPoint {
    float X;  // resistance in ohms (falling) for a TResSensor, input value (rising) for a TPhysMapper
    float Value;
};
using ResArray = std::vector<TResPoint>;

// A voltage point table over the raw reading; beyond its ends the value is infinite.
class TVoltSensor : public TSensor {
public:
    using TSensor::TSensor;
    std::shared_ptr<const VoltArray> Points = std::make_shared<VoltArray>();  // shared with the catalogue

    float RawToValue(int32_t raw) const override;
    int16_t ZeroRaw() const override;
    int16_t RawSpan() const override;
    int16_t MinRaw() const override;
    int16_t MaxRaw() const override;
    float ValueToRaw(float value) const override;
};

// A resistive sensor forming the lower leg of a divider whose pull-up has conductance Param.
class TResSensor : public TSensor {
public:
    using TSensor::TSensor;
    std::shared_ptr<const ResArray> Points = std::make_shared<ResArray>();  // shared with the catalogue

    float RawToValue(int32_t raw) const override;
    float ValueToRaw(float value) const override;
};

// Maps a physical value through a point table (the battery charge from the battery volts).
class TPhysMapper : public TResSensor {
public:
    using TResSensor::TResSensor;
    float MapValue(float x) const override;
};

// A linear law: FullScale at RawFull, 0 at RawZero.
class TProportionalSensor : public TSensor {
public:
    using TSensor::TSensor;
    int32_t RawZero = 0;
    int32_t RawFull = 0;
    float FullScale = 0;

    void SetRange(int32_t rawZero, int32_t rawFull, float fullScale);

    float RawToValue(int32_t raw) const override;
    int16_t ZeroRaw() const override { return static_cast<int16_t>(RawZero); }
    int16_t RawSpan() const override;
    float ValueToRaw(float value) const override;
    // The 12-byte range record; an older 8-byte form without the full scale is read too.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
};

enum class TSensorClass { None, Volt, Res, PhysMapper, Proportional };

struct SensorInfo {
    std::string Name;
    TSensorClass SensorClass;
    std::shared_ptr<const VoltArray> VoltTable;
    std::shared_ptr<const ResArray> ResTable;
};

// The built-in catalogue as SensorInfo records, built on the first call and kept until the
// program ends.
const std::vector<SensorInfo>& BuildSensorCatalogue();

// A new sensor of the catalogue entry named exactly Name (case-sensitive); nullptr when there is
// none or its class is unknown.
std::unique_ptr<TSensor> CreateSensorByName(TController* controller, const std::string& name, int32_t channel,
                                            float param);

}  // namespace zkt

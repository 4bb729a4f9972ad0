/*
 * Converts the analysis settings between the record of fractions and speeds, the dialog's
 * whole-number controls, and the settings file's "Config" section. AnalysisControls and
 * AnalysisFromControls scale the fractions by 100 in opposite directions, and CheckLimits tests
 * the controls before a record is built from them. ReadAnalysisConfig and WriteAnalysisConfig walk
 * one table of float keys through member pointers, so each float field in that table is both read
 * and written under the same key.
 */
#include "AnalysisSettings.h"

#include <bit>

#include "SysUtils.h"

namespace zkt {

namespace {

// A value TryRound32 cannot round, such as NaN, shows as 0. For example, 0.8f * 100.0 is about
// 80.0000012 and shows as 80.
int32_t Shown(double value) { return TryRound32(value).value_or(0); }

// The settings file's keys, in the order they are written; the defaults are TAnalysisConfig's.
constexpr const char* kSection = "Config";
struct TFloatKey {
    const char* Name;
    // A member pointer lets one table drive both reading and writing of the same field.
    float TAnalysisConfig::*Field;
};
// The keys are written in this order, which differs from the record's field order.
constexpr TFloatKey kFloatKeys[] = {{"FRSpeedFactor", &TAnalysisConfig::FRSpeedFactor},
                                    {"MinSpeed", &TAnalysisConfig::MinSpeed},
                                    {"MaxDecel", &TAnalysisConfig::MaxDecel},
                                    {"FrontSoftLimit", &TAnalysisConfig::FrontSoftLimit},
                                    {"FrontHardLimit", &TAnalysisConfig::FrontHardLimit},
                                    {"RearSoftLimit", &TAnalysisConfig::RearSoftLimit},
                                    {"RearHardLimit", &TAnalysisConfig::RearHardLimit}};
constexpr const char* kInvertedKey = "InvertedSuspension";

}  // namespace

TAnalysisControls AnalysisControls(const TAnalysisConfig& config)
{
    // Multiplying by 100.0 works in double before rounding.
    return {Shown(config.FrontSoftLimit * 100.0),
            Shown(config.FrontHardLimit * 100.0),
            Shown(config.RearSoftLimit * 100.0),
            Shown(config.RearHardLimit * 100.0),
            Shown(config.FRSpeedFactor * 100.0),
            Shown(config.MinSpeed),
            Shown(config.MaxDecel),
            config.InvertedSuspension};
}

TAnalysisConfig AnalysisFromControls(const TAnalysisControls& controls)
{
    // The division is done in double and then narrowed to float, so 85 becomes 0.85f.
    auto fraction = [](int32_t percent) { return static_cast<float>(percent / 100.0); };
    TAnalysisConfig config;
    config.FrontSoftLimit = fraction(controls.FrontSoftLimit);
    config.FrontHardLimit = fraction(controls.FrontHardLimit);
    config.RearSoftLimit = fraction(controls.RearSoftLimit);
    config.RearHardLimit = fraction(controls.RearHardLimit);
    // The dialog's FRMaxRatio control holds the record's FRSpeedFactor.
    config.FRSpeedFactor = fraction(controls.FRMaxRatio);
    config.MinSpeed = static_cast<float>(controls.MinSpeed);
    config.MaxDecel = static_cast<float>(controls.MaxDecel);
    config.InvertedSuspension = controls.InvertedSuspension;
    return config;
}

bool SameAnalysisConfig(const TAnalysisConfig& a, const TAnalysisConfig& b)
{
    // Comparing bit patterns makes a NaN equal to an identical NaN, and makes 0.0 differ from
    // -0.0.
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    return bits(a.FrontSoftLimit) == bits(b.FrontSoftLimit) && bits(a.FrontHardLimit) == bits(b.FrontHardLimit)
           && bits(a.RearSoftLimit) == bits(b.RearSoftLimit) && bits(a.RearHardLimit) == bits(b.RearHardLimit)
           && bits(a.FRSpeedFactor) == bits(b.FRSpeedFactor) && bits(a.MinSpeed) == bits(b.MinSpeed)
           && bits(a.MaxDecel) == bits(b.MaxDecel) && a.InvertedSuspension == b.InvertedSuspension;
}

std::optional<TLimitViolation> CheckLimits(const TAnalysisControls& controls)
{
    // The test is strict, so equal soft and hard limits pass; the front pair is checked and
    // reported before the rear pair.
    if (controls.FrontSoftLimit > controls.FrontHardLimit)
        return TLimitViolation{"You must set the front hard limit higher than soft limit", TLimitField::FrontHardLimit};
    if (controls.RearSoftLimit > controls.RearHardLimit)
        return TLimitViolation{"You must set the rear hard limit higher than soft limit", TLimitField::RearHardLimit};
    return std::nullopt;
}

TAnalysisConfig ReadAnalysisConfig(const TMemIniFile& ini)
{
    TAnalysisConfig config;
    for (const TFloatKey& key : kFloatKeys)
        config.*key.Field = static_cast<float>(ini.ReadFloat(kSection, key.Name, config.*key.Field));
    config.InvertedSuspension = ini.ReadBool(kSection, kInvertedKey, config.InvertedSuspension);
    return config;
}

void WriteAnalysisConfig(TMemIniFile& ini, const TAnalysisConfig& config)
{
    for (const TFloatKey& key : kFloatKeys)
        ini.WriteFloat(kSection, key.Name, config.*key.Field);
    ini.WriteBool(kSection, kInvertedKey, config.InvertedSuspension);
}

}  // namespace zkt

// The configuration stream of TController: "ZKT2cr0" followed by tagged blocks, ending with tag 0.

#include <algorithm>
#include <cstring>

#include "ECUClasses.h"
#include "UlmSensors.h"

namespace zkt {

namespace {

constexpr char kMagic[7] = {'Z', 'K', 'T', '2', 'c', 'r', '0'};

enum : uint8_t {
    tagEnd = 0,
    tagConfig = 2,
    tagModel = 3,
    tagSensors = 4,
    tagGuid = 6,
    tagChannelParams = 7,
    tagLogSetup = 8,
};

void WriteBlockHeader(TStream& stream, uint8_t tag, uint16_t length)
{
    stream.WriteLE<uint8_t>(tag);
    stream.WriteLE<uint16_t>(length);
}

void Skip(TStream& stream, int64_t count) { stream.Seek(count, TSeekOrigin::Current); }

uint16_t ReadLength(TStream& stream)
{
    uint16_t length = 0;
    stream.ReadPlainLE(length);
    return length;
}

// Reads min(length, size) bytes over the start of the record and skips the rest of the block.
void ReadRecordBlock(TStream& stream, void* record, size_t size)
{
    const uint16_t length = ReadLength(stream);
    const size_t take = std::min<size_t>(length, size);
    stream.Read(record, take);
    Skip(stream, static_cast<int64_t>(length - take));
}

// The end of the stream ends the blocks as tag 0 does.
uint8_t NextTag(TStream& stream)
{
    uint8_t tag = tagEnd;
    if (stream.Remaining() > 0)
        stream.ReadPlainLE(tag);
    return tag;
}

// The channel parameters, applied after the last block; only whole values count.
std::vector<float> ReadChannelParamsBlock(TStream& stream)
{
    const uint16_t length = ReadLength(stream);
    const int64_t next = stream.Position() + length;
    std::vector<float> params(length / sizeof(float), 0.0f);
    const size_t got = stream.Read(params.data(), params.size() * sizeof(float));
    params.resize(got / sizeof(float));
    stream.SetPosition(next);
    return params;
}

}  // namespace

void WriteGuid(TStream& stream, const TGuid& guid)
{
    stream.WriteLE(guid.D1);
    stream.WriteLE(guid.D2);
    stream.WriteLE(guid.D3);
    stream.WriteBuffer(guid.D4.data(), guid.D4.size());
}

void ReadGuid(TStream& stream, TGuid& guid)
{
    stream.ReadPlainLE(guid.D1);
    stream.ReadPlainLE(guid.D2);
    stream.ReadPlainLE(guid.D3);
    stream.Read(guid.D4.data(), guid.D4.size());
}

void TController::WriteStreamString(TStream& stream, const std::string& s)
{
    const uint16_t length = static_cast<uint16_t>(std::min<size_t>(s.size(), 0xFFFF));
    stream.WriteLE(length);
    stream.WriteBuffer(s.data(), length);
}

bool TController::ReadStreamString(TStream& stream, std::string& s)
{
    uint16_t length = 0;
    if (stream.ReadPlainLE(length) < sizeof length)
        return false;
    s.resize(length);
    const size_t got = stream.Read(s.data(), length);
    s.resize(got);
    return got == length;
}

void TController::SaveToStream(TStream& stream)
{
    stream.WriteBuffer(kMagic, sizeof kMagic);

    WriteBlockHeader(stream, tagConfig, sizeof Config);
    stream.WriteBuffer(&Config, sizeof Config);

    WriteBlockHeader(stream, tagModel, sizeof Model);
    stream.WriteLE(Model);

    stream.WriteLE<uint8_t>(tagSensors);
    const auto occupied = std::count_if(Sensors.begin(), Sensors.end(), [](const auto& s) { return s != nullptr; });
    stream.WriteLE(static_cast<uint16_t>(occupied));
    for (int slot = 0; slot < kSensorSlots; ++slot) {
        const TSensor* sensor = Sensors[slot].get();
        if (sensor == nullptr)
            continue;
        stream.WriteLE(static_cast<uint8_t>(slot));
        stream.WriteLE(static_cast<uint16_t>(sensor->Channel));
        WriteStreamString(stream, sensor->Name);
        sensor->SaveToStream(stream);
    }

    WriteBlockHeader(stream, tagGuid, 16);
    WriteGuid(stream, GetConfigGuid());

    WriteBlockHeader(stream, tagChannelParams, static_cast<uint16_t>(Inputs.size() * sizeof(float)));
    for (const TEcuAnInput& input : Inputs)
        stream.WriteLE(input.Param);

    WriteBlockHeader(stream, tagLogSetup, sizeof LogSetup);
    stream.WriteBuffer(&LogSetup, sizeof LogSetup);

    stream.WriteLE<uint8_t>(tagEnd);
}

// The sensor slot block. An entry cut short by the end of the stream makes no sensor.
void TController::ReadSensorBlock(TStream& stream)
{
    uint16_t count = 0;
    stream.ReadPlainLE(count);
    for (uint16_t n = 0; n < count; ++n) {
        uint8_t slot = 0;
        uint16_t channel = 0;
        std::string name;
        if (stream.ReadPlainLE(slot) < sizeof slot)
            return;
        if (slot >= kSensorSlots)
            throw Exception("Invalid stream format");
        if (stream.ReadPlainLE(channel) < sizeof channel || !ReadStreamString(stream, name))
            return;
        std::unique_ptr<TSensor> sensor = CreateSensorByName(this, name, channel, 0.0f);
        // A name the catalogue does not hold is taken to carry no sensor data.
        if (sensor)
            sensor->LoadFromStream(stream);
        Sensors[slot] = std::move(sensor);
    }
}

void TController::ReadConfigBlock(TStream& stream)
{
    TConfigRecord rec{};
    ReadRecordBlock(stream, &rec, sizeof rec);
    SetConfigRecord(rec);
}

// A block shorter than 4 bytes holds the model's low bytes; a longer one is skipped, as reading
// on into the next block would put the reader out of step with the blocks. Bytes the block gives
// but the stream has lost keep their previous content, as in every field.
void TController::ReadModelBlock(TStream& stream, uint32_t oldModel)
{
    const uint16_t length = ReadLength(stream);
    if (length <= sizeof Model) {
        uint8_t bytes[sizeof Model] = {};
        for (size_t k = 0; k < length; ++k)
            bytes[k] = static_cast<uint8_t>(Model >> (8 * k));
        stream.Read(bytes, length);
        Model = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    } else {
        Skip(stream, length);
    }
    if (Model != oldModel)
        SetupDeviceModel();
}

// The GUID counts only when the block holds all 16 bytes.
void TController::ReadGuidBlock(TStream& stream)
{
    uint16_t length = ReadLength(stream);
    if (length >= 16) {
        ReadGuid(stream, ConfigGuid);
        GuidValid = true;
        length -= 16;
    }
    Skip(stream, length);
}

// The blocks up to tag 0 or the end of the stream; an unknown tag's block is skipped.
void TController::ReadBlocks(TStream& stream)
{
    LogSetup = kDefaultLogSetup;
    for (int slot : {slotAccel0, slotAccel1, slotAccel2, slotFrontTravel, slotRearTravel, slotAtmPressure})
        Sensors[slot].reset();
    const uint32_t oldModel = Model;
    ClearGuid(ConfigGuid);
    GuidValid = false;
    std::vector<float> pending;

    for (uint8_t tag = NextTag(stream); tag != tagEnd; tag = NextTag(stream)) {
        switch (tag) {
        case tagConfig: ReadConfigBlock(stream); break;
        case tagModel: ReadModelBlock(stream, oldModel); break;
        case tagSensors: ReadSensorBlock(stream); break;
        case tagGuid: ReadGuidBlock(stream); break;
        case tagChannelParams: pending = ReadChannelParamsBlock(stream); break;
        case tagLogSetup: ReadRecordBlock(stream, &LogSetup, sizeof LogSetup); break;
        default: Skip(stream, ReadLength(stream)); break;
        }
    }

    ConfigValid = Model == oldModel && GuidValid && Connected && ConfigGuid == DeviceGuid;
    ApplyPendingParams(pending);
    Notify(cfConfiguration);
}

void TController::LoadFromStream(TStream& stream)
{
    char magic[sizeof kMagic] = {};
    if (stream.Read(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kMagic, sizeof magic) != 0)
        throw Exception("Invalid stream format");

    // Reading never burns: Loading is still true while the bracket closes, and false after it
    // on every path.
    struct TLoading {
        bool& Flag;
        explicit TLoading(bool& flag) : Flag(flag) { Flag = true; }
        ~TLoading() { Flag = false; }
    } loading(Loading);
    const TControllerUpdate update(*this);
    ReadBlocks(stream);
}

// A connected controller keeps the parameters read from the logger; the slot sensors then take
// the parameters of their channels.
void TController::ApplyPendingParams(const std::vector<float>& pending)
{
    if (!Connected) {
        const size_t n = std::min(pending.size(), Inputs.size());
        for (size_t i = 0; i < n; ++i)
            Inputs[i].Param = pending[i];
    }
    CopyChannelParamsToSensors();
}

void TController::CopyChannelParamsToSensors()
{
    for (const auto& sensor : Sensors) {
        if (sensor && ChannelIn(*sensor, Inputs.size()))
            sensor->Param = Inputs[sensor->Channel].Param;
    }
}

}  // namespace zkt

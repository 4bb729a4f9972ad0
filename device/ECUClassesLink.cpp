/*
 * Carries out the controller's side of the logger protocol over the attached channel. Commands go
 * out through SendEchoedCommand, either at once or through the polling thread's queue, with
 * parameters staged in the controller's parameter stream and taken whole by the next command.
 * Identify, which the polling thread runs through the user-interface thread, checks the
 * identification text and then reads the configuration image, the logging set-up and the log
 * status. BuildConfigImage and Burn write the image and the set-up back while polling is paused.
 */
#include "ECUClassesLink.h"

#include <algorithm>

#include "Diagnostics.h"

namespace zkt {

namespace {

// Fills a zeroed T with exactly sizeof(T) reply bytes and turns them from little-endian into host
// order.
template <typename T>
T ReadReply(ICommChannel& comm)
{
    T value{};
    comm.Read(&value, sizeof value);
    return TStream::FromLittleEndian(value);
}

// Bytes of the log memory for each memory code of the log status; 0 for an unknown code.
uint32_t LogCapacityOf(uint8_t memoryCode)
{
    switch (memoryCode) {
    case 1: return 2 * 1024 * 1024;
    case 2: return 4 * 1024 * 1024;
    case 3: return 8 * 1024 * 1024;
    case 4: return 32 * 1024 * 1024;
    default: return 0;
    }
}

// The parameters the logger's first travel channels get when its image holds none.
constexpr float kDefaultFrontParam = 1.0f / 5110;
constexpr float kDefaultRearParam = 1.0f / 27000;

}  // namespace

TControllerLink::TControllerLink(TController& controller, UiSync& ui) : Controller(controller), Ui(ui) {}

// The polling thread keeps a reference to this link, so it is stopped and joined before the link
// goes.
TControllerLink::~TControllerLink() { StopPolling(); }

TControllerLink& LinkOf(TController& controller)
{
    // A hook of another type is replaced by a new link that the controller then owns; the returned
    // reference lasts as long as the controller keeps it.
    if (auto* link = dynamic_cast<TControllerLink*>(controller.GetLink()))
        return *link;
    auto link = std::make_unique<TControllerLink>(controller);
    TControllerLink& made = *link;
    controller.SetLink(std::move(link));
    return made;
}

// --- Command exchange ---

ICommChannel& TControllerLink::Channel()
{
    if (!Comm)
        throw Exception("No communication channel opened");
    return *Comm;
}

TMemoryStream& TControllerLink::ParamStream()
{
    if (!Controller.ParamStream)
        Controller.ParamStream = std::make_unique<TMemoryStream>();
    return *Controller.ParamStream;
}

void TControllerLink::SendCommand(uint8_t cmd, std::span<const uint8_t> params)
{
    SendEchoedCommand(Channel(), cmd, params);
}

std::vector<uint8_t> TControllerLink::TakeParams()
{
    TMemoryStream& stage = ParamStream();
    // Only the bytes up to the position count, because a longer earlier staging may still lie
    // beyond it.
    std::vector<uint8_t> params(stage.Memory(), stage.Memory() + stage.Position());
    stage.SetPosition(0);
    return params;
}

void TControllerLink::SendParamCommand(uint8_t cmd)
{
    // Take the staged bytes before sending, so that a failed send never leaves them for the next
    // command.
    SendCommand(cmd, TakeParams());
}

void TControllerLink::QueueCommand(uint8_t cmd, std::span<const uint8_t> params)
{
    TMemoryStream& stage = ParamStream();
    stage.SetPosition(0);
    stage.WriteBuffer(params.data(), params.size());
    // This queues even while polling is paused; the record then stays queued while the pause
    // lasts.
    if (CommThread)
        CommThread->Enqueue(cmd);
    else
        SendParamCommand(cmd);
}

void TControllerLink::SendOrQueue(uint8_t cmd)
{
    // A paused thread runs no queue, so the command goes out on this thread instead.
    if (CommThread && !CommThread->IsPaused())
        CommThread->Enqueue(cmd);
    else
        SendParamCommand(cmd);
}

void TControllerLink::BeginLogAccess()
{
    // Set before sending, so a send that fails after the logger took the command still leaves the
    // flag for the polling thread.
    LogAccessOpen = true;
    SendCommand(cmdBeginLogAccess, {});
}

void TControllerLink::EndLogAccess()
{
    SendCommand(cmdEndLogAccess, {});
    LogAccessOpen = false;
}

// --- Polling ---

void TControllerLink::StopPolling() { CommThread.reset(); }

void TControllerLink::StartPolling()
{
    if (!CommThread)
        CommThread = std::make_unique<TEcuCommThread>(*this, Comm, Ui);
    CommThread->Restart();
}

void TControllerLink::SetComm(ICommChannelPtr channel)
{
    if (channel == Comm)
        return;
    // The thread was given its own copy of the channel pointer, so it must stop before another
    // channel takes its place.
    StopPolling();
    Comm = std::move(channel);
    if (Comm && Controller.Active)
        StartPolling();
}

void TControllerLink::SetActive(bool value)
{
    Controller.Active = value;
    // Clearing the flag stops nothing here; the thread pauses itself at the next connection loss.
    if (value && Comm)
        StartPolling();
}

void TControllerLink::Connect()
{
    if (Comm)
        StartPolling();
}

void TControllerLink::PauseComm()
{
    if (CommThread)
        CommThread->BeginPause();
}

void TControllerLink::ResumeComm()
{
    if (CommThread)
        CommThread->EndPause();
}

// --- Identification and the configuration image ---

int32_t FirmwareVersionOf(const std::string& idText)
{
    // The character's code as a byte: char is signed here.
    const int32_t major = idText.size() >= 6 ? static_cast<uint8_t>(idText[5]) - '0' : 0;
    int32_t minor = 0;
    // Positions 8 and 9 may hold one digit or none: "ZKT R3.1" gives 301, and "ZKT R3" gives 300.
    const std::string digits = idText.size() > 7 ? idText.substr(7, 2) : std::string();
    // A non-digit among them, as in "ZKT R3.1x", leaves the minor number at 0.
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        minor = std::stoi(digits);
    return major * 100 + minor;
}

bool IsLoggerIdentity(const std::string& idText) { return idText.compare(0, 5, "ZKT R") == 0; }

void TControllerLink::Identify()
{
    TController& c = Controller;
    // These are cleared first, so a failure part-way never leaves them over from an earlier
    // identification.
    c.ConfigValid = false;
    TController::ClearGuid(c.DeviceGuid);
    c.SpeedStateValid = false;
    c.ConfigTime = 0;
    const bool wasConnected = c.Connected;
    const uint32_t oldModel = c.Model;
    bool setupRead = false;
    // A failed automatic burn or listener at the close of the bracket leaves the outcome as it
    // is; only the diagnostics output tells of it.
    try {
        const TControllerUpdate update(c);
        c.Connected = false;
        try {
            if (!IsLoggerIdentity(c.IdString))
                throw EcuException("Not a ZKT");
            c.Model = 7;
            c.FirmwareVersion = FirmwareVersionOf(c.IdString);
            if (c.Model != oldModel)
                c.SetupDeviceModel();
            for (TEcuAnInput& input : c.Inputs)
                input.Param = 0;

            SendCommand(cmdReadConfigImage, {});
            // The image had no parameter block, so the first two channels take the defaults.
            if (!ReadConfigImage() && c.Inputs.size() >= 2) {
                c.Inputs[0].Param = kDefaultFrontParam;
                c.Inputs[1].Param = kDefaultRearParam;
            }
            c.CopyChannelParamsToSensors();
            c.Connected = true;
            c.ConfigValid = true;

            // Take the logging set-up only when it came whole.
            const uint8_t length[] = {sizeof(TLogSetup), 0};
            SendCommand(cmdReadLogSetup, length);
            TLogSetup setup;
            Channel().Read(&setup, sizeof setup);
            // Assigned only after the whole block was read, so a failed read keeps the previous
            // set-up.
            c.LogSetup = setup;
            setupRead = true;

            ReadLogStatus();
        } catch (...) {
            // The outcome shows in Connected; the polling thread asks again when it is false.
        }
        if (c.Connected != wasConnected)
            c.Notify(cfConnection);
        // Set while update is still in scope, so an automatic burn run at its close sees it; the
        // reset below limits it to this identification.
        SkipAutoBurn = !setupRead;
    } catch (const std::exception& e) {
        DebugOutput(std::string("Identification: ") + e.what());
    } catch (...) {
        DebugOutput("Identification: unknown exception");
    }
    SkipAutoBurn = false;
}

void TControllerLink::ReadLogStatus()
{
    ICommChannel& comm = Channel();
    SendCommand(cmdLogStatus, {});
    // Every reply field is read, whether used or not, so the next reply starts in the right place.
    ReadReply<uint32_t>(comm);  // write address
    Controller.SessionStartAddress = ReadReply<uint32_t>(comm);
    ReadReply<uint8_t>(comm);  // tick period
    Controller.LogCapacity = LogCapacityOf(ReadReply<uint8_t>(comm));
    // The device tick follows only above version 100: "ZKT R1.00" gives 100 and so no tick.
    if (Controller.FirmwareVersion > 100)
        ReadReply<uint32_t>(comm);  // device tick
}

bool TControllerLink::ReadConfigImage()
{
    TController& c = Controller;
    ICommChannel& comm = Channel();
    // A length with its top bit set reads as negative: no image follows it.
    const auto length = static_cast<int16_t>(ReadReply<uint16_t>(comm));
    // A length of 0x8000 reads as -32768 and gives no bytes.
    std::vector<uint8_t> bytes(std::max<int16_t>(length, 0));
    if (!bytes.empty())
        comm.Read(bytes.data(), static_cast<int>(bytes.size()));
    const TConfigImage image = ParseConfigImage(bytes);

    if (image.Guid) {
        c.DeviceGuid = *image.Guid;
        if (c.GuidValid && c.ConfigGuid == c.DeviceGuid)
            c.ConfigValid = true;
    }
    if (image.Params) {
        // Extra parameters are dropped, and channels beyond the image's count keep their earlier
        // values.
        const size_t n = std::min(image.Params->size(), c.Inputs.size());
        for (size_t i = 0; i < n; ++i)
            c.Inputs[i].Param = (*image.Params)[i];
    }
    if (image.Time)
        c.ConfigTime = *image.Time;
    if (image.Config)
        c.SetConfigRecord(*image.Config);
    return image.Params.has_value();
}

// Each field counts only when the bytes left hold it whole. A wrong magic, or a GUID or time cut
// short, ends the image: nothing after it counts.
TConfigImage ParseConfigImage(std::span<const uint8_t> bytes)
{
    TConfigImage image;
    TBytesView view(bytes);
    // The image needs more than the 4 magic bytes; the length test also keeps the magic from being
    // read past the end.
    if (view.Remaining() <= 4 || view.ReadLE<uint32_t>() != TControllerLink::kImageMagic)
        return image;

    if (view.Remaining() < 16)
        return image;
    image.Guid.emplace();
    ReadGuid(view, *image.Guid);

    if (view.Remaining() >= 2) {
        // A count of 0xFFFF reads as -1, so the block is present but empty.
        const auto count = static_cast<int16_t>(view.ReadLE<uint16_t>());
        std::vector<float>& params = image.Params.emplace();
        // A float cut short ends the list, and the bytes left then fall to the time check.
        for (int i = 0; i < count && view.Remaining() >= 4; ++i)
            params.push_back(view.ReadLE<float>());
    }

    if (view.Remaining() < 8)
        return image;
    image.Time = view.ReadLE<double>();

    if (view.Remaining() >= 2) {
        TConfigRecord& record = image.Config.emplace();
        const uint16_t length = view.ReadLE<uint16_t>();
        // The record takes the smallest of its declared length, the bytes left and its own size,
        // so an overlong length never overruns it.
        view.Read(&record, std::min<size_t>({length, static_cast<size_t>(view.Remaining()), sizeof record}));
    }
    return image;
}

void TControllerLink::BuildConfigImage()
{
    TController& c = Controller;
    if (!c.ConfigImage)
        c.ConfigImage = std::make_unique<TMemoryStream>();
    TMemoryStream& image = *c.ConfigImage;
    image.SetPosition(0);
    image.WriteLE<uint16_t>(0);  // the length, filled in at the end
    image.WriteLE<uint32_t>(kImageMagic);
    WriteGuid(image, c.GetConfigGuid());
    image.WriteLE<uint16_t>(static_cast<uint16_t>(c.Inputs.size()));
    for (const TEcuAnInput& input : c.Inputs)
        image.WriteLE<float>(input.Param);
    const TDateTime time = Now();
    image.WriteLE<double>(time);
    image.WriteLE<uint16_t>(sizeof c.Config);
    image.WriteBuffer(&c.Config, sizeof c.Config);
    // The stream is reused, so trimming drops the tail of a longer earlier image.
    image.SetSize(static_cast<size_t>(image.Position()));
    image.SetPosition(0);
    // The length counts what follows it; with two inputs that is 40 bytes plus the record.
    image.WriteLE<uint16_t>(static_cast<uint16_t>(image.Size() - 2));
    c.ConfigTime = time;
}

// --- Burning ---

void TControllerLink::AutoBurn()
{
    if (!SkipAutoBurn)
        Burn();
}

void TControllerLink::Burn()
{
    if (!Controller.Connected)
        throw Exception("Must be connected for burning operation");
    ICommChannel& comm = Channel();
    const int readTimeout = comm.GetReadTimeout();
    // BeginPause waits until the polling thread is idle, so the thread no longer touches the
    // channel during the burn.
    PauseComm();
    try {
        TMemoryStream& stage = ParamStream();
        stage.SetPosition(0);
        stage.WriteLE<uint16_t>(sizeof(TLogSetup));
        stage.WriteBuffer(&Controller.LogSetup, sizeof(TLogSetup));
        SendParamCommand(cmdWriteLogSetup);
        if (!Controller.Connected)
            throw Exception("No longer connected");
        BuildConfigImage();
        SendCommand(cmdWriteConfigImage, Controller.ConfigImage->Bytes());
        comm.SetReadTimeout(BurnAckTimeout);
        uint8_t acknowledgement;
        // Only the arrival of one byte is awaited; its value is not examined.
        comm.Read(&acknowledgement, 1);
    } catch (...) {
        // Both exits restore the read time-out and end the pause, so polling resumes after a
        // failed burn too.
        comm.SetReadTimeout(readTimeout);
        ResumeComm();
        throw;
    }
    comm.SetReadTimeout(readTimeout);
    ResumeComm();
}

}  // namespace zkt

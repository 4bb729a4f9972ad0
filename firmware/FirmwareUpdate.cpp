/*
 * Drives the logger's bootloader over one transport: a probe sends the identification request, and
 * the form of the reply tells the application from the bootloader. A programming run first loads
 * the whole HEX file into rows. It then switches modes with retries, erases and writes each row,
 * reads each one back, and switches back. Each stage goes to the caller's callback. A false return
 * becomes the private TStop exception, which unwinds to Program and ends the run as Stopped.
 */
#include "FirmwareUpdate.h"

#include "EcuCommands.h"
#include "HexParser.h"
#include "Streams.h"

namespace zkt {

namespace {

std::vector<std::string> ReadLines(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    // The whole file is read at once and split afterwards, so CR, LF and CR LF line ends are all
    // accepted.
    std::string text(static_cast<size_t>(file.Size()), '\0');
    file.ReadBuffer(text.data(), text.size());
    return SplitLines(text);
}

}  // namespace

TFirmwareUpdate::TFirmwareUpdate(ICommChannelPtr comm) : comm_(std::move(comm)) {}

void TFirmwareUpdate::FlushInput() { DrainInput(*comm_); }

void TFirmwareUpdate::Probe()
{
    try {
        idReply_ = RequestIdentification(*comm_);
        answered_ = true;
    } catch (const std::exception&) {
        idReply_.clear();
        answered_ = false;
    }
}

bool TFirmwareUpdate::InBootloader() const { return BootloaderEraseMode(idReply_) != 0; }

TBootloaderId TFirmwareUpdate::ReadBootloaderId()
{
    FlushInput();
    const uint8_t cmd = bootReadId;
    comm_->Write(&cmd, 1, false);
    uint8_t bytes[8];
    comm_->Read(bytes, sizeof bytes);
    TBootloaderId id;
    // Byte 0 ends lowest: the bytes 01 02 03 04 05 06 07 08 give 0x0807060504030201.
    for (int i = 7; i >= 0; --i)
        id.Value = id.Value << 8 | bytes[i];
    uint8_t echo = 0;
    comm_->Read(&echo, 1);
    id.EchoRight = echo == bootReadId;
    return id;
}

void TFirmwareUpdate::SwitchMode()
{
    const uint8_t cmd = bootSwitch;
    comm_->Write(&cmd, 1, false);
}

bool TFirmwareUpdate::EnterBootloader(const TFlashCallback& progress)
{
    for (int attempt = 0; attempt < kSwitchAttempts; ++attempt) {
        // After a probe without an answer the logger may be switching already: a second switch
        // would take it back.
        if (attempt == 0 || answered_)
            SwitchMode();
        Probe();
        Report(progress, TFlashStage::Probed);
        if (InBootloader())
            return true;
    }
    return false;
}

void TFirmwareUpdate::Report(const TFlashCallback& progress, TFlashStage stage, int percent)
{
    if (!progress({stage, percent}))
        throw TStop{};
}

TFlashResult TFirmwareUpdate::Program(const std::string& fileName, const TFlashCallback& progress)
{
    FlushInput();
    comm_->SetReadTimeout(kReadTimeoutMs);
    Tp33CodeRows rows;
    rows.LoadFromStrings(ReadLines(fileName));
    try {
        // The last probe decides, whoever made it: a logger already found in its bootloader is not
        // switched, and Connecting is not reported.
        if (!InBootloader()) {
            Report(progress, TFlashStage::Connecting);
            if (!EnterBootloader(progress))
                return TFlashResult::NoBootloader;
            Report(progress, TFlashStage::Connected);
        }
        // The digit in the bootloader's reply decides whether an erase clears one row or a block
        // of eight.
        rows.EraseMode = BootloaderEraseMode(idReply_);
        Report(progress, TFlashStage::Programming);
        for (int i = 0; i < rows.RowCount(); ++i) {
            rows.ProgramRow(*comm_, i);
            // Percent comes from the row's index, so with 4 rows the reports read 0, 25, 50 and
            // 75, and 100 never appears.
            Report(progress, TFlashStage::RowProgrammed, i * 100 / rows.RowCount());
        }
        Report(progress, TFlashStage::Verifying);
        for (int i = 0; i < rows.RowCount(); ++i) {
            rows.VerifyRow(*comm_, i);
            Report(progress, TFlashStage::RowVerified, i * 100 / rows.RowCount());
        }
        Report(progress, TFlashStage::SwitchingBack);
    } catch (const TStop&) {
        return TFlashResult::Stopped;
    }
    SwitchMode();
    Probe();
    // The logger runs its application again: nothing is left to stop.
    progress({TFlashStage::Probed});
    progress({TFlashStage::SwitchedBack});
    return TFlashResult::Programmed;
}

}  // namespace zkt

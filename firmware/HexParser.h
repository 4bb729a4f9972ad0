#pragma once
// A firmware image for the logger's processor as program-memory rows, read from the lines of an
// Intel HEX file, and the bootloader operations that write and read back one row.
//
// The target memory is addressed in 16-bit units. A 24-bit program word takes two units: the
// even one holds its low 16 bits, the odd one its high 8 bits (the unit's high byte is always 0).
// A row is 128 units (64 words); HEX byte addresses are twice the unit addresses.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SysUtils.h"
#include "rcComm.h"

namespace zkt {

// A malformed HEX line; the message names the line (counted from 0) and what is wrong with it.
class EFormatError : public Exception {
public:
    using Exception::Exception;
};

// The bootloader's one-byte commands. Addresses are 3-byte little-endian unit addresses; every
// reply but the identification ends with the echo of the command byte, after any data.
enum : uint8_t {
    bootIdentify = 0x00,  // no echo; a NUL-terminated text, "KXB" and the erase mode digit
    bootReadRow = 0x02,   // row address; reply the row's 192 wire bytes
    bootWriteRow = 0x03,  // row address, the row's 192 wire bytes
    bootErase = 0x04,     // row address
    bootReadId = 0x09,    // reply 8 bytes of identification
    bootSwitch = 0x0A,    // no reply: application to bootloader or back
};

// Index 0: the row number (unit address div 128); 1..128: the row's units.
using TCodeRow = std::array<uint16_t, 129>;

class Tp33CodeRows {
public:
    static constexpr int kRowUnits = 128;
    // On the wire an even unit takes 2 bytes (low, high), an odd unit 1 byte (low).
    static constexpr int kRowWireBytes = 192;
    // The row number is 16 bits and the row address 3 bytes: units from here on have no row.
    static constexpr int64_t kUnitLimit = 0x800000;

    // Reads the lines up to the first empty one or the end-of-file record. EFormatError for a
    // malformed line; the rows read before it stay.
    void LoadFromStrings(const std::vector<std::string>& lines);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // In the order in which the file first touches them.
    const std::vector<TCodeRow>& Rows() const { return rows_; }
    // Per row: erased in this programming run.
    const std::vector<bool>& Erased() const { return erased_; }
    // The line being read, from 0.
    int LineIndex() const { return lineIndex_; }

    // From the bootloader identity: below 2 an erase clears the block of 8 rows holding the row,
    // from 2 on only the row.
    int EraseMode = 0;

    // Erases the row's block (or row) unless this run already did, then writes the row.
    void ProgramRow(ICommChannel& comm, int index);
    // Reads the row back; "Error at ..." at the first unit that differs.
    void VerifyRow(ICommChannel& comm, int index);

    // Digits hexadecimal characters of line from position (1-based); advances position.
    // EConvertError for a character that is not a hexadecimal digit.
    int ReadHexField(const std::string& line, int& position, int digits) const;

private:
    // The row holding unit, appended with the erased pattern when the file had none yet.
    TCodeRow& RowOf(int64_t unit);
    // Stores one record's data; true for the end-of-file record.
    bool LoadLine(const std::string& line, int64_t& upper);

    int lineIndex_ = 0;
    std::vector<TCodeRow> rows_;
    std::vector<bool> erased_;
    std::unordered_map<uint16_t, size_t> rowIndex_;  // row number -> index in rows_
};

// EFormatError "Line <index>: <reason>".
[[noreturn]] void RaiseLineError(int index, const std::string& reason);
uint16_t SwapBytes(uint16_t value);
// A wrong echo from the bootloader.
[[noreturn]] void BootloaderError();
// Reads one byte, which must be the echo of cmd.
void ReadEcho(ICommChannel& comm, uint8_t cmd);
// The erase mode 1 to 9 of a bootloader's identification text ("KXB" and that digit); 0 for
// any other text.
int BootloaderEraseMode(std::string_view idReply);

// The lines of a text file as a string list reads them: split at CR, LF or CR LF, a final line
// break ending the last line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace zkt

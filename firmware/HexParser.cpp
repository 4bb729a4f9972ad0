/*
 * Turns an Intel HEX file into rows of 16-bit units and moves those rows through the bootloader's
 * byte protocol. LoadFromStrings parses each line with ReadHexField, and RowOf gathers the units
 * into rows created on first use and pre-filled with erased values. ProgramRow and VerifyRow frame
 * a row as a command byte, a 3-byte address and the units, where even offsets take two bytes and
 * odd offsets one. Each exchange ends with the bootloader echoing the command byte.
 */
#include "HexParser.h"

#include <cstdio>

namespace zkt {

namespace {

// What a row holds where the file gives nothing: even units erase to 0xFFFF, and odd units only in
// their low byte, since odd units carry one byte on the wire.
constexpr uint16_t kErasedEven = 0xFFFF;
constexpr uint16_t kErasedOdd = 0x00FF;

// A record: ':', byte count, address, type, data, checksum; 11 characters without data.
constexpr size_t kRecordFrame = 11;

enum : int { recData = 0, recEndOfFile = 1, recExtendedLinear = 4 };

std::string Hex4(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04llX", static_cast<long long>(value));
    return text;
}

void PutAddress(std::vector<uint8_t>& frame, uint32_t unitAddress)
{
    // Low byte first, 3 bytes; bits above 24 are dropped.
    for (int shift = 0; shift < 24; shift += 8)
        frame.push_back(static_cast<uint8_t>(unitAddress >> shift));
}

// The command byte and the row address, the start of every row operation.
std::vector<uint8_t> RowFrame(uint8_t cmd, const TCodeRow& row)
{
    std::vector<uint8_t> frame{cmd};
    // row[0] holds the row number, so the address is the row's first unit.
    PutAddress(frame, uint32_t{row[0]} * Tp33CodeRows::kRowUnits);
    return frame;
}

void Send(ICommChannel& comm, const std::vector<uint8_t>& frame)
{
    comm.Write(frame.data(), static_cast<int>(frame.size()), false);
}

}  // namespace

void RaiseLineError(int index, const std::string& reason)
{
    throw EFormatError("Line " + std::to_string(index) + ": " + reason);
}

// 0x1234 becomes 0x3412.
uint16_t SwapBytes(uint16_t value) { return static_cast<uint16_t>(value << 8 | value >> 8); }

void BootloaderError() { throw Exception("Error"); }

void ReadEcho(ICommChannel& comm, uint8_t cmd)
{
    uint8_t echo = 0;
    comm.Read(&echo, 1);
    if (echo != cmd)
        BootloaderError();
}

int BootloaderEraseMode(std::string_view idReply)
{
    // "KXB" followed by one digit from 1 to 9: "KXB3" gives 3, and any other reply, the
    // application's included, gives 0.
    if (idReply.size() == 4 && idReply.starts_with("KXB") && idReply[3] >= '1' && idReply[3] <= '9')
        return idReply[3] - '0';
    return 0;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one line end, and a lone CR or LF as one each: "a\r\n\r\nb" gives a, an
        // empty line, and b. A final line end adds no empty line.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

int Tp33CodeRows::ReadHexField(const std::string& line, int& position, int digits) const
{
    // position is 1-based, so the byte count after the ':' starts at 2; a non-hex character raises
    // EConvertError, which LoadFromStrings turns into EFormatError naming the line.
    const std::string field = line.substr(static_cast<size_t>(position - 1), static_cast<size_t>(digits));
    int value = 0;
    for (char c : field) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            throw EConvertError("'$" + field + "' is not a valid integer value");
        value = value * 16 + digit;
    }
    position += digits;
    return value;
}

void Tp33CodeRows::LoadFromStrings(const std::vector<std::string>& lines)
{
    int64_t upper = 0;  // the upper part of the unit address, from the last extended address
    for (lineIndex_ = 0; lineIndex_ < static_cast<int>(lines.size()); ++lineIndex_) {
        const std::string& line = lines[static_cast<size_t>(lineIndex_)];
        // An empty line ends the file just as an end-of-file record does; whatever follows it is
        // ignored.
        if (line.empty())
            break;
        bool endOfFile = false;
        try {
            endOfFile = LoadLine(line, upper);
        } catch (const EConvertError& e) {
            RaiseLineError(lineIndex_, e.what());
        }
        if (endOfFile)
            break;
    }
    // Every row starts as not yet erased, with one flag per row in rows_ order.
    erased_.assign(rows_.size(), false);
}

bool Tp33CodeRows::LoadLine(const std::string& line, int64_t& upper)
{
    if (line.size() < kRecordFrame)
        RaiseLineError(lineIndex_, "shorter than a record");
    if (line[0] != ':')
        RaiseLineError(lineIndex_, "does not start with ':'");
    int position = 2;
    int count = ReadHexField(line, position, 2);
    // The length must match exactly: a byte count of 16 needs 11 + 32 = 43 characters.
    if (line.size() != kRecordFrame + 2 * static_cast<size_t>(count))
        RaiseLineError(lineIndex_, "length does not match its byte count " + std::to_string(count));
    if (count % 2 != 0)
        RaiseLineError(lineIndex_, "odd byte count " + std::to_string(count));
    // The file addresses bytes, two per unit, so byte address 0x0010 becomes unit 8.
    const int64_t address = ReadHexField(line, position, 4) / 2;
    const int type = ReadHexField(line, position, 2);
    if (type != recData && type != recEndOfFile && type != recExtendedLinear)
        RaiseLineError(lineIndex_, "record type " + std::to_string(type) + " is not supported");
    if (type == recExtendedLinear) {
        if (count < 2)
            RaiseLineError(lineIndex_, "extended address record without an address");
        // The upper 16 bits of the byte address, as a unit address.
        upper = int64_t{ReadHexField(line, position, 4)} * 32768;
        // The address bytes are used up, so a record holding just the address reads no data.
        count -= 2;
    }
    for (int64_t unit = address + upper; unit < address + upper + count / 2; ++unit) {
        // A field holds its two bytes in file order, low byte first: "3412" parses as 0x3412 and
        // swaps to 0x1234.
        const uint16_t value = SwapBytes(static_cast<uint16_t>(ReadHexField(line, position, 4)));
        // Beyond the rows lie the processor's configuration words, which the bootloader does not
        // write.
        if (unit < kUnitLimit)
            RowOf(unit)[static_cast<size_t>(1 + unit % kRowUnits)] = value;
    }
    return type == recEndOfFile;
}

TCodeRow& Tp33CodeRows::RowOf(int64_t unit)
{
    const auto number = static_cast<uint16_t>(unit / kRowUnits);
    // Rows are kept in the order they are first touched, with rowIndex_ mapping a row number to
    // its place in rows_.
    auto [it, added] = rowIndex_.try_emplace(number, rows_.size());
    if (added) {
        TCodeRow& row = rows_.emplace_back();
        row[0] = number;
        // Units the file leaves out are written back as erased values.
        for (int offset = 0; offset < kRowUnits; ++offset)
            row[static_cast<size_t>(1 + offset)] = offset % 2 == 0 ? kErasedEven : kErasedOdd;
    }
    return rows_[it->second];
}

void Tp33CodeRows::ProgramRow(ICommChannel& comm, int index)
{
    const TCodeRow& row = rows_.at(static_cast<size_t>(index));
    // A row already cleared by an earlier block erase is not erased again, since that would wipe
    // rows of the block written before it.
    if (!erased_[static_cast<size_t>(index)]) {
        Send(comm, RowFrame(bootErase, row));
        ReadEcho(comm, bootErase);
        if (EraseMode < 2) {
            // The bootloader cleared the whole block of 8 rows.
            const int first = row[0] / 8 * 8;
            for (int number = first; number < first + 8; ++number)
                if (auto it = rowIndex_.find(static_cast<uint16_t>(number)); it != rowIndex_.end())
                    erased_[it->second] = true;
        } else {
            erased_[static_cast<size_t>(index)] = true;
        }
    }
    std::vector<uint8_t> frame = RowFrame(bootWriteRow, row);
    for (int offset = 0; offset < kRowUnits; ++offset) {
        const uint16_t unit = row[static_cast<size_t>(1 + offset)];
        frame.push_back(static_cast<uint8_t>(unit));
        // Even offsets send the low byte and then the high byte; odd offsets send only the low
        // byte.
        if (offset % 2 == 0)
            frame.push_back(static_cast<uint8_t>(unit >> 8));
    }
    Send(comm, frame);
    ReadEcho(comm, bootWriteRow);
}

void Tp33CodeRows::VerifyRow(ICommChannel& comm, int index)
{
    const TCodeRow& row = rows_.at(static_cast<size_t>(index));
    Send(comm, RowFrame(bootReadRow, row));
    uint8_t bytes[kRowWireBytes];
    // The row's data arrives before the echo.
    comm.Read(bytes, kRowWireBytes);
    ReadEcho(comm, bootReadRow);
    const uint8_t* next = bytes;
    for (int offset = 0; offset < kRowUnits; ++offset) {
        uint16_t read = *next++;
        if (offset % 2 == 0)
            read = static_cast<uint16_t>(read | *next++ << 8);
        const uint16_t expected = row[static_cast<size_t>(1 + offset)];
        // The bootloader keeps the first unit of memory (its own start jump) for itself.
        const bool exempt = row[0] == 0 && offset == 0;
        // The message gives the address, the written unit and the read unit, each in at least 4
        // hex digits.
        if (read != expected && !exempt)
            throw Exception("Error at " + Hex4(int64_t{row[0]} * kRowUnits + 2 * offset) + ": write " + Hex4(expected)
                            + " read " + Hex4(read));
    }
}

}  // namespace zkt

#pragma once
// Small helpers every module uses: exception classes, rounding, guarded float-to-integer
// conversion, date-times, the program-wide decimal separator and Windows-1252 text.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zkt {

// The general exception class; the message text is part of the interface.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ERangeError : public Exception {
public:
    using Exception::Exception;
};

// A stream delivered fewer bytes than an exact read asked for.
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
};

class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// A text that should hold a number does not.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file could not be opened or created; the message names the file and the reason.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Round to the nearest integer, halves to the even neighbour: the rounding of every value the
// programs show or store.
double RoundHalfEven(double x);

// Integer part of a finite value that fits the target type; nothing for NaN, infinities and
// values out of range, where a plain cast would be undefined.
std::optional<int32_t> TryTrunc32(double x);
std::optional<int32_t> TryRound32(double x);
std::optional<int64_t> TryRound64(double x);

// Date-time: days since 1899-12-30 00:00 local time, the fraction being the time of day.
using TDateTime = double;
TDateTime Now();
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);
struct TDateTimeParts {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
TDateTimeParts DecodeDateTime(TDateTime t);

// Decimal separator of formatted numbers; the programs fill it from the user's locale at start.
extern char DecimalSeparator;

// Text printed with '.' as its decimal point, with the program's decimal separator in its place.
std::string WithDecimalSeparator(std::string text);
// The same appended to out.
void AppendWithDecimalSeparator(std::string& out, std::string_view text);

// Fixed-point text with the given decimals and at most `precision` significant digits, rounded
// once, halves away from zero, with the program's decimal separator; "NaN", "INF", "-INF" for
// values without digits.
std::string FormatFixed(double value, int decimals, int precision);
// The same appended to out.
void AppendFixed(std::string& out, double value, int decimals, int precision);

// Text in files and streams is Windows-1252 bytes; windows show UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 form become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace zkt

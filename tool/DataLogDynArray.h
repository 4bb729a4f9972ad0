#pragma once
// The main window's recording buffer: a growable array of 22-byte live samples in recording
// order, handed to the viewer as one block of packed records.

#include <cstdint>
#include <span>
#include <vector>

#include "ECUTypes.h"

namespace zkt {

class TDataLogDynArray {
public:
    int Count() const { return static_cast<int>(Records.size()); }
    void Add(const TLogSample& sample) { Records.push_back(sample); }
    void Clear() { Records.clear(); }
    // ERangeError for an index outside 0..Count-1.
    void GetRecord(int index, TLogSample& sample) const;
    // All records packed back to back (TLogSample is a packed 22-byte record); valid until the
    // next change.
    std::span<const uint8_t> Bytes() const;

private:
    std::vector<TLogSample> Records;
};

}  // namespace zkt

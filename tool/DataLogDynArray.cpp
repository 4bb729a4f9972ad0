/*
 * Copies one recorded sample out with a bounds check, and exposes the whole sample vector as raw
 * bytes for handing over in one block.
 */
#include "DataLogDynArray.h"

#include <string>

namespace zkt {

void TDataLogDynArray::GetRecord(int index, TLogSample& sample) const
{
    if (index < 0 || index >= Count())
        throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
    sample = Records[static_cast<size_t>(index)];
}

std::span<const uint8_t> TDataLogDynArray::Bytes() const
{
    return {reinterpret_cast<const uint8_t*>(Records.data()), Records.size() * sizeof(TLogSample)};
}

}  // namespace zkt

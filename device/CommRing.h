#pragma once
// The receive ring of a transport: one writer and one reader, possibly on two threads, without a
// lock. Equal positions mean empty, so one byte always stays free and a full ring never reads as
// empty. The data bytes are stored before the write position moves.

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace zkt {

class TCommRing {
public:
    // Empties the ring and gives it size bytes of storage (at least 2, so it can hold a byte).
    void Allocate(int size);
    int Size() const { return static_cast<int>(data_.size()); }
    int Count() const;  // bytes waiting
    int Free() const { return Size() - 1 - Count(); }

    // Writer side: the free space that follows the write position in one piece, and the step
    // that hands n bytes stored there to the reader.
    std::span<uint8_t> FreeSpan();
    void Commit(int n);
    // Stores count bytes, continuing at the start of the storage; the caller checks Free first.
    void Put(const uint8_t* bytes, int count);

    // Reader side: copies up to count waiting bytes, in order; returns how many.
    int Take(uint8_t* buffer, int count);

private:
    std::vector<uint8_t> data_;
    std::atomic<int> readPos_{0};
    std::atomic<int> writePos_{0};
};

}  // namespace zkt

/*
 * Implements the lock-free ring for one writer and one reader. Commit and Take each publish their
 * own position with a release store, and the other side loads it with acquire, so copied bytes are
 * visible before a position moves.
 */
#include "CommRing.h"

#include <algorithm>
#include <cstring>

namespace zkt {

void TCommRing::Allocate(int size)
{
    // At least 2 bytes, because one byte always stays free: a size of 1 could hold nothing.
    data_.assign(static_cast<size_t>(std::max(size, 2)), 0);
    readPos_ = 0;
    writePos_ = 0;
}

int TCommRing::Count() const
{
    const int n = writePos_.load(std::memory_order_acquire) - readPos_.load(std::memory_order_acquire);
    // With 8 bytes, write at 2 and read at 6 give -4, so 4 bytes are waiting.
    return n < 0 ? n + Size() : n;
}

std::span<uint8_t> TCommRing::FreeSpan()
{
    const int r = readPos_.load(std::memory_order_acquire);
    const int w = writePos_.load(std::memory_order_relaxed);
    int end;
    // Stopping short of the read position, or of the end when read is 0, keeps write from ever
    // reaching read; with 8 bytes, read 0 and write 5 leave 2 free bytes.
    if (w < r)
        end = r - 1;
    else
        end = r == 0 ? Size() - 1 : Size();
    return {data_.data() + w, static_cast<size_t>(end - w)};
}

void TCommRing::Commit(int n)
{
    int w = writePos_.load(std::memory_order_relaxed) + n;
    if (w == Size())
        w = 0;
    writePos_.store(w, std::memory_order_release);
}

void TCommRing::Put(const uint8_t* bytes, int count)
{
    while (count > 0) {
        const std::span<uint8_t> span = FreeSpan();
        if (span.empty())
            return;
        const int n = std::min(count, static_cast<int>(span.size()));
        std::memcpy(span.data(), bytes, static_cast<size_t>(n));
        Commit(n);
        bytes += n;
        count -= n;
    }
}

int TCommRing::Take(uint8_t* buffer, int count)
{
    const int w = writePos_.load(std::memory_order_acquire);
    int r = readPos_.load(std::memory_order_relaxed);
    int taken = 0;
    while (taken < count && r != w) {
        const int end = w > r ? w : Size();
        const int n = std::min(count - taken, end - r);
        std::memcpy(buffer + taken, data_.data() + r, static_cast<size_t>(n));
        taken += n;
        r += n;
        if (r == Size())
            r = 0;
    }
    readPos_.store(r, std::memory_order_release);
    return taken;
}

}  // namespace zkt

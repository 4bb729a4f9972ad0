#include "BulkMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace zkt {

namespace {

constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

}  // namespace

void AdviseHugePages(const void* p, std::size_t bytes)
{
    // Only whole huge pages inside the block: the advice covers the pages of the range given, and
    // a neighbour's memory must not change its page size.
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* AllocateBulk(std::size_t bytes)
{
    if (bytes < kHugePage)
        return ::operator new(bytes);
    // Map one huge page more than needed and give back what lies outside the aligned block.
    const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t block = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (block > start)
        munmap(mapped, block - start);
    if (const std::uintptr_t tail = start + size + kHugePage - (block + size); tail > 0)
        munmap(reinterpret_cast<void*>(block + size), tail);
    madvise(reinterpret_cast<void*>(block), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(block);
}

void FreeBulk(void* p, std::size_t bytes) noexcept
{
    if (bytes < kHugePage) {
        ::operator delete(p);
        return;
    }
    munmap(p, (bytes + kHugePage - 1) & ~(kHugePage - 1));
}

}  // namespace zkt

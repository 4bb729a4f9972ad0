#include "BulkMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <numeric>
#include <vector>

namespace zkt {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Whether every page of [Start, Start + Bytes) is mapped (Mapped) or none is: mincore fails with
// ENOMEM on a range with an unmapped page.
bool PagesAre(bool Mapped, const void* Start, size_t Bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(1);
    const auto first = reinterpret_cast<uintptr_t>(Start);
    for (uintptr_t p = first; p < first + Bytes; p += page) {
        const bool mapped = mincore(reinterpret_cast<void*>(p), page, resident.data()) == 0;
        if (!mapped && errno != ENOMEM)
            return false;
        if (mapped != Mapped)
            return false;
    }
    return true;
}

// Arrays of 2 MiB and more are mappings of their own on a 2 MiB boundary, rounded up to whole huge
// pages: every element can be written and read back, and freeing the array unmaps all of it.
TEST(BulkMemory, LargeArraysAreWholeHugePagesGivenBackWhenFreed)
{
    for (const size_t bytes :
         {kHugePage, kHugePage + 4, 3 * kHugePage - 4, 5 * kHugePage / 2 + 4096, 7 * kHugePage + 12}) {
        const size_t count = bytes / sizeof(int32_t);
        const size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        const void* block;
        {
            TBulkArray<int32_t> array(count);
            block = array.data();
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u) << bytes;
            ASSERT_TRUE(PagesAre(true, block, mapped)) << bytes;
            std::iota(array.begin(), array.end(), 7);
            EXPECT_EQ(array.back(), static_cast<int32_t>(count - 1 + 7)) << bytes;
            EXPECT_EQ(std::accumulate(array.begin(), array.end(), int64_t{0}),
                      static_cast<int64_t>(count) * (count - 1) / 2 + 7 * static_cast<int64_t>(count))
                << bytes;
        }
        EXPECT_TRUE(PagesAre(false, block, mapped)) << bytes;
    }
}

}  // namespace
}  // namespace zkt

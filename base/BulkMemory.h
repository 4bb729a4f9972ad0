#pragma once
// Memory for the few large arrays: a log's samples, a shown range's times and values, the
// chart's pixel columns. Fresh memory costs a fault per 4 KiB page, and on virtual machines each
// fault is dear: blocks of several MiB ask the kernel for 2 MiB pages instead.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zkt {

// Asks the kernel to back the whole 2 MiB pages inside [p, p + bytes) with huge pages when they
// are first touched. A hint only: smaller blocks, and a kernel that refuses, change nothing.
void AdviseHugePages(const void* p, std::size_t bytes);

// A block of at least 2 MiB is a mapping of its own on a 2 MiB boundary, all of it in huge pages
// when the kernel agrees, and goes back to the system when freed; smaller ones come from the
// heap. FreeBulk takes the size the block was allocated with. Throws std::bad_alloc.
void* AllocateBulk(std::size_t bytes);
void FreeBulk(void* p, std::size_t bytes) noexcept;

// A vector allocator for arrays that are written whole before they are read: growing one leaves
// the new elements of trivial types unwritten (rather than zero-filled and then overwritten), and
// large blocks are AllocateBulk's.
template <typename T>
class TBulkAllocator {
public:
    using value_type = T;

    TBulkAllocator() = default;
    template <typename U>
    TBulkAllocator(const TBulkAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBulk(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeBulk(p, n * sizeof(T)); }

    // Default construction is default-initialisation: nothing is written for trivial types.
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const TBulkAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <typename T>
using TBulkArray = std::vector<T, TBulkAllocator<T>>;

// Sizes an array whose old values are not needed: the memory it holds is kept when large enough;
// an array too small gives its memory back before taking new memory, so its old values are neither
// copied nor held beside the new ones. (Assigning {} would keep the old block.)
template <typename T>
void ResizeDiscarding(TBulkArray<T>& array, std::size_t count)
{
    if (array.capacity() < count) {
        TBulkArray<T>().swap(array);
        array.reserve(count);
    }
    array.resize(count);
}

}  // namespace zkt

#include "FailingAllocation.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Allocations so far, and the one that fails (none when SIZE_MAX). The tests run on one thread.
std::size_t gAllocations = 0;
std::size_t gFailing = SIZE_MAX;
bool gFailed = false;

void* Allocate(std::size_t Bytes)
{
    if (gAllocations++ == gFailing) {
        gFailed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(Bytes ? Bytes : 1))
        return p;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t Bytes) noexcept
{
    try {
        return Allocate(Bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Every plain form is replaced, so that none of them frees what another form took from elsewhere.
void* operator new(std::size_t Bytes) { return Allocate(Bytes); }
void* operator new[](std::size_t Bytes) { return Allocate(Bytes); }
void* operator new(std::size_t Bytes, const std::nothrow_t&) noexcept { return AllocateOrNull(Bytes); }
void* operator new[](std::size_t Bytes, const std::nothrow_t&) noexcept { return AllocateOrNull(Bytes); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { std::free(P); }

namespace zkt {

TAllocationFailure::TAllocationFailure(std::size_t Skip)
{
    gFailing = gAllocations + Skip;
    gFailed = false;
}

TAllocationFailure::~TAllocationFailure() { gFailing = SIZE_MAX; }

bool TAllocationFailure::Failed() const { return gFailed; }

}  // namespace zkt

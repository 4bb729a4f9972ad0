#pragma once
// The test program's own operator new, which fails when a test says so: the code under test then
// meets std::bad_alloc at the allocation chosen, as when memory runs out there.

#include <cstddef>

namespace zkt {

// While it lives, the allocation Skip allocations from its construction throws std::bad_alloc
// (once); Failed tells whether it came.
class TAllocationFailure {
public:
    explicit TAllocationFailure(std::size_t Skip);
    ~TAllocationFailure();
    TAllocationFailure(const TAllocationFailure&) = delete;
    TAllocationFailure& operator=(const TAllocationFailure&) = delete;

    bool Failed() const;
};

}  // namespace zkt

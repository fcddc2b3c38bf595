// SPDX-License-Identifier: BSD-3-Clause
// The floating-point modes the tests run the functions in: the rounding modes and the SSE control
// register's flush-to-zero and denormals-are-zero bits, set for the lifetime of an object.
#pragma once

#include <xmmintrin.h>

#include <cfenv>

namespace zevra::test {

inline constexpr unsigned FLUSH_TO_ZERO = 0x8000, DENORMALS_ARE_ZERO = 0x0040; // MXCSR bits

// The mode for the lifetime of the object; the one before it again after it.
class InMode {
public:
    InMode(int rounding, unsigned mxcsr) : saved_(_mm_getcsr()), rounding_(std::fegetround())
    {
        std::fesetround(rounding);
        _mm_setcsr(_mm_getcsr() | mxcsr);
    }
    ~InMode()
    {
        std::fesetround(rounding_);
        _mm_setcsr(saved_);
    }
    InMode(const InMode&) = delete;
    InMode& operator=(const InMode&) = delete;

private:
    unsigned saved_;
    int rounding_;
};

} // namespace zevra::test

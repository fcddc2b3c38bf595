// Arrays for benchmarks: 64-byte aligned, filled with harmless values (no NaNs, no subnormals,
// no overflow in the reductions), so that timings do not depend on special-value slow paths.
#pragma once

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace zevra::bench {

template <class T>
struct Array {
    explicit Array(std::size_t n) : data(static_cast<T*>(std::aligned_alloc(64, (n * sizeof(T) + 63) / 64 * 64))), size(n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            if constexpr (std::is_floating_point_v<T>)
                data[i] = T(1) + T(i % 97) / T(128);
            else
                data[i] = T(i * 2654435761u + 12345u);
        }
    }
    ~Array() { std::free(data); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    T* data;
    std::size_t size;
};

inline constexpr long sizes[] = {1 << 10, 1 << 16, 1 << 22};

} // namespace zevra::bench

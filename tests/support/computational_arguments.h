// SPDX-License-Identifier: BSD-3-Clause
// Arguments for any computational export, whatever its signature: an array of `length` elements
// of its own type for every pointer parameter and the length for the zevSize one.
//
// Every array, written ones and the in-place vector included, starts out filled with values that
// depend only on the seed and the parameter's position, so two sets made alike hold the same
// bytes; after an export runs on one and its portable implementation on the other, the two must
// hold the same bytes again. A one-element output (a reduction's result) is an array like any
// other, and the scalar of the MultiplyAdd variants reads the first element of its array.
//
// The arrays live inside the object, and filling them (prepare) is apart from the call (invoke),
// which runs nothing but the function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/values.h"
#include "zevra.h"

namespace zevra::test {

class ComputationalArguments {
public:
    static constexpr std::size_t maxLength = 64;

    ComputationalArguments(std::size_t length, uint64_t seed) : length_(length), seed_(seed)
    {
        std::memset(arrays_, 0, sizeof arrays_);
    }

    // Fills the arrays the parameters of function take, then calls it.
    template <class... Parameters>
    zevStatus call(zevStatus (*function)(Parameters...))
    {
        prepare(function);
        return invoke(function);
    }

    // The two halves of call(): filling the arrays, and the call alone.
    template <class... Parameters>
    void prepare(zevStatus (*)(Parameters...))
    {
        static_assert(sizeof...(Parameters) <= maxParameters);
        fill<Parameters...>(std::index_sequence_for<Parameters...>{});
    }

    template <class... Parameters>
    zevStatus invoke(zevStatus (*function)(Parameters...))
    {
        return invoke(function, std::index_sequence_for<Parameters...>{});
    }

    bool operator==(const ComputationalArguments& other) const
    {
        return length_ == other.length_ && std::memcmp(arrays_, other.arrays_, sizeof arrays_) == 0;
    }

private:
    static constexpr std::size_t maxParameters = 5;

    template <class... Parameters, std::size_t... index>
    void fill(std::index_sequence<index...>)
    {
        (fill<Parameters>(index), ...);
    }

    template <class... Parameters, std::size_t... index>
    zevStatus invoke(zevStatus (*function)(Parameters...), std::index_sequence<index...>)
    {
        return function(argument<Parameters>(index)...);
    }

    template <class Parameter>
    void fill(std::size_t index)
    {
        if constexpr (std::is_pointer_v<Parameter>) {
            using Element = std::remove_cv_t<std::remove_pointer_t<Parameter>>;
            const std::vector<Element> values = randomValues<Element>(length_, seed_ * 8 + index);
            std::memcpy(arrays_[index], values.data(), values.size() * sizeof(Element));
        }
    }

    template <class Parameter>
    Parameter argument(std::size_t index)
    {
        if constexpr (std::is_pointer_v<Parameter>) {
            using Element = std::remove_cv_t<std::remove_pointer_t<Parameter>>;
            return reinterpret_cast<Element*>(arrays_[index]);
        } else {
            static_assert(std::is_same_v<Parameter, zevSize>);
            return length_;
        }
    }

    alignas(64) unsigned char arrays_[maxParameters][maxLength * sizeof(zev64u)];
    std::size_t length_;
    uint64_t seed_;
};

} // namespace zevra::test

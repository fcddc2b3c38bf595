// SPDX-License-Identifier: BSD-3-Clause
// What every fuzz target shares: reading its input as a sequence of fields, and stopping the run
// when a property of the library does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zevra::fuzz {

// The input read front to back; past its end every byte reads as zero, so that any input, the
// empty one too, is a complete set of fields.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T read()
    {
        T value{};
        unsigned char bytes[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T) && position_ < size_; ++i)
            bytes[i] = data_[position_++];
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    bool atEnd() const { return position_ >= size_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A broken property: says which, and aborts, which libFuzzer reports as a crash and keeps the
// input that caused it.
[[noreturn]] inline void broken(const char* property)
{
    std::fprintf(stderr, "\nbroken property: %s\n", property);
    std::abort();
}

#define ZEVRA_REQUIRE(condition)                                                               \
    do {                                                                                       \
        if (!(condition))                                                                      \
            ::zevra::fuzz::broken(#condition " (" __FILE__ ":" ZEVRA_FUZZ_STRING(__LINE__) ")"); \
    } while (0)
#define ZEVRA_FUZZ_STRING(x) ZEVRA_FUZZ_STRING2(x)
#define ZEVRA_FUZZ_STRING2(x) #x

} // namespace zevra::fuzz

// SPDX-License-Identifier: BSD-3-Clause
// The nine zevRandom_WELL1024a_* exports with any bounds, any length up to 4096, records with any
// contents (an index word outside 0..31 included), and pointers that may be null or misaligned.
//
// Input: the export (1 byte, modulo 9), the pointers (1 byte: bits 0-1 the record, bits 2-3 the
// samples or seed, 1 = null and 2 = misaligned, bits 4-6 how far off an aligned address), the
// length (2 bytes, modulo 4097), a split point (2 bytes), low and high (8 bytes each; the 32-bit
// exports take the low half), the record's 33 words, the 32 seed words.
//
// Each array is allocated at exactly its size, the samples with 64 more bytes after them that hold
// a pattern, so that AddressSanitizer stops any access beyond the record, the seed or the samples
// buffer, and a write past the samples is seen. What must hold:
// - the status is the one the checks give, in the export's order: pointer by pointer (the ranged
//   integer export), or every null check before every alignment check (the others), then the
//   bounds, or for Init_V32u the seed (32 zero words are refused);
// - on failure nothing changed: not the record, not a byte of the samples, not the seed;
// - on success exactly `length` samples were written, each inside [low, high] (and so never NaN
//   or infinite), and the record's index is back in 0..31;
// - the same request split in two calls gives the same samples and leaves the same record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "tests/fuzz/fuzz_input.h"
#include "zevra.h"

namespace {

using zevra::fuzz::Input;

constexpr std::size_t recordBytes = sizeof(zevRandom_WELL1024a);
constexpr std::size_t seedBytes = 32 * sizeof(zev32u);
constexpr std::size_t trailingGuard = 64;

// An allocation of exactly `size` bytes whose data begins `offset` bytes after a 16-byte boundary.
class Placed {
public:
    Placed(std::size_t offset, std::size_t size, const void* contents)
        : storage_(static_cast<unsigned char*>(::operator new(offset + size, std::align_val_t(16)))),
          data_(storage_ + offset), size_(size)
    {
        std::memcpy(data_, contents, size);
    }
    ~Placed() { ::operator delete(storage_, std::align_val_t(16)); }
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;

    unsigned char* data() const { return data_; }
    bool holds(const void* contents) const { return std::memcmp(data_, contents, size_) == 0; }

private:
    unsigned char* storage_;
    unsigned char* data_;
    std::size_t size_;
};

enum class Mode { valid, null, misaligned };

Mode modeOf(unsigned bits)
{
    return bits == 1 ? Mode::null : bits == 2 ? Mode::misaligned : Mode::valid;
}

template <class T>
T* pointerInto(const Placed& placed, Mode mode)
{
    return mode == Mode::null ? nullptr : reinterpret_cast<T*>(placed.data());
}

bool aligned(const void* p, std::size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

// The status the checks give: two pointers with their alignments, in one of the two orders.
zevStatus pointerStatus(const void* first, std::size_t firstAlignment, const void* second,
                        std::size_t secondAlignment, bool pointerByPointer)
{
    if (pointerByPointer) {
        if (!first)
            return zevStatusNullPointer;
        if (!aligned(first, firstAlignment))
            return zevStatusMisalignedPointer;
        if (!second)
            return zevStatusNullPointer;
        return aligned(second, secondAlignment) ? zevStatusOk : zevStatusMisalignedPointer;
    }
    if (!first || !second)
        return zevStatusNullPointer;
    return aligned(first, firstAlignment) && aligned(second, secondAlignment) ? zevStatusOk
                                                                              : zevStatusMisalignedPointer;
}

template <class Float>
bool isInterval(Float low, Float high)
{
    return low < high && high < std::numeric_limits<Float>::infinity() && low > -std::numeric_limits<Float>::infinity();
}

struct Request {
    unsigned function;
    Mode recordMode, secondMode;
    std::size_t offset;
    std::size_t length, split;
    uint64_t low, high;
    zev32u record[33];
    zev32u seed[32];
};

zevStatus generate(unsigned function, zevRandom_WELL1024a* record, uint64_t low, uint64_t high, void* samples,
                   zevSize length)
{
    const auto f32 = [](uint64_t bits) {
        zev32f value;
        const uint32_t word = uint32_t(bits);
        std::memcpy(&value, &word, sizeof value);
        return value;
    };
    const auto f64 = [](uint64_t bits) {
        zev64f value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    switch (function) {
    case 2:
        return zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(record, static_cast<zev32u*>(samples), length);
    case 3:
        return zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(record, zev32u(low), zev32u(high),
                                                                         static_cast<zev32u*>(samples), length);
    case 4:
        return zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f(record, f32(low), f32(high),
                                                                   static_cast<zev32f*>(samples), length);
    case 5:
        return zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f(record, f64(low), f64(high),
                                                                   static_cast<zev64f*>(samples), length);
    case 6:
        return zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(record, f32(low), f32(high),
                                                                       static_cast<zev32f*>(samples), length);
    case 7:
        return zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32(record, f64(low), f64(high),
                                                                       static_cast<zev64f*>(samples), length);
    default:
        return zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(record, f64(low), f64(high),
                                                                       static_cast<zev64f*>(samples), length);
    }
}

std::size_t sampleSize(unsigned function)
{
    return function == 5 || function == 7 || function == 8 ? 8 : 4;
}

// Whether the bounds are valid for the generating export.
bool validBounds(unsigned function, uint64_t low, uint64_t high)
{
    if (function == 2)
        return true;
    if (function == 3)
        return zev32u(low) < zev32u(high);
    if (sampleSize(function) == 4) {
        zev32f l, h;
        const uint32_t lw = uint32_t(low), hw = uint32_t(high);
        std::memcpy(&l, &lw, 4);
        std::memcpy(&h, &hw, 4);
        return isInterval(l, h);
    }
    zev64f l, h;
    std::memcpy(&l, &low, 8);
    std::memcpy(&h, &high, 8);
    return isInterval(l, h);
}

template <class Float>
void checkInterval(const unsigned char* samples, std::size_t length, Float low, Float high)
{
    for (std::size_t i = 0; i < length; ++i) {
        Float value;
        std::memcpy(&value, samples + i * sizeof value, sizeof value);
        ZEVRA_REQUIRE(low <= value && value <= high);
    }
}

void checkSamples(unsigned function, const unsigned char* samples, std::size_t length, uint64_t low, uint64_t high)
{
    if (function == 2)
        return;
    if (function == 3) {
        for (std::size_t i = 0; i < length; ++i) {
            zev32u value;
            std::memcpy(&value, samples + 4 * i, 4);
            ZEVRA_REQUIRE(zev32u(low) <= value && value <= zev32u(high));
        }
        return;
    }
    if (sampleSize(function) == 4) {
        zev32f l, h;
        const uint32_t lw = uint32_t(low), hw = uint32_t(high);
        std::memcpy(&l, &lw, 4);
        std::memcpy(&h, &hw, 4);
        checkInterval(samples, length, l, h);
    } else {
        zev64f l, h;
        std::memcpy(&l, &low, 8);
        std::memcpy(&h, &high, 8);
        checkInterval(samples, length, l, h);
    }
}

unsigned char guardPattern(std::size_t i)
{
    return static_cast<unsigned char>(i * 29 + 113);
}

void checkInitialisation(const Request& request)
{
    const std::size_t recordOffset = request.recordMode == Mode::misaligned ? request.offset : 0;
    const std::size_t seedOffset = request.secondMode == Mode::misaligned ? request.offset : 0;
    Placed record(recordOffset, recordBytes, request.record);
    Placed seed(seedOffset, seedBytes, request.seed);
    auto* state = pointerInto<zevRandom_WELL1024a>(record, request.recordMode);
    const auto* words = pointerInto<const zev32u>(seed, request.secondMode);

    zevStatus status, expected;
    if (request.function == 0) {
        status = zevRandom_WELL1024a_Init(state);
        expected = pointerStatus(state, 4, state, 4, true);
    } else {
        status = zevRandom_WELL1024a_Init_V32u(state, words);
        expected = pointerStatus(state, 4, words, 4, false);
        zev32u any = 0;
        for (const zev32u word : request.seed)
            any |= word;
        if (expected == zevStatusOk && any == 0)
            expected = zevStatusInvalidArgument;
    }
    ZEVRA_REQUIRE(status == expected);
    ZEVRA_REQUIRE(seed.holds(request.seed));
    if (status != zevStatusOk) {
        ZEVRA_REQUIRE(record.holds(request.record));
        return;
    }
    zevRandom_WELL1024a result;
    std::memcpy(&result, record.data(), recordBytes);
    ZEVRA_REQUIRE(result.index == 0);
    if (request.function == 0)
        ZEVRA_REQUIRE(result.state[0] == 0xB82D98AE && result.state[31] == 0x6A3D0819);
    else
        ZEVRA_REQUIRE(std::memcmp(result.state, request.seed, seedBytes) == 0);
}

void checkGeneration(const Request& request)
{
    const unsigned function = request.function;
    const std::size_t element = sampleSize(function);
    const std::size_t recordOffset = request.recordMode == Mode::misaligned ? request.offset : 0;
    const std::size_t samplesOffset = request.secondMode == Mode::misaligned ? request.offset : 0;
    const std::size_t samplesBytes = request.length * element + trailingGuard;

    unsigned char* pattern = new unsigned char[samplesBytes];
    for (std::size_t i = 0; i < samplesBytes; ++i)
        pattern[i] = guardPattern(i);
    Placed record(recordOffset, recordBytes, request.record);
    Placed samples(samplesOffset, samplesBytes, pattern);
    auto* state = pointerInto<zevRandom_WELL1024a>(record, request.recordMode);
    void* out = pointerInto<unsigned char>(samples, request.secondMode);

    const zevStatus status = generate(function, state, request.low, request.high, out, request.length);
    zevStatus expected = pointerStatus(state, 4, out, element, function == 3);
    if (expected == zevStatusOk && !validBounds(function, request.low, request.high))
        expected = zevStatusInvalidArgument;
    ZEVRA_REQUIRE(status == expected);

    if (status != zevStatusOk) {
        ZEVRA_REQUIRE(record.holds(request.record));
        ZEVRA_REQUIRE(samples.holds(pattern));
        delete[] pattern;
        return;
    }

    // Exactly the samples were written: the guard after them keeps its pattern.
    ZEVRA_REQUIRE(std::memcmp(samples.data() + request.length * element, pattern + request.length * element,
                              trailingGuard) == 0);
    zevRandom_WELL1024a after;
    std::memcpy(&after, record.data(), recordBytes);
    if (request.length == 0)
        ZEVRA_REQUIRE(record.holds(request.record));
    else
        ZEVRA_REQUIRE(after.index < 32);
    checkSamples(function, samples.data(), request.length, request.low, request.high);

    // The same request in two calls.
    const std::size_t first = request.split % (request.length + 1);
    Placed splitRecord(0, recordBytes, request.record);
    Placed splitSamples(0, samplesBytes, pattern);
    auto* splitState = reinterpret_cast<zevRandom_WELL1024a*>(splitRecord.data());
    ZEVRA_REQUIRE(generate(function, splitState, request.low, request.high, splitSamples.data(), first) == zevStatusOk);
    ZEVRA_REQUIRE(generate(function, splitState, request.low, request.high, splitSamples.data() + first * element,
                           request.length - first) == zevStatusOk);
    ZEVRA_REQUIRE(std::memcmp(splitSamples.data(), samples.data(), samplesBytes) == 0);
    ZEVRA_REQUIRE(std::memcmp(splitRecord.data(), record.data(), recordBytes) == 0);
    delete[] pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Input input(data, size);
    Request request{};
    request.function = input.read<uint8_t>() % 9;
    const uint8_t pointers = input.read<uint8_t>();
    request.recordMode = modeOf(pointers & 3);
    request.secondMode = modeOf((pointers >> 2) & 3);
    request.offset = 1 + ((pointers >> 4) & 7) % 7;
    request.length = input.read<uint16_t>() % 4097;
    request.split = input.read<uint16_t>();
    request.low = input.read<uint64_t>();
    request.high = input.read<uint64_t>();
    for (zev32u& word : request.record)
        word = input.read<uint32_t>();
    for (zev32u& word : request.seed)
        word = input.read<uint32_t>();

    if (request.function < 2)
        checkInitialisation(request);
    else
        checkGeneration(request);
    return 0;
}

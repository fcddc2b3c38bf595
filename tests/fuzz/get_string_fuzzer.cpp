// SPDX-License-Identifier: BSD-3-Clause
// zevLibrary_GetString with any enumeration, value and capacity, a buffer that may be null, and a
// length that may be null or at any address.
//
// Input: enumeration (4 bytes), value (4), capacity (8), then one byte of flags: bit 0 a null
// buffer, bit 1 a null length, bits 2-4 the length's offset from an 8-byte boundary, bit 5 the
// processor described (otherwise the names are not built yet).
//
// The buffer holds exactly min(capacity, 512) bytes (no text comes near that), so AddressSanitizer
// stops any write past the capacity; it is filled with a pattern first, twice over with two
// different patterns, so that the bytes a call changed are known exactly: its text, and nothing
// after it. Each answer must also agree with the answers for capacity 0, the text's own length
// and one byte less, as the capacity rules have it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/identification.h"
#include "cpu/processor_info.h"
#include "cpu/processor_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "zevra.h"

namespace {

using zevra::fuzz::Input;

constexpr std::size_t largestBuffer = 512;

struct Answer {
    zevStatus status;
    zevSize length;             // what *length holds afterwards (the capacity if untouched)
    unsigned char text[largestBuffer];
    bool lengthNeighboursKept;  // the bytes around the length are as they were
    std::size_t changedTo;      // one past the last buffer byte that differs from the pattern, or 0
};

unsigned char pattern(std::size_t i, unsigned char salt)
{
    return static_cast<unsigned char>(i * 37 + salt);
}

Answer ask(zevEnumeration enumeration, zev32u value, zevSize capacity, bool nullBuffer, bool nullLength,
           unsigned offset, unsigned char salt)
{
    const std::size_t size = std::size_t(std::min<zevSize>(capacity, largestBuffer));
    unsigned char* buffer = new unsigned char[std::max<std::size_t>(size, 1)];
    for (std::size_t i = 0; i < size; ++i)
        buffer[i] = pattern(i, salt);
    alignas(8) unsigned char lengthBytes[24];
    for (std::size_t i = 0; i < sizeof lengthBytes; ++i)
        lengthBytes[i] = pattern(i, salt ^ 0xFF);
    unsigned char* lengthAt = lengthBytes + 8 + offset;
    std::memcpy(lengthAt, &capacity, sizeof capacity);

    Answer answer{};
    answer.status = zevLibrary_GetString(enumeration, value, nullBuffer ? nullptr : buffer,
                                         nullLength ? nullptr : reinterpret_cast<zevSize*>(lengthAt));
    std::memcpy(&answer.length, lengthAt, sizeof answer.length);
    answer.lengthNeighboursKept = true;
    for (std::size_t i = 0; i < sizeof lengthBytes; ++i)
        if ((lengthBytes + i < lengthAt || lengthBytes + i >= lengthAt + sizeof(zevSize)) &&
            lengthBytes[i] != pattern(i, salt ^ 0xFF))
            answer.lengthNeighboursKept = false;
    answer.changedTo = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (buffer[i] != pattern(i, salt))
            answer.changedTo = i + 1;
    std::memcpy(answer.text, buffer, size);
    delete[] buffer;
    return answer;
}

// The answer for a valid buffer and length, with the given capacity.
Answer ask(zevEnumeration enumeration, zev32u value, zevSize capacity)
{
    return ask(enumeration, value, capacity, false, false, 0, 0x5A);
}

bool isName(zevEnumeration enumeration)
{
    return enumeration == zevEnumerationCpuModelName || enumeration == zevEnumerationCpuFullName;
}

zevra::ProcessorInfo thisProcessor;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    thisProcessor = zevra::unidentifiedProcessor();
    zevra::identifyProcessor(zevra::runningProcessor(), thisProcessor);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const zevEnumeration enumeration = input.read<uint32_t>();
    const zev32u value = input.read<uint32_t>();
    const zevSize capacity = input.read<uint64_t>();
    const uint8_t flags = input.read<uint8_t>();
    const bool nullBuffer = flags & 1, nullLength = flags & 2, described = flags & 32;
    const unsigned offset = (flags >> 2) & 7;

    zevra::publishProcessorInfo(described ? thisProcessor : zevra::unidentifiedProcessor(), zevra::processorInfo);

    const Answer first = ask(enumeration, value, capacity, nullBuffer, nullLength, offset, 0x5A);
    const Answer second = ask(enumeration, value, capacity, nullBuffer, nullLength, offset, 0xA5);
    const std::size_t bufferSize = std::size_t(std::min<zevSize>(capacity, largestBuffer));

    ZEVRA_REQUIRE(first.status == second.status && first.length == second.length);
    ZEVRA_REQUIRE(first.lengthNeighboursKept && second.lengthNeighboursKept);

    if (nullBuffer || nullLength) {
        ZEVRA_REQUIRE(first.status == zevStatusNullPointer);
        ZEVRA_REQUIRE(first.length == capacity);
        ZEVRA_REQUIRE(first.changedTo == 0 && second.changedTo == 0);
        return 0;
    }

    switch (first.status) {
    case zevStatusInvalidArgument:
        ZEVRA_REQUIRE(first.length == capacity);
        ZEVRA_REQUIRE(first.changedTo == 0 && second.changedTo == 0);
        // Unknown whatever the capacity.
        ZEVRA_REQUIRE(ask(enumeration, value, 0).status == zevStatusInvalidArgument);
        // Before identification the names do not exist; after it they do.
        if (isName(enumeration))
            ZEVRA_REQUIRE(!described);
        return 0;

    case zevStatusInsufficientBuffer: {
        // The required length, the buffer untouched; with exactly that capacity the text fits.
        ZEVRA_REQUIRE(first.length > capacity && first.length > 0);
        ZEVRA_REQUIRE(first.changedTo == 0 && second.changedTo == 0);
        const Answer fitting = ask(enumeration, value, first.length);
        ZEVRA_REQUIRE(fitting.status == zevStatusOk && fitting.length == first.length);
        return 0;
    }

    case zevStatusOk: {
        const zevSize n = first.length;
        ZEVRA_REQUIRE(n >= 1 && n <= capacity && n <= bufferSize);
        // Exactly the first n bytes may change: a byte that both patterns still show beyond
        // them was not written, and one that either lost was.
        ZEVRA_REQUIRE(first.changedTo <= n && second.changedTo <= n);
        for (std::size_t i = 0; i < n; ++i)
            ZEVRA_REQUIRE(first.text[i] == second.text[i]);
        const unsigned char* text = first.text;
        // Plain text without leading or trailing spaces; the constant texts are printable
        // ASCII, the names hold whatever the processor's brand string held, but never a zero.
        ZEVRA_REQUIRE(text[0] != ' ' && text[n - 1] != ' ');
        for (std::size_t i = 0; i < n; ++i)
            ZEVRA_REQUIRE(isName(enumeration) ? text[i] != 0 : text[i] >= 0x20 && text[i] < 0x7F);

        // The capacity rules: 0 asks for the length, n is enough, n - 1 is not.
        const Answer probe = ask(enumeration, value, 0);
        ZEVRA_REQUIRE(probe.status == zevStatusInsufficientBuffer && probe.length == n);
        const Answer exact = ask(enumeration, value, n);
        ZEVRA_REQUIRE(exact.status == zevStatusOk && exact.length == n && std::memcmp(exact.text, text, n) == 0);
        const Answer shorter = ask(enumeration, value, n - 1);
        ZEVRA_REQUIRE(shorter.status == zevStatusInsufficientBuffer && shorter.length == n);

        // The names ignore the value and are the ones identification built.
        if (isName(enumeration)) {
            ZEVRA_REQUIRE(described);
            const zevra::TextSpan name =
                enumeration == zevEnumerationCpuModelName ? thisProcessor.modelName : thisProcessor.fullName;
            ZEVRA_REQUIRE(n == name.length && std::memcmp(text, name.text, n) == 0);
        }
        return 0;
    }

    default:
        ZEVRA_REQUIRE(!"a status zevLibrary_GetString never returns");
    }
    return 0;
}

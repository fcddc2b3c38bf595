// SPDX-License-Identifier: BSD-3-Clause
// The generator's record: its initialisation and its raw 32-bit stream.
#include "random/well1024a.h"

#include "random/argument_checks.h"
#include "zevra.h"

namespace zevra::random {
namespace {

static_assert(sizeof(zevRandom_WELL1024a) == 33 * sizeof(zev32u) && alignof(zevRandom_WELL1024a) == 4,
              "the record is 32 state words and an index, 4-byte aligned");

constexpr zev32u defaultSeed[wordCount] = {
    0xB82D98AE, 0x0E383D9B, 0xB029FC23, 0x17EF0277, 0xAC12E5F8, 0x211DE462, 0x92F753F8, 0x1992D23E,
    0xF80886A4, 0xBAF351BF, 0x414C0DFF, 0xD3471E28, 0x5F4D98B6, 0x9CBF6187, 0x5A1D3B47, 0xD382697E,
    0x4758A1B0, 0x9E33ECC5, 0x952103FB, 0x3573531D, 0xA5109863, 0xD3AD17E8, 0x1C71529C, 0xC447A5C2,
    0x78A72138, 0x8FB243E8, 0x76AEEF6F, 0xA217DFF0, 0x505E0941, 0x7E226F23, 0x9991B643, 0x6A3D0819};

// The seed is taken as it stands, not mixed.
void setState(zevRandom_WELL1024a* record, const zev32u* words)
{
    for (zev32u n = 0; n < wordCount; ++n)
        record->state[n] = words[n];
    record->index = 0;
}

} // namespace
} // namespace zevra::random

using namespace zevra::random;

extern "C" zevStatus zevRandom_WELL1024a_Init(zevRandom_WELL1024a* state)
{
    if (const zevStatus status = checkPointerByPointer(state); status != zevStatusOk)
        return status;
    setState(state, defaultSeed);
    return zevStatusOk;
}

// Every seed but one is taken: 32 zero words are the one state that the recurrence, a linear map,
// never leaves, so that every output would be 0. That seed is refused before anything is written.
extern "C" zevStatus zevRandom_WELL1024a_Init_V32u(zevRandom_WELL1024a* state, const zev32u* seed)
{
    if (const zevStatus status = checkNullsThenAlignments(state, seed); status != zevStatusOk)
        return status;
    zev32u any = 0;
    for (zev32u n = 0; n < wordCount; ++n)
        any |= seed[n];
    if (any == 0)
        return zevStatusInvalidArgument;
    setState(state, seed);
    return zevStatusOk;
}

extern "C" zevStatus zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(zevRandom_WELL1024a* state, zev32u* samples,
                                                                       zevSize length)
{
    if (const zevStatus status = checkNullsThenAlignments(state, samples); status != zevStatusOk)
        return status;
    if (length == 0)
        return zevStatusOk;
    // Single steps up to index 0, whole turns of 32 steps from there, then single steps again.
    Generator generator(state);
    zevSize n = 0;
    for (; n < length && generator.index() != 0; ++n)
        samples[n] = generator.next();
    for (; length - n >= wordCount; n += wordCount)
        generator.next32(samples + n);
    for (; n < length; ++n)
        samples[n] = generator.next();
    generator.storeIndex(state);
    return zevStatusOk;
}

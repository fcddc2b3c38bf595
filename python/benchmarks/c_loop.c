// SPDX-License-Identifier: BSD-3-Clause
/* The baseline of ufunc_speed.py: a zevra function called from C, the same number of times on
 * the same arrays as the ufunc is called from Python. Built by the script with the C compiler. */
#include <stdint.h>
#include <time.h>

typedef uint32_t (*Unary)(const void* x, void* result, uint64_t length);
typedef uint32_t (*Binary)(const void* x, const void* y, void* result, uint64_t length);

static int64_t nanoseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

/* Nanoseconds per call of f over repetitions calls; y is null for a function of one array. */
double time_calls(void* f, const void* x, const void* y, void* result, uint64_t length, uint64_t repetitions)
{
    const int64_t start = nanoseconds();
    for (uint64_t i = 0; i < repetitions; ++i) {
        if (y)
            ((Binary)f)(x, y, result, length);
        else
            ((Unary)f)(x, result, length);
    }
    return (double)(nanoseconds() - start) / (double)repetitions;
}

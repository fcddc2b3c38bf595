// SPDX-License-Identifier: BSD-3-Clause
// y = a x + y over std::vector<float>, with zevra's status texts in the exceptions of a C++ program.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "zevra.h"

namespace {

// zevra reports failures by status; a C++ caller may prefer exceptions that carry its text.
void check(zevStatus status, const char* what)
{
    if (status == zevStatusOk)
        return;
    char text[64];
    zevSize length = sizeof text;
    std::string message = what;
    if (zevLibrary_GetString(zevEnumerationStatus, status, text, &length) == zevStatusOk)
        message += ": " + std::string(text, length);
    throw std::runtime_error(message);
}

// In place: y[i] = a * x[i] + y[i], the product rounded before the sum.
void saxpy(float a, const std::vector<float>& x, std::vector<float>& y)
{
    if (x.size() != y.size())
        throw std::invalid_argument("saxpy: x and y differ in length");
    check(zevCore_MultiplyAdd_V32fS32fIV32f_IV32f(x.data(), &a, y.data(), y.size()), "saxpy");
}

} // namespace

int main()
{
    check(zevLibrary_Init(), "zevLibrary_Init");
    const zevLibraryVersion* version = zevLibrary_GetVersion();
    std::printf("zevra %u.%u.%u.%u (%s)\n", unsigned(version->major), unsigned(version->minor),
                unsigned(version->patchLevel), unsigned(version->build), version->releaseName);

    std::vector<float> x(10), y(10);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = float(i);
        y[i] = 0.5f;
    }
    saxpy(2.0f, x, y);
    for (float value : y)
        std::printf("%g ", value);
    std::printf("\n");

    try {
        zevRandom_WELL1024a generator;
        zev32u sample;
        check(zevRandom_WELL1024a_Init(&generator), "zevRandom_WELL1024a_Init");
        check(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(&generator, 5, 5, &sample, 1), "integers in [5, 5]");
    } catch (const std::runtime_error& error) {
        std::printf("caught: %s\n", error.what());
    }
    return 0;
}

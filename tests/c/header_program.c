// SPDX-License-Identifier: BSD-3-Clause
/* The public header compiled as plain C, calling the shared library through it. */
#include <stdio.h>
#include <string.h>

#include "zevra.h"

static int failures = 0;

// Records a failure and carries on, so one run reports every failed check.
static void expect(int condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    const zevLibraryVersion* version;
    zev16u sums[3];
    const zev8u x[3] = {255, 1, 200};
    const zev8u y[3] = {255, 2, 100};
    zev64f dot = -1.0;
    const zev64f a[2] = {1.5, -2.0};
    const zev64f b[2] = {2.0, 0.25};

    expect(zevLibrary_Init() == zevStatusOk, "zevLibrary_Init returns zevStatusOk");

    version = zevLibrary_GetVersion();
    // The macros were fixed when this program was compiled, the record comes from the library, so
    // a header and library that do not match fail here.
    expect(version->major == ZEVRA_VERSION_MAJOR && version->minor == ZEVRA_VERSION_MINOR &&
               version->patchLevel == ZEVRA_VERSION_PATCH && version->build == ZEVRA_BUILD_NUMBER,
           "the build's version");
    expect(strcmp(version->releaseName, ZEVRA_RELEASE_NAME) == 0, "release name");

    expect(zevCore_Add_V8uV8u_V16u(x, y, sums, 3) == zevStatusOk, "widening add returns zevStatusOk");
    // 255 + 255 = 510 and 200 + 100 = 300 do not fit in 8 bits, where they would wrap to 254 and
    // 44.
    expect(sums[0] == 510 && sums[1] == 3 && sums[2] == 300, "widening add sums");

    expect(zevCore_DotProduct_V64fV64f_S64f(a, b, &dot, 2) == zevStatusOk, "dot product returns zevStatusOk");
    // 1.5 * 2.0 - 2.0 * 0.25 = 3.0 - 0.5, exact in binary, so == is enough.
    expect(dot == 2.5, "dot product value");

    return failures == 0 ? 0 : 1;
}

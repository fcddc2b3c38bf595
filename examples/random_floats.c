// SPDX-License-Identifier: BSD-3-Clause
/* Random doubles in an interval from a WELL1024a generator, seeded from the default table. */
#include <stdio.h>

#include "zevra.h"

int main(void)
{
    zevRandom_WELL1024a generator; /* the caller owns the generator's state */
    zev64f samples[8];
    zevStatus status;
    int i;

    /* The random functions need no zevLibrary_Init; they check their arguments. */
    zevRandom_WELL1024a_Init(&generator);
    status = zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(&generator, -1.0, 1.0, samples, 8);
    if (status != zevStatusOk) {
        fprintf(stderr, "zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64 failed with status %u\n",
                (unsigned)status);
        return 1;
    }
    for (i = 0; i < 8; ++i)
        printf("%.17g\n", samples[i]);

    /* An empty interval is refused, and nothing is written. */
    status = zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(&generator, 1.0, 1.0, samples, 8);
    printf("[1, 1]: status %u (zevStatusInvalidArgument is %u)\n", (unsigned)status, (unsigned)zevStatusInvalidArgument);
    return 0;
}

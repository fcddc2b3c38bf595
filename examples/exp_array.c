// SPDX-License-Identifier: BSD-3-Clause
/* The exponential of every element of an array of doubles. */
#include <stdio.h>

#include "zevra.h"

int main(void)
{
    const zev64f x[] = {-1.0, 0.0, 0.5, 1.0, 2.0, 10.0, -745.5, 710.0};
    const zevSize length = sizeof x / sizeof x[0];
    zev64f result[sizeof x / sizeof x[0]];
    zevSize i;

    zevLibrary_Init(); /* once, before the computational functions */
    zevMath_Exp_V64f_V64f(x, result, length);
    for (i = 0; i < length; ++i)
        printf("exp(%g) = %.17g\n", x[i], result[i]);
    return 0;
}

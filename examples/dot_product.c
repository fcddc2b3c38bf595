// SPDX-License-Identifier: BSD-3-Clause
/* The dot product of two vectors and the sum of squares of one, in single and double precision. */
#include <stdio.h>

#include "zevra.h"

enum { length = 1000 };

int main(void)
{
    static zev64f x[length], y[length];
    static zev32f xf[length], yf[length];
    zev64f dot, squares;
    zev32f dotf, squaresf;
    int i;

    for (i = 0; i < length; ++i) {
        x[i] = 1.0 / (i + 1);
        y[i] = i + 1;
        xf[i] = (zev32f)x[i];
        yf[i] = (zev32f)y[i];
    }

    zevLibrary_Init();
    /* Reductions write one value through their last pointer. */
    zevCore_DotProduct_V64fV64f_S64f(x, y, &dot, length);
    zevCore_SumSquares_V64f_S64f(x, &squares, length);
    zevCore_DotProduct_V32fV32f_S32f(xf, yf, &dotf, length);
    zevCore_SumSquares_V32f_S32f(xf, &squaresf, length);

    printf("double: x . y = %.17g, sum of x[i]^2 = %.17g\n", dot, squares);
    printf("float:  x . y = %.9g, sum of x[i]^2 = %.9g\n", dotf, squaresf);
    return 0;
}

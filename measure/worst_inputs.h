// The worst arguments found by tools/zevra-accuracy-search, per range of math/functions.h and
// implementation: X(function, range, implementation, x, error in ulps against MPFR), the
// largest error first; an argument that an earlier implementation has with the same error is
// not repeated. The accuracy test measures every implementation on every one of them. Written
// by the search, not by hand:
//
//     zevra-accuracy-search --inputs 1048576 --write measure/worst_inputs.h
//
// on AMD Oxide Virtual Turin-like.
#ifndef ZEVRA_MEASURE_WORST_INPUTS_H
#define ZEVRA_MEASURE_WORST_INPUTS_H

#define ZEVRA_MATH_WORST_INPUTS(X) \
    X(exp, "[-745, 710]", "portable", 0x1.3f8a752a4f42ap+7, 0.992) \
    X(exp, "[-745, 710]", "portable", -0x1.994dac48f5e9cp+8, 0.988) \
    X(exp, "[-745, 710]", "portable", 0x1.8b70c26a0d2f4p+8, 0.980) \
    X(exp, "[-745, 710]", "Bulldozer FMA4 (FMA3 twin)", -0x1.ea0e1830a4726p+7, 1.024) \
    X(exp, "[-745, 710]", "Bulldozer FMA4 (FMA3 twin)", 0x1.1a49c2cd4827p+9, 1.004) \
    X(exp, "[-745, 710]", "Bulldozer FMA4 (FMA3 twin)", 0x1.04fbcb1abbb1cp+8, 1.001) \
    X(exp, "[-1, 1]", "portable", 0x1.6e85414aa2bdap-2, 0.957) \
    X(exp, "[-1, 1]", "portable", 0x1.6e7f8010e8734p-2, 0.951) \
    X(exp, "[-1, 1]", "portable", 0x1.701319df2476dp-2, 0.951) \
    X(exp, "[-1, 1]", "Bulldozer FMA4 (FMA3 twin)", 0x1.726499c29b4f4p-2, 1.000) \
    X(exp, "[-1, 1]", "Bulldozer FMA4 (FMA3 twin)", 0x1.7249e0bc1a295p-2, 0.994) \
    X(exp, "[-1, 1]", "Bulldozer FMA4 (FMA3 twin)", 0x1.7711716f1448cp-2, 0.985) \
    X(log, "positive doubles", "portable", 0x1.68925c994b21p-1, 1.448) \
    X(log, "positive doubles", "portable", 0x1.68b7066627384p-1, 1.438) \
    X(log, "positive doubles", "portable", 0x1.68a3e28b8025cp-1, 1.431) \
    X(log, "positive doubles", "Bulldozer FMA4 (FMA3 twin)", 0x1.691fedb9f5472p-1, 1.352) \
    X(log, "positive doubles", "Bulldozer FMA4 (FMA3 twin)", 0x1.691a50c919c8ap-1, 1.350) \
    X(log, "positive doubles", "Bulldozer FMA4 (FMA3 twin)", 0x1.6c6a4e30964c7p+0, 1.345) \
    X(log, "subnormals", "portable", 0x0.00005cf1f318ap-1022, 0.500) \
    X(log, "subnormals", "portable", 0x0.0000000167538p-1022, 0.500) \
    X(log, "subnormals", "portable", 0x0.02fa3d515144bp-1022, 0.500) \
    X(log, "subnormals", "Bulldozer FMA4 (FMA3 twin)", 0x0.0000d35e054c1p-1022, 0.500) \
    X(log, "[0.5, 2]", "portable", 0x1.68925c994b21p-1, 1.448) \
    X(log, "[0.5, 2]", "portable", 0x1.68b7066627384p-1, 1.438) \
    X(log, "[0.5, 2]", "portable", 0x1.68a3e28b8025cp-1, 1.431) \
    X(log, "[0.5, 2]", "Bulldozer FMA4 (FMA3 twin)", 0x1.691fedb9f5472p-1, 1.352) \
    X(log, "[0.5, 2]", "Bulldozer FMA4 (FMA3 twin)", 0x1.691a50c919c8ap-1, 1.350) \
    X(log, "[0.5, 2]", "Bulldozer FMA4 (FMA3 twin)", 0x1.6c6a4e30964c7p+0, 1.345) \
    X(sin, "[-10, 10]", "portable", -0x1.921fbc35c00c3p-1, 1.394) \
    X(sin, "[-10, 10]", "portable", 0x1.2d97c28fb8fdap+1, 1.389) \
    X(sin, "[-10, 10]", "portable", 0x1.a9a7c073cda87p-1, 1.374) \
    X(sin, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", -0x1.a2227545da41p+1, 1.279) \
    X(sin, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", -0x1.a2474101225d3p+2, 1.244) \
    X(sin, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", -0x1.81fd8e8d77627p+2, 1.215) \
    X(sin, "[-4e5, 4e5]", "portable", 0x1.95cb0b558fb46p+14, 1.422) \
    X(sin, "[-4e5, 4e5]", "portable", 0x1.5e018f77db62dp+18, 1.420) \
    X(sin, "[-4e5, 4e5]", "portable", -0x1.46409d79f9cdfp+18, 1.416) \
    X(sin, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", -0x1.8fed9d221327cp+16, 1.384) \
    X(sin, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", -0x1.48f28440ca79ep+17, 1.367) \
    X(sin, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", 0x1.02c12306c1c36p+18, 1.334) \
    X(sin, "0 < |x| <= 4e5", "portable", 0x1.95cb0b558fb46p+14, 1.422) \
    X(sin, "0 < |x| <= 4e5", "portable", 0x1.5e018f77db62dp+18, 1.420) \
    X(sin, "0 < |x| <= 4e5", "portable", -0x1.46409d79f9cdfp+18, 1.416) \
    X(sin, "0 < |x| <= 4e5", "Bulldozer FMA4 (FMA3 twin)", -0x1.8fed9d221327cp+16, 1.384) \
    X(sin, "0 < |x| <= 4e5", "Bulldozer FMA4 (FMA3 twin)", -0x1.48f28440ca79ep+17, 1.367) \
    X(sin, "0 < |x| <= 4e5", "Bulldozer FMA4 (FMA3 twin)", 0x1.02c12306c1c36p+18, 1.334) \
    X(sin, "4e5 < |x| <= 1e22", "portable", 0x1.21a58f2e9aeebp+23, 1.452) \
    X(sin, "4e5 < |x| <= 1e22", "portable", 0x1.77dafec982cc5p+40, 1.407) \
    X(sin, "4e5 < |x| <= 1e22", "portable", 0x1.b42e4e401d87dp+32, 1.407) \
    X(sin, "4e5 < |x| <= 1e22", "Bulldozer FMA4 (FMA3 twin)", 0x1.d3c9dd01bb7cfp+21, 1.362) \
    X(sin, "1e22 < |x| <= DBL_MAX", "portable", -0x1.576b67596d981p+361, 1.381) \
    X(sin, "1e22 < |x| <= DBL_MAX", "portable", -0x1.894ca9dd9ef94p+455, 1.379) \
    X(sin, "1e22 < |x| <= DBL_MAX", "portable", -0x1.b19e55113fa5dp+139, 1.378) \
    X(sin, "1e22 < |x| <= DBL_MAX", "Bulldozer FMA4 (FMA3 twin)", 0x1.ae7fb11c0813ap+985, 1.349) \
    X(sin, "1e22 < |x| <= DBL_MAX", "Bulldozer FMA4 (FMA3 twin)", 0x1.81e164acce711p+447, 1.344) \
    X(tan, "[-10, 10]", "portable", -0x1.1475cdfe2108cp+3, 2.882) \
    X(tan, "[-10, 10]", "portable", 0x1.5fdbc2582fea7p+2, 2.803) \
    X(tan, "[-10, 10]", "portable", -0x1.15344b173e23fp+3, 2.790) \
    X(tan, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", -0x1.1475ce75396ap+3, 2.627) \
    X(tan, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", -0x1.14a2168012f42p+3, 2.610) \
    X(tan, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", 0x1.1495c4b80f8f2p+3, 2.590) \
    X(tan, "0 < |x| <= 10", "portable", -0x1.1475cdfe2108cp+3, 2.882) \
    X(tan, "0 < |x| <= 10", "portable", 0x1.5fdbc2582fea7p+2, 2.803) \
    X(tan, "0 < |x| <= 10", "portable", -0x1.15344b173e23fp+3, 2.790) \
    X(tan, "0 < |x| <= 10", "Bulldozer FMA4 (FMA3 twin)", -0x1.1475ce75396ap+3, 2.627) \
    X(tan, "0 < |x| <= 10", "Bulldozer FMA4 (FMA3 twin)", -0x1.14a2168012f42p+3, 2.610) \
    X(tan, "0 < |x| <= 10", "Bulldozer FMA4 (FMA3 twin)", 0x1.1495c4b80f8f2p+3, 2.590) \
    X(tan, "[-4e5, 4e5]", "portable", 0x1.bf9dfc17d045fp+17, 3.372) \
    X(tan, "[-4e5, 4e5]", "portable", 0x1.c2ad668a46cd4p+15, 3.311) \
    X(tan, "[-4e5, 4e5]", "portable", 0x1.345bfa0949c9ap+17, 3.253) \
    X(tan, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", 0x1.78b5dcc552bdap+17, 2.997) \
    X(tan, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", -0x1.cf7ae2cd28d14p+16, 2.994) \
    X(tan, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", -0x1.c763016e205ddp+16, 2.989) \
    X(tan, "4e5 < |x| <= 1e22", "portable", -0x1.35a6b974be0fep+24, 3.440) \
    X(tan, "4e5 < |x| <= 1e22", "portable", -0x1.cf60cafe537dep+24, 3.192) \
    X(tan, "4e5 < |x| <= 1e22", "portable", 0x1.27b65430128dep+27, 3.163) \
    X(tan, "4e5 < |x| <= 1e22", "Bulldozer FMA4 (FMA3 twin)", 0x1.eb53e1d0567fcp+29, 2.922) \
    X(tan, "4e5 < |x| <= 1e22", "Bulldozer FMA4 (FMA3 twin)", 0x1.00faa4f2fb3ecp+35, 2.920) \
    X(tan, "4e5 < |x| <= 1e22", "Bulldozer FMA4 (FMA3 twin)", 0x1.5fb8208741019p+25, 2.906) \
    X(tan, "1e22 < |x| <= DBL_MAX", "portable", -0x1.455a824bc101ep+864, 3.172) \
    X(tan, "1e22 < |x| <= DBL_MAX", "portable", 0x1.a48774c777eedp+525, 3.134) \
    X(tan, "1e22 < |x| <= DBL_MAX", "portable", 0x1.af889284742aep+145, 3.120) \
    X(tan, "1e22 < |x| <= DBL_MAX", "Bulldozer FMA4 (FMA3 twin)", 0x1.0bea3c96dda3bp+74, 2.866) \
    X(tan, "1e22 < |x| <= DBL_MAX", "Bulldozer FMA4 (FMA3 twin)", 0x1.5c52f83e81dap+321, 2.758) \
    X(tan, "1e22 < |x| <= DBL_MAX", "Bulldozer FMA4 (FMA3 twin)", 0x1.beeee2b0cb8dp+158, 2.728) \

#endif

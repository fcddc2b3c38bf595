// SPDX-License-Identifier: BSD-3-Clause
// The worst arguments found by tools/zevra-accuracy-search, per range of math/functions.h and
// implementation: X(function, range, implementation, x, error in ulps against MPFR), the
// largest error first; an argument that an earlier implementation has with the same error is
// not repeated. The accuracy test measures every implementation on every one of them. Written
// by the search, not by hand:
//
//     zevra-accuracy-search --inputs 4294967296 --write measure/worst_inputs.h
//
// on AMD Oxide Virtual Turin-like.
#ifndef ZEVRA_MEASURE_WORST_INPUTS_H
#define ZEVRA_MEASURE_WORST_INPUTS_H

// Expands X once per argument, so a user defines a five-parameter X, expands the list and
// undefines X. The function is a bare token that X can paste or stringise; range and
// implementation are string literals, so the commas inside them do not split arguments.
// Hexadecimal literals name each double exactly: -0x1.05a9be57856acp+8 is about -1.0221 * 256 =
// -261.66. A range may have fewer than three rows for an implementation, or none, as sin on [-4e5,
// 4e5] has for the Bulldozer twin. The last row ends in a backslash too, so the blank line after
// it must stay: it ends the macro before #endif.
#define ZEVRA_MATH_WORST_INPUTS(X) \
    X(exp, "[-745, 710]", "portable", -0x1.05a9be57856acp+8, 1.020) \
    X(exp, "[-745, 710]", "portable", 0x1.e00121d69ec1cp+8, 1.018) \
    X(exp, "[-745, 710]", "portable", -0x1.d8613acddd4acp+8, 1.015) \
    X(exp, "[-745, 710]", "Bulldozer FMA4 (FMA3 twin)", -0x1.05a9be579ca4fp+8, 1.047) \
    X(exp, "[-745, 710]", "Bulldozer FMA4 (FMA3 twin)", -0x1.a6d1dd1b82c1cp+6, 1.047) \
    X(exp, "[-745, 710]", "Bulldozer FMA4 (FMA3 twin)", -0x1.3c6bf3bc72f73p+8, 1.046) \
    X(exp, "[-1, 1]", "portable", 0x1.6fbbc8e83268ap-2, 0.989) \
    X(exp, "[-1, 1]", "portable", 0x1.6e2017c2feb0ep-2, 0.988) \
    X(exp, "[-1, 1]", "portable", 0x1.6ef52c3910e68p-2, 0.987) \
    X(exp, "[-1, 1]", "Bulldozer FMA4 (FMA3 twin)", 0x1.72335656fe5eep-2, 1.016) \
    X(exp, "[-1, 1]", "Bulldozer FMA4 (FMA3 twin)", 0x1.7212fc988d7c7p-2, 1.016) \
    X(exp, "[-1, 1]", "Bulldozer FMA4 (FMA3 twin)", 0x1.6f0741a1d90ffp-2, 1.015) \
    X(log, "positive doubles", "portable", 0x1.68f6833bc4c3ep-1, 1.557) \
    X(log, "positive doubles", "portable", 0x1.68e9eb6ec0497p-1, 1.557) \
    X(log, "positive doubles", "portable", 0x1.68e489b256124p-1, 1.553) \
    X(log, "positive doubles", "Bulldozer FMA4 (FMA3 twin)", 0x1.68dd4b97868a8p-1, 1.419) \
    X(log, "positive doubles", "Bulldozer FMA4 (FMA3 twin)", 0x1.68f1f7b50b92fp-1, 1.412) \
    X(log, "positive doubles", "Bulldozer FMA4 (FMA3 twin)", 0x1.68f572ffce0e6p-1, 1.407) \
    X(log, "subnormals", "portable", 0x0.00002e685d334p-1022, 0.501) \
    X(log, "subnormals", "portable", 0x0.002d413ccc9efp-1022, 0.501) \
    X(log, "subnormals", "portable", 0x0.00002e43587bfp-1022, 0.501) \
    X(log, "subnormals", "Bulldozer FMA4 (FMA3 twin)", 0x0.00005845a2b27p-1022, 0.501) \
    X(log, "subnormals", "Bulldozer FMA4 (FMA3 twin)", 0x0.0016cc6183da4p-1022, 0.501) \
    X(log, "subnormals", "Bulldozer FMA4 (FMA3 twin)", 0x0.0000000584d3fp-1022, 0.501) \
    X(log, "[0.5, 2]", "portable", 0x1.68f6833bc4c3ep-1, 1.557) \
    X(log, "[0.5, 2]", "portable", 0x1.68e9eb6ec0497p-1, 1.557) \
    X(log, "[0.5, 2]", "portable", 0x1.68e489b256124p-1, 1.553) \
    X(log, "[0.5, 2]", "Bulldozer FMA4 (FMA3 twin)", 0x1.68dd4b97868a8p-1, 1.419) \
    X(log, "[0.5, 2]", "Bulldozer FMA4 (FMA3 twin)", 0x1.68f1f7b50b92fp-1, 1.412) \
    X(log, "[0.5, 2]", "Bulldozer FMA4 (FMA3 twin)", 0x1.68f572ffce0e6p-1, 1.407) \
    X(sin, "[-10, 10]", "portable", -0x1.2f97e0ba36313p+3, 1.457) \
    X(sin, "[-10, 10]", "portable", -0x1.921fbcaf128bp-1, 1.456) \
    X(sin, "[-10, 10]", "portable", -0x1.2f980ef32bb17p+3, 1.456) \
    X(sin, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", -0x1.2f97d5940474cp+3, 1.455) \
    X(sin, "[-4e5, 4e5]", "portable", -0x1.5c2d243dff9d4p+16, 1.523) \
    X(sin, "[-4e5, 4e5]", "portable", -0x1.61a1c46fe5181p+17, 1.519) \
    X(sin, "[-4e5, 4e5]", "portable", 0x1.decde322c99bcp+17, 1.515) \
    X(sin, "0 < |x| <= 4e5", "portable", -0x1.5c2d243dff9d4p+16, 1.523) \
    X(sin, "0 < |x| <= 4e5", "portable", -0x1.61a1c46fe5181p+17, 1.519) \
    X(sin, "0 < |x| <= 4e5", "portable", 0x1.decde322c99bcp+17, 1.515) \
    X(sin, "4e5 < |x| <= 1e22", "portable", -0x1.2683efb390706p+51, 1.519) \
    X(sin, "4e5 < |x| <= 1e22", "portable", 0x1.a9aaf4e573ea5p+62, 1.514) \
    X(sin, "4e5 < |x| <= 1e22", "portable", -0x1.11c75301b7f9dp+25, 1.512) \
    X(sin, "4e5 < |x| <= 1e22", "Bulldozer FMA4 (FMA3 twin)", -0x1.8c7bf70bc2c9p+49, 1.513) \
    X(sin, "1e22 < |x| <= DBL_MAX", "portable", -0x1.95e787c9407eap+731, 1.519) \
    X(sin, "1e22 < |x| <= DBL_MAX", "portable", 0x1.3adf34bf2a767p+194, 1.518) \
    X(sin, "1e22 < |x| <= DBL_MAX", "portable", -0x1.97dba4243570ep+644, 1.517) \
    X(tan, "[-10, 10]", "portable", -0x1.1475cdc423fp+3, 3.354) \
    X(tan, "[-10, 10]", "portable", 0x1.1475cd43ac66fp+3, 3.353) \
    X(tan, "[-10, 10]", "portable", -0x1.1475cdaf2c493p+3, 3.348) \
    X(tan, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", 0x1.1475cdf432181p+3, 2.976) \
    X(tan, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", -0x1.1475cdaee5955p+3, 2.954) \
    X(tan, "[-10, 10]", "Bulldozer FMA4 (FMA3 twin)", 0x1.1475cd396ddcbp+3, 2.951) \
    X(tan, "0 < |x| <= 10", "portable", -0x1.1475cdc423fp+3, 3.354) \
    X(tan, "0 < |x| <= 10", "portable", 0x1.1475cd43ac66fp+3, 3.353) \
    X(tan, "0 < |x| <= 10", "portable", -0x1.1475cdaf2c493p+3, 3.348) \
    X(tan, "0 < |x| <= 10", "Bulldozer FMA4 (FMA3 twin)", 0x1.1475cdf432181p+3, 2.976) \
    X(tan, "0 < |x| <= 10", "Bulldozer FMA4 (FMA3 twin)", -0x1.1475cdaee5955p+3, 2.954) \
    X(tan, "0 < |x| <= 10", "Bulldozer FMA4 (FMA3 twin)", 0x1.1475cd396ddcbp+3, 2.951) \
    X(tan, "[-4e5, 4e5]", "portable", -0x1.091c9c8ad54efp+16, 3.731) \
    X(tan, "[-4e5, 4e5]", "portable", 0x1.012d60205a38dp+18, 3.727) \
    X(tan, "[-4e5, 4e5]", "portable", 0x1.078f3334b689p+16, 3.720) \
    X(tan, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", 0x1.157abf726e913p+18, 3.326) \
    X(tan, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", -0x1.bbb759d96a50cp+16, 3.321) \
    X(tan, "[-4e5, 4e5]", "Bulldozer FMA4 (FMA3 twin)", 0x1.ac9756890f8cdp+16, 3.308) \
    X(tan, "4e5 < |x| <= 1e22", "portable", 0x1.27e73014f9a41p+54, 3.699) \
    X(tan, "4e5 < |x| <= 1e22", "portable", 0x1.5fc1dcfd49ef1p+22, 3.694) \
    X(tan, "4e5 < |x| <= 1e22", "portable", -0x1.4cda76fe83163p+44, 3.687) \
    X(tan, "4e5 < |x| <= 1e22", "Bulldozer FMA4 (FMA3 twin)", 0x1.b67cb2ebcfb54p+30, 3.305) \
    X(tan, "4e5 < |x| <= 1e22", "Bulldozer FMA4 (FMA3 twin)", 0x1.40e71c90c7588p+35, 3.304) \
    X(tan, "4e5 < |x| <= 1e22", "Bulldozer FMA4 (FMA3 twin)", -0x1.55a8ecbcf68d5p+32, 3.288) \
    X(tan, "1e22 < |x| <= DBL_MAX", "portable", -0x1.2c5724567fc1ap+327, 3.704) \
    X(tan, "1e22 < |x| <= DBL_MAX", "portable", -0x1.24a43e2fdcda6p+385, 3.668) \
    X(tan, "1e22 < |x| <= DBL_MAX", "portable", 0x1.abfb892a260adp+711, 3.656) \
    X(tan, "1e22 < |x| <= DBL_MAX", "Bulldozer FMA4 (FMA3 twin)", 0x1.b8618ca4a8649p+550, 3.358) \
    X(tan, "1e22 < |x| <= DBL_MAX", "Bulldozer FMA4 (FMA3 twin)", -0x1.55a0b78cbd73ep+520, 3.274) \
    X(tan, "1e22 < |x| <= DBL_MAX", "Bulldozer FMA4 (FMA3 twin)", 0x1.19b29b6f863afp+821, 3.243) \

#endif

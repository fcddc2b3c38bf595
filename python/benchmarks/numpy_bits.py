# SPDX-License-Identifier: BSD-3-Clause
"""How many of numpy's results change with the processor's code: np.exp, np.sin and np.log of
10^6 random doubles, as this processor computes them and with numpy's AVX-512 code switched off,
as on a processor without it. (zevra's results do not depend on numpy's code; that they are the
same on every processor is what zevra's own tests and sweeps check, kernel against model.)

    python3 numpy_bits.py

(numpy reads NPY_DISABLE_CPU_FEATURES when it is imported, so the second pass runs in a child
process.)
"""

import os
import subprocess
import sys

import numpy as np

AVX512 = "AVX512F AVX512CD AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL"


def results():
    x = np.random.default_rng(1).uniform(-700.0, 700.0, 10**6)
    return {"np.exp": np.exp(x), "np.sin": np.sin(x), "np.log": np.log(np.abs(x))}


def main():
    if len(sys.argv) > 1:
        np.savez(sys.argv[1], **results())
        return
    here = results()
    path = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"numpy_bits_{os.getpid()}.npz")
    subprocess.run([sys.executable, __file__, path], check=True, env={**os.environ, "NPY_DISABLE_CPU_FEATURES": AVX512})
    without = np.load(path)
    os.remove(path)
    for name, values in here.items():
        differ = int((values.view(np.uint64) != without[name].view(np.uint64)).sum())
        print(f"{name}: {differ} of {values.size} results differ without numpy's AVX-512 code")


if __name__ == "__main__":
    main()

# SPDX-License-Identifier: BSD-3-Clause
"""zevra's ufuncs on a dask cluster: the same bits whichever worker computes a chunk.

Starts a distributed.LocalCluster of two worker processes (point CLIENT at a scheduler's address,
tcp://host:8786, to use a real cluster whose workers have zevra installed), computes exp, a
widening add and a row-wise dot product over arrays cut into chunks, and compares every bit with
the same functions called on the whole arrays here, in this process.

    python3 examples/python/cluster.py [elements] [chunks]

needs numpy, dask and distributed (Debian's python3-numpy, python3-dask, python3-distributed) and
the zevra package.
"""

import functools
import os
import sys

import dask
import dask.array as da
import distributed
import numpy as np

import zevra


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    unsigned = f"u{a.itemsize}"
    return a.dtype == b.dtype and a.shape == b.shape and np.array_equal(a.view(unsigned), b.view(unsigned))


def compare(client, elements, chunks):
    """Computes on the cluster, then here, and returns {what: same bits}."""
    size = -(-elements // chunks)
    x = da.random.RandomState(2024).uniform(-700.0, 700.0, size=elements, chunks=size)
    counts = da.random.RandomState(7).randint(0, 256, size=elements, chunks=size).astype(np.uint8)
    rows = x.reshape(-1, 1000).rechunk((max(1, size // 1000), 1000)) if elements % 1000 == 0 else None
    # dask takes dtype= as the type to convert a result to (for numpy's own ufuncs too), so the
    # widening loop is asked for inside each block.
    widening = functools.partial(zevra.add, dtype=np.uint16)
    lazy = {"exp": zevra.exp(x), "add uint8 -> uint16": da.map_blocks(widening, counts, counts, dtype=np.uint16)}
    if rows is not None:
        lazy["dot of rows"] = zevra.dot(rows, rows)
    # The inputs come back too, so that this process can compute the same functions on them.
    inputs, results = dask.compute((x, counts), lazy)
    here = {"exp": zevra.exp(inputs[0]), "add uint8 -> uint16": zevra.add(inputs[1], inputs[1], dtype=np.uint16)}
    if rows is not None:
        whole = inputs[0].reshape(-1, 1000)
        here["dot of rows"] = zevra.dot(whole, whole)
    return {what: same_bits(results[what], here[what]) for what in lazy}


def main():
    elements = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
    chunks = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    address = os.environ.get("CLIENT")
    cluster = None if address else distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                                             dashboard_address=None)
    with distributed.Client(address or cluster) as client:
        workers = client.run(lambda: (os.getpid(), zevra.processor()["full_name"], zevra.library_path))
        for worker, (pid, name, library) in sorted(workers.items()):
            print(f"worker {worker} (process {pid}): {name}, {library}")
        outcome = compare(client, elements, chunks)
    if cluster is not None:
        cluster.close()
    for what, same in outcome.items():
        print(f"{what}: {elements} elements in {chunks} chunks, {'the same bits' if same else 'DIFFERENT BITS'}")
    return 0 if all(outcome.values()) else 1


if __name__ == "__main__":
    sys.exit(main())

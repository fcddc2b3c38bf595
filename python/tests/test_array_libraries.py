# SPDX-License-Identifier: BSD-3-Clause
"""numpy's protocols carry zevra's ufuncs to dask, to a distributed cluster and to xarray: the
same bits as one call on the whole array, whichever process computes which chunk."""

import functools
import logging
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import zevra
from support import assert_bits_equal

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")
xarray = pytest.importorskip("xarray")

EXAMPLE = Path(os.environ.get("ZEVRA_EXAMPLES", Path(__file__).resolve().parents[2] / "examples")) / "python" / "cluster.py"


def test_the_ufuncs_of_dask_arrays_are_dask_arrays_with_the_same_bits(rng):
    x = rng.uniform(-700.0, 700.0, 100_000)
    lazy = da.from_array(x, chunks=7_777)
    for ufunc in (zevra.exp, zevra.log, zevra.sin, zevra.tan, zevra.negate):
        result = ufunc(lazy)
        assert isinstance(result, da.Array) and result.dtype == np.float64
        with np.errstate(all="ignore"):
            assert_bits_equal(result.compute(), ufunc(x))
    assert_bits_equal(zevra.multiply_add(lazy, 0.5, lazy[::-1]).compute(), zevra.multiply_add(x, 0.5, x[::-1]))
    assert_bits_equal(zevra.add(lazy[:, None][:100], lazy[:300]).compute(), zevra.add(x[:, None][:100], x[:300]))
    rows = rng.standard_normal((1000, 64))
    chunked = da.from_array(rows, chunks=(96, 64))
    assert_bits_equal(zevra.dot(chunked, chunked).compute(), zevra.dot(rows, rows))
    assert_bits_equal(zevra.sum_squares(chunked).compute(), zevra.sum_squares(rows))


def test_a_widening_loop_on_dask_arrays_is_asked_for_inside_the_blocks(rng):
    """dask reads dtype= as the type to convert each result to, for numpy's own ufuncs too, so it
    wraps in uint8 first; the loop itself is chosen in each block."""
    counts = rng.integers(0, 256, 10_000, dtype=np.uint8)
    lazy = da.from_array(counts, chunks=999)
    exact = zevra.add(counts, counts, dtype=np.uint16)
    assert exact.max() > 255
    assert_bits_equal(zevra.add(lazy, lazy, dtype=np.uint16).compute(), np.add(lazy, lazy, dtype=np.uint16).compute())
    widening = da.map_blocks(functools.partial(zevra.add, dtype=np.uint16), lazy, lazy, dtype=np.uint16)
    assert_bits_equal(widening.compute(), exact)


@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_a_cluster_of_two_worker_processes_gives_the_bits_of_one_call():
    """10^7 elements in 8 chunks over two worker processes, each importing zevra for itself."""
    elements, chunks = 10_000_000, 8
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=logging.ERROR) as cluster, distributed.Client(cluster) as client:
        pids = client.run(os.getpid)
        assert len(set(pids.values()) - {os.getpid()}) == 2
        x = da.random.RandomState(2024).uniform(-700.0, 700.0, size=elements, chunks=elements // chunks)
        assert x.numblocks == (chunks,)
        results = client.persist(zevra.exp(x))
        distributed.wait(results)
        holders = {worker for workers in client.who_has(results).values() for worker in workers}
        assert len(holders) == 2  # both workers computed chunks
        whole, computed = client.compute([x, results], sync=True)
    assert_bits_equal(computed, zevra.exp(whole))


def test_the_example_computes_on_a_cluster_and_finds_the_same_bits():
    if not EXAMPLE.exists():
        pytest.skip(f"no {EXAMPLE}")
    done = subprocess.run([sys.executable, str(EXAMPLE), "2000000", "8"], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.count("the same bits") == 3, done.stdout


def test_the_ufuncs_of_xarray_objects_keep_their_coordinates(rng):
    data = xarray.DataArray(rng.uniform(-5.0, 5.0, (4, 6)), dims=("time", "x"),
                            coords={"time": np.arange(4), "x": np.linspace(0.0, 1.0, 6)}, name="height",
                            attrs={"units": "m"})
    result = zevra.exp(data)
    assert isinstance(result, xarray.DataArray) and result.dims == data.dims and result.name == "height"
    assert result.coords.to_dataset().identical(data.coords.to_dataset())
    assert_bits_equal(result.values, zevra.exp(data.values))
    assert_bits_equal(zevra.add(data, data.isel(time=0)).values, zevra.add(data.values, data.values[0]))
    dataset = xarray.Dataset({"a": data, "b": data * 2})
    assert_bits_equal(zevra.sin(dataset)["b"].values, zevra.sin(data.values * 2))
    lazy = zevra.exp(data.chunk({"time": 1}))
    assert isinstance(lazy.data, da.Array)
    assert_bits_equal(lazy.compute().values, result.values)
    rows = xarray.apply_ufunc(zevra.dot, data, data, input_core_dims=[["x"], ["x"]])
    assert rows.dims == ("time",) and rows.coords["time"].values.tolist() == [0, 1, 2, 3]
    assert_bits_equal(rows.values, zevra.dot(data.values, data.values))

# SPDX-License-Identifier: BSD-3-Clause
"""zevra.Generator: the WELL1024a stream and its distributions, their bounds, and the record as
the object owns it."""

import copy
import pickle
import threading

import numpy as np
import pytest

import zevra

DEFAULT_SEED = [
    0xB82D98AE, 0x0E383D9B, 0xB029FC23, 0x17EF0277, 0xAC12E5F8, 0x211DE462, 0x92F753F8, 0x1992D23E,
    0xF80886A4, 0xBAF351BF, 0x414C0DFF, 0xD3471E28, 0x5F4D98B6, 0x9CBF6187, 0x5A1D3B47, 0xD382697E,
    0x4758A1B0, 0x9E33ECC5, 0x952103FB, 0x3573531D, 0xA5109863, 0xD3AD17E8, 0x1C71529C, 0xC447A5C2,
    0x78A72138, 0x8FB243E8, 0x76AEEF6F, 0xA217DFF0, 0x505E0941, 0x7E226F23, 0x9991B643, 0x6A3D0819,
]
FIRST_RAW = [0x69DE5485, 0x8CE01664, 0xCF3351D9, 0xAD5463CB, 0xB7B282B2, 0x15F2241F, 0x663D3FF2, 0xC9EDF5AB]


def bits(values):
    values = np.asarray(values)
    return [int(v) for v in values.view(f"u{values.itemsize}")]


def test_the_default_seed_gives_the_published_stream():
    generator = zevra.Generator()
    assert generator.state["index"] == 0
    assert generator.state["state"].tolist() == DEFAULT_SEED
    assert generator.random32(8).tolist() == FIRST_RAW
    assert generator.state["index"] == 24
    assert zevra.Generator(DEFAULT_SEED).random32(8).tolist() == FIRST_RAW
    assert zevra.Generator(np.array(DEFAULT_SEED, np.uint64)).random32(8).tolist() == FIRST_RAW


def test_an_integer_seed_is_expanded_by_splitmix64():
    """The published SplitMix64 stream from state 0 begins 0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4,
    0x06C45D188009454F; its outputs are the state words, low half first."""
    words = zevra.Generator(0).state["state"]
    assert [int(words[2 * i + 1]) << 32 | int(words[2 * i]) for i in range(3)] == [
        0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4, 0x06C45D188009454F]
    assert zevra.Generator(42).random32(16).tolist() == zevra.Generator(np.uint64(42)).random32(16).tolist()
    assert zevra.Generator(42).random32(16).tolist() != zevra.Generator(43).random32(16).tolist()
    assert zevra.Generator(2**64 - 1).random32(4).any()
    for seed in (-1, 2**64):
        with pytest.raises(ValueError, match="integer seed must lie from 0 to 2\\*\\*64 - 1"):
            zevra.Generator(seed)


def test_an_all_zero_seed_or_state_is_refused():
    """WELL1024a from 32 zero words gives zeros forever."""
    for seed in ([0] * 32, np.zeros(32, np.uint32)):
        with pytest.raises(ValueError, match="32 zeros"):
            zevra.Generator(seed)
    generator = zevra.Generator()
    with pytest.raises(ValueError, match="32 zeros"):
        generator.state = {"state": [0] * 32, "index": 3}
    assert generator.random32(8).tolist() == FIRST_RAW


@pytest.mark.parametrize("call,expected", [
    (lambda g: g.integers(0, 10, 10), [4, 5, 8, 6, 7, 0, 3, 7, 1, 2]),
    (lambda g: g.integers(10, size=10), [4, 5, 8, 6, 7, 0, 3, 7, 1, 2]),
    (lambda g: g.integers(0, 7, 10, endpoint=True), [5, 4, 1, 3, 2, 7, 2, 3, 6, 5]),
    (lambda g: g.integers(0, 2**32, 8), FIRST_RAW),
    (lambda g: bits(g.uniform(0.0, 1.0, 4, dtype=np.float32)), [0x3ED3BCA9, 0x3F0CE016, 0x3F4F3352, 0x3F2D5464]),
    (lambda g: bits(g.uniform(0.0, 1.0, 4, accurate=False)),
     [0x3FDA779521400000, 0x3FE19C02CC800000, 0x3FE9E66A3B200000, 0x3FE5AA8C79600000]),
    (lambda g: bits(g.uniform(0.0, 1.0, 4)),
     [0x3FE19C02CC8D3BCB, 0x3FE5AA8C7979E66A, 0x3FB5F2241FB7B283, 0x3FE93DBEB56CC7A8]),
    (lambda g: bits(g.representable(1.0, 2.0, 4, dtype=np.float32)), [0x3FB509AF, 0x3FC69354, 0x3FE7CD8F, 0x3FD6D59C]),
    (lambda g: bits(g.representable(-1.0, 1.0, 4, dtype=np.float32)), [0x8A90D5BE, 0x06F00B31, 0x2819A8EB, 0x172A31E4]),
    (lambda g: bits(g.representable(1.0, 2.0, 3)), [0x3FF8CE8E4F2B909E, 0x3FFAD5F39BF6B2A0, 0x3FF15F38357ED315]),
], ids=["integers", "integers-high-only", "integers-endpoint", "integers-every-word", "uniform-float32",
        "uniform-float64-32-bits", "uniform-float64", "representable-float32", "representable-float32-signed",
        "representable-float64"])
def test_each_distribution_starts_the_default_stream_with_its_published_values(call, expected):
    assert list(call(zevra.Generator())) == expected


def test_sizes_and_shapes_follow_numpy():
    generator = zevra.Generator()
    one = generator.integers(0, 100)
    assert isinstance(one, np.int64) and one < 100
    assert isinstance(generator.uniform(), np.float64)
    assert generator.uniform(size=(2, 3), dtype=np.float32).shape == (2, 3)
    assert generator.random32(()).shape == ()
    before = generator.state
    assert generator.random32(0).shape == (0,)
    assert generator.integers(0, 5, 0).dtype == np.int64
    assert generator.random(0).shape == (0,)
    after = generator.state
    assert after["index"] == before["index"] and (after["state"] == before["state"]).all()


def test_one_stream_whatever_the_calls():
    whole = zevra.Generator().random32(1000)
    generator = zevra.Generator()
    assert np.concatenate([generator.random32(3), generator.random32(5), generator.random32(992)]).tolist() == whole.tolist()
    generator = zevra.Generator()
    generator.random32(37)
    saved = generator.state
    later = generator.random32(10)
    generator.random32(5)
    generator.state = saved
    assert generator.random32(10).tolist() == later.tolist()
    for duplicate_of in (copy.copy, copy.deepcopy, lambda g: pickle.loads(pickle.dumps(g))):
        duplicate = duplicate_of(generator)
        assert duplicate is not generator
        assert duplicate.random32(10).tolist() == generator.random32(10).tolist()


def test_calls_on_one_generator_from_several_threads_take_turns():
    """Every value of the single-threaded stream appears once: no two calls interleave."""
    generator, calls, length = zevra.Generator(), 200, 64
    drawn = []

    def draw():
        for _ in range(calls):
            drawn.append(generator.random32(length))

    threads = [threading.Thread(target=draw) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    stream = zevra.Generator().random32(4 * calls * length).reshape(-1, length)
    assert sorted(map(tuple, drawn)) == sorted(map(tuple, stream))


def test_distributions_look_uniform():
    generator = zevra.Generator([i * 2654435761 % 2**32 for i in range(32)])
    counts = np.bincount(generator.integers(0, 10, 100000), minlength=10)
    assert counts.min() > 9500 and counts.max() < 10500
    samples = generator.uniform(-2.0, 6.0, 100000)
    assert samples.min() >= -2.0 and samples.max() <= 6.0
    assert abs(samples.mean() - 2.0) < 0.05 and abs(samples.var() - 64 / 12) < 0.1
    wide = generator.representable(-1.0, 1.0, 100000)
    assert wide.min() >= -1.0 and wide.max() <= 1.0
    assert np.mean(np.abs(wide) < 2.0**-64) > 0.45  # most representable numbers lie near zero


@pytest.mark.parametrize("low,high,dtype,accurate", [
    (-1.7e308, 1.7e308, np.float64, True), (-1.7e308, 1.7e308, np.float64, False),
    (-np.finfo(np.float64).max, np.finfo(np.float64).max, np.float64, True),
    (-3e38, 3e38, np.float32, True), (-np.finfo(np.float32).max, np.finfo(np.float32).max, np.float32, True),
    (0.0, 1.5 * 2.0**-1010, np.float64, True), (0.0, 1.5 * 2.0**-1042, np.float64, False),
    (0.0, 1.5 * 2.0**-118, np.float32, True), (-5e-324, 5e-324, np.float64, True),
])
def test_uniform_stays_finite_and_inside_even_the_widest_and_narrowest_intervals(low, high, dtype, accurate):
    samples = zevra.Generator().uniform(low, high, 2000, dtype=dtype, accurate=accurate)
    low, high = dtype(low), dtype(high)
    assert np.isfinite(samples).all()
    assert samples.min() >= low and samples.max() <= high
    # Spread over the interval, not stuck at one end.
    assert np.mean(samples > low / 2 + high / 2) > 0.2 and np.mean(samples < low / 2 + high / 2) > 0.2


def test_bounds_and_seeds_that_cannot_be_used_are_refused():
    generator = zevra.Generator()
    before = generator.state
    for low, high, options in [(5, 5, {}), (6, 5, {"endpoint": True}), (-1, 10, {"dtype": np.uint32}),
                               (0, 2**64 + 1, {"dtype": np.uint64}), (0, 2**63, {"endpoint": True}), (9, 3, {}),
                               (0, 257, {"dtype": np.uint8}), (-129, 0, {"dtype": np.int8}), (5, [5, 6, 7, 8], {}),
                               ([0, -1], 5, {"dtype": np.uint16}), ([0, 0], [3, 2**16 + 1], {"dtype": np.uint16})]:
        with pytest.raises(ValueError, match="integers"):
            generator.integers(low, high, 4, **options)
    for low, high, options in [(0.5, 10, {}), (0, 10, {"dtype": np.float64}), (0, [1.5, 2.0], {})]:
        with pytest.raises(TypeError):
            generator.integers(low, high, **options)
    with pytest.raises(TypeError):
        generator.random(3, dtype=np.int32)
    for low, high in [(2.0, 1.0), (np.nan, 1.0), (0.0, np.inf), (-np.inf, 0.0), (np.inf, np.inf)]:
        with pytest.raises(ValueError, match="low <= high"):
            generator.uniform(low, high, 4)
    for low, high in [(1.0, 1.0), (2.0, 1.0), (-0.0, 0.0), (np.nan, 1.0), (0.0, np.inf), (-np.inf, 0.0)]:
        with pytest.raises(ValueError, match="low < high"):
            generator.representable(low, high, 4)
    with pytest.raises(ValueError, match="as float32"):
        generator.uniform(1.0, 1.0 + 1e-9, 4, dtype=np.float32)  # the same number in float32
    with pytest.raises(TypeError, match="dtype must be float32 or float64"):
        generator.uniform(0.0, 1.0, 4, dtype=np.int32)
    with pytest.raises(ValueError):
        generator.random32(-1)
    after = generator.state
    assert after["index"] == before["index"] and (after["state"] == before["state"]).all()

    with pytest.raises(TypeError, match="seed must be an integer or 32 integers"):
        zevra.Generator(4.2)
    with pytest.raises(TypeError, match="seed must be an integer or 32 integers"):
        zevra.Generator([0.5] * 32)
    with pytest.raises(ValueError, match="seed must be 32 words"):
        zevra.Generator([1] * 31)
    with pytest.raises(ValueError, match="from 0 to 2"):
        zevra.Generator([-1] + [0] * 31)
    with pytest.raises(ValueError, match="from 0 to 2"):
        zevra.Generator([2**32] + [0] * 31)
    with pytest.raises(ValueError, match="index must lie from 0 to 31"):
        generator.state = {"state": DEFAULT_SEED, "index": 32}
    with pytest.raises(TypeError, match="state must be a dict"):
        generator.state = DEFAULT_SEED


def test_random_gives_numpys_floats_in_0_1_from_the_stream():
    """k / 2**53 from the top 53 bits of each 64-bit draw (the second raw output the high half);
    k / 2**24 from the top 24 bits of one raw output for float32."""
    draws = [FIRST_RAW[2 * i + 1] << 32 | FIRST_RAW[2 * i] for i in range(4)]
    assert zevra.Generator().random(4).tolist() == [(u >> 11) * 2.0**-53 for u in draws]
    assert zevra.Generator().random(8, dtype=np.float32).tolist() == [(w >> 8) * 2.0**-24 for w in FIRST_RAW]
    assert isinstance(zevra.Generator().random(), float)
    out = np.empty((2, 2))
    assert zevra.Generator().random(out=out) is out
    assert out.ravel().tolist() == [(u >> 11) * 2.0**-53 for u in draws]
    samples = zevra.Generator(7).random((200, 500))
    assert samples.shape == (200, 500) and samples.min() >= 0.0 and samples.max() < 1.0
    assert abs(samples.mean() - 0.5) < 0.005
    top = zevra.Generator()
    top.state = {"state": [0xFFFFFFFF] * 32, "index": 0}
    assert top.random(1000).max() < 1.0 and top.random(1000, dtype=np.float32).max() < 1.0


def test_integers_follow_numpys_argument_rules():
    generator = zevra.Generator()
    assert generator.integers(0, 10, 10, dtype=np.uint8).tolist() == [4, 5, 8, 6, 7, 0, 3, 7, 1, 2]
    assert generator.integers(0, 10, 3, dtype=np.uint8).dtype == np.uint8
    before = generator.state
    assert generator.integers(5, 6, 3).tolist() == [5, 5, 5]  # one integer: no draw, as in numpy
    assert generator.integers(5, 5, endpoint=True) == 5
    assert generator.state["index"] == before["index"]
    bounded = zevra.Generator().integers([0, 100, 1000], [10, 200, 2000])
    assert bounded.shape == (3,) and 0 <= bounded[0] < 10 and 100 <= bounded[1] < 200 and 1000 <= bounded[2] < 2000
    assert bounded[0] == 4  # the first draw of the default stream over 10 integers
    assert zevra.Generator().integers(0, [[3], [300]], size=(2, 4)).shape == (2, 4)
    assert zevra.Generator().integers(2**32, size=8).tolist() == FIRST_RAW  # every word: the raw outputs


def test_integers_take_negative_and_64_bit_bounds_of_their_type():
    generator = zevra.Generator()
    small = generator.integers(-128, 128, 20000, dtype=np.int8)
    assert small.dtype == np.int8 and small.min() == -128 and small.max() == 127
    assert np.array_equal(zevra.Generator().integers(-5, 5, 10), zevra.Generator().integers(0, 10, 10) - 5)
    full = generator.integers(0, 2**64, 1000, dtype=np.uint64)
    assert full.dtype == np.uint64 and full.max() > 2**63  # every 64-bit word: two raw outputs each
    words = zevra.Generator().random32(8).astype(np.uint64)
    assert zevra.Generator().integers(0, 2**64, 4, dtype=np.uint64).tolist() == (words[1::2] << 32 | words[::2]).tolist()
    wide = generator.integers(-2**62, 2**62, 20000)
    assert wide.min() < -2**61 and wide.max() > 2**61
    thirds = generator.integers(0, 3 * 2**40, 30000)  # a range of 64-bit draws that is not a power of two
    assert abs(np.mean(thirds < 2**40) - 1 / 3) < 0.02 and thirds.max() < 3 * 2**40
    assert generator.integers(-2**63, 2**63 - 1, endpoint=True, size=3).dtype == np.int64
    assert generator.integers([-3, 10], [0, 12], size=(1000, 2)).min(axis=0).tolist() == [-3, 10]
    assert zevra.Generator().integers(7, 8, 5, dtype=np.int16).tolist() == [7] * 5


def test_uniform_takes_array_bounds_and_an_interval_of_one_number():
    generator = zevra.Generator()
    before = generator.state
    assert generator.uniform(1.0, 1.0) == 1.0 and generator.uniform(1, 1, 3).tolist() == [1.0, 1.0, 1.0]
    assert generator.state["index"] == before["index"]  # no draw
    both = generator.uniform([0, 10], [1, 20])
    assert both.shape == (2,) and 0 <= both[0] <= 1 and 10 <= both[1] <= 20
    rows = generator.uniform([[0.0], [-100.0]], [1.0, 2.0, 3.0], size=(2, 3), dtype=np.float32)
    assert rows.shape == (2, 3) and rows.dtype == np.float32
    assert (rows <= [1.0, 2.0, 3.0]).all() and (rows[0] >= 0.0).all() and (rows[1] >= -100.0).all()
    with pytest.raises(ValueError, match="low <= high"):
        generator.uniform([0.0, 5.0], 1.0)
    first = zevra.Generator().uniform(0.0, 1.0, 3)
    assert zevra.Generator().uniform([0.0, 0.0, 0.0], 1.0).tolist() == first.tolist()  # the same stream


def test_random_fills_any_out_and_shape():
    out = np.zeros((4, 6))[:, ::2]
    assert zevra.Generator().random(out=out) is out
    assert out.ravel().tolist() == zevra.Generator().random(12).tolist()
    assert zevra.Generator().random((2, 3), np.float32).shape == (2, 3)
    assert isinstance(zevra.Generator().random(dtype=np.float32), np.float32)
    with pytest.raises(TypeError, match="out must be a numpy array of float64"):
        zevra.Generator().random(out=np.zeros(3, np.float32))
    with pytest.raises(TypeError):
        zevra.Generator().random(3, bogus=1)


def test_a_large_draw_lets_other_threads_run():
    generator, running = zevra.Generator(), []
    thread = threading.Thread(target=lambda: generator.random(3 * 10**7))
    thread.start()
    while thread.is_alive():
        running.append(None)
    thread.join()
    assert len(running) > 1000  # the main thread ran meanwhile: the draw did not hold the GIL

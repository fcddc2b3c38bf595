# SPDX-License-Identifier: BSD-3-Clause
import os
import sys

import numpy as np
import pytest

# The tests' own helpers (support.py) import as a module beside them, their asserts rewritten as
# the tests' own are, so that they check under python -O too.
sys.path.insert(0, os.path.dirname(__file__))
pytest.register_assert_rewrite("support")


@pytest.fixture
def rng():
    """Random data that is the same on every run."""
    return np.random.default_rng(20240601)

import numpy as np
import pytest


@pytest.fixture
def rng():
    """Random data that is the same on every run."""
    return np.random.default_rng(20240601)

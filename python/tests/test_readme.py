"""Every Python example of the README runs as it stands."""

import re
from pathlib import Path

import pytest

README = Path(__file__).resolve().parents[2] / "README.md"
BLOCKS = re.findall(r"```python\n(.*?)```", README.read_text(), re.S) if README.exists() else []


@pytest.mark.filterwarnings("ignore::DeprecationWarning")
@pytest.mark.parametrize("code", BLOCKS, ids=[f"block{i}" for i in range(len(BLOCKS))])
def test_the_example_runs(code):
    for module in re.findall(r"^import (\w+)", code, re.M):
        pytest.importorskip(module)
    exec(compile(code, str(README), "exec"), {})


def test_the_readme_has_its_python_examples():
    if not README.exists():
        pytest.skip(f"no {README}")
    assert len(BLOCKS) >= 2

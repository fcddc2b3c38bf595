# SPDX-License-Identifier: BSD-3-Clause
"""Every Python example of the documents (README.md and docs/*.md, their ```python blocks) runs as
a script, as a reader who saves it to a file would run it, within a time limit: an example that
hangs (a cluster started without its `if __name__ == "__main__":` guard, whose worker processes
run the script again) fails here instead."""

import importlib.util
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(os.environ.get("ZEVRA_DOCUMENTS", Path(__file__).resolve().parents[2]))
DOCUMENTS = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
EXAMPLES = [(document, index, code) for document in DOCUMENTS if document.exists()
            for index, code in enumerate(re.findall(r"```python\n(.*?)```", document.read_text(), re.S))]
TIME_LIMIT = 240  # seconds; the cluster example takes about 20


@pytest.mark.parametrize("document,index,code", EXAMPLES,
                         ids=[f"{d.relative_to(ROOT)}-{i}" for d, i, _ in EXAMPLES])
def test_the_example_runs_as_a_script(document, index, code, tmp_path):
    for module in re.findall(r"^import (\w+)", code, re.M):
        if importlib.util.find_spec(module) is None:
            pytest.skip(f"{module} is not installed")
    script = tmp_path / f"example{index}.py"
    script.write_text(code)
    done = subprocess.run([sys.executable, str(script)], cwd=tmp_path, capture_output=True, text=True,
                          timeout=TIME_LIMIT)
    assert done.returncode == 0, f"{document.name}, example {index}:\n{done.stdout}{done.stderr}"


def test_the_documents_have_their_python_examples():
    if not (ROOT / "README.md").exists():
        pytest.skip(f"no {ROOT / 'README.md'}")
    assert len([e for e in EXAMPLES if e[0].name == "README.md"]) >= 2
    assert len([e for e in EXAMPLES if e[0].name == "python.md"]) >= 2

#!/usr/bin/python3
"""Runs clang-tidy (the checks of .clang-tidy) over every file of src/ that a build compiles,
as build/compile_commands.json lists them, and fails when it finds anything.

    /usr/bin/python3 tools/clang_tidy_check.py BUILD_DIR

A file found clean is remembered in BUILD_DIR/clang-tidy-clean/ under a key made of .clang-tidy,
its compile command and every file of the tree it includes (the compiler's dependency file), so
the edit loop checks again only what changed.
"""
import concurrent.futures
import hashlib
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys


def dependencies(entry, build_dir, root):
    """The files of the tree that the compile of `entry` reads, from its dependency file."""
    words = shlex.split(entry["command"])
    output = words[words.index("-o") + 1]
    depfile = pathlib.Path(entry["directory"], output + ".d")
    if not depfile.exists():
        return None  # not built yet: no key, so it is checked
    text = depfile.read_text().replace("\\\n", " ")
    paths = text.split(":", 1)[1].split()
    return sorted(p for p in paths if p.startswith(str(root) + "/"))


def key_of(entry, build_dir, root, config):
    files = dependencies(entry, build_dir, root)
    if files is None:
        return None
    digest = hashlib.sha256(config + entry["command"].encode())
    for name in files:
        try:
            digest.update(name.encode() + b"\0" + pathlib.Path(name).read_bytes())
        except OSError:
            return None
    return digest.hexdigest()


def check(entry, build_dir):
    result = subprocess.run(["clang-tidy", "-p", str(build_dir), "--quiet", entry["file"]],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    findings = [line for line in result.stdout.splitlines()
                if re.search(r": (warning|error): ", line) or line.startswith(("  ", "\t"))]
    problems = [line for line in findings if re.search(r": (warning|error): ", line)]
    return entry["file"], result.returncode, problems, result.stdout


def main():
    build_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    root = pathlib.Path(__file__).resolve().parent.parent
    config = (root / ".clang-tidy").read_bytes()
    entries = [e for e in json.loads((build_dir / "compile_commands.json").read_text())
               if e["file"].startswith(str(root / "src") + "/")]
    clean_dir = build_dir / "clang-tidy-clean"
    clean_dir.mkdir(exist_ok=True)
    to_check = []
    for entry in {e["file"]: e for e in entries}.values():
        key = key_of(entry, build_dir, root, config)
        if key is None or not (clean_dir / key).exists():
            to_check.append((entry, key))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        jobs = {pool.submit(check, entry, build_dir): key for entry, key in to_check}
        for job in concurrent.futures.as_completed(jobs):
            name, status, problems, output = job.result()
            if status != 0 or problems:
                failed += 1
                print(output, end="")
            elif jobs[job] is not None:
                (clean_dir / jobs[job]).touch()
    print(f"clang-tidy: {len(to_check)} of {len(set(e['file'] for e in entries))} files checked, "
          f"{failed} with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

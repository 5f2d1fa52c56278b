#!/usr/bin/env python3
"""Runs every case of a benchmark program once, at its smallest size.

This proves the benchmarks still run; it measures nothing. A case is a
benchmark's name without its sizes: plain-number arguments (`800/600` of
`frameCopy/16_from_16/800/600`) and the named arguments that give a size
(`clients:100`, `machines:239`, `size:1`); its smallest size is the instance with the
smallest sizes. Other named arguments (`model:1001`, `lines:1`) pick other
cases, and each of them runs.

Fails when the program exits with an error or a signal, when a case reports
an error, or when a listed case did not run. With --xvfb the program runs on
an X server of its own (xvfb-run); without xvfb-run it is skipped (exit 77).

Usage: runEachCaseOnce.py [--xvfb] PROGRAM
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SIZE = re.compile(r"(?:(?:size|clients|machines):)?(\d+)")


def case_and_size(name):
    parts = name.split("/")
    sizes = [SIZE.fullmatch(p) for p in parts]
    size = tuple(int(m.group(1)) for m in sizes if m)
    case = "/".join(p for p, m in zip(parts, sizes) if not m)
    return case, size


def smallest_of_each_case(names):
    chosen = {}
    for name in names:
        case, size = case_and_size(name)
        if case not in chosen or size < case_and_size(chosen[case])[1]:
            chosen[case] = name
    return sorted(chosen.values())


SKIPPED = 77


def run(command, args):
    return subprocess.run([*command, *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace")


def main(program, xvfb):
    command = [program]
    if xvfb:
        if not shutil.which("xvfb-run"):
            print(f"{program}: skipped, its cases draw on a display and there is no xvfb-run")
            return SKIPPED
        command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", program]
    listing = run(command, ["--benchmark_list_tests=true"])
    names = [line.strip() for line in listing.stdout.splitlines() if line.strip()]
    if listing.returncode != 0 or not names:
        print(listing.stdout)
        print(f"{program}: listing its cases failed (exit {listing.returncode}, {len(names)} cases)")
        return 1
    chosen = smallest_of_each_case(names)
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "results.json")
        pattern = "^(" + "|".join(re.escape(name) for name in chosen) + ")$"
        result = run(command, [f"--benchmark_filter={pattern}", "--benchmark_min_time=0",
                               "--benchmark_repetitions=1", f"--benchmark_out={out}",
                               "--benchmark_out_format=json"])
        print(result.stdout)
        if result.returncode != 0:
            print(f"{program}: exited with {result.returncode}")
            return 1
        with open(out, encoding="utf-8") as file:
            results = json.load(file)["benchmarks"]
    failed = [f"{b['name']}: {b.get('error_message', '')}" for b in results if b.get("error_occurred")]
    ran = {b.get("run_name", b["name"]) for b in results}
    missing = [name for name in chosen if not any(r == name or r.startswith(name + "/") for r in ran)]
    for line in failed:
        print(f"error in {line}")
    for name in missing:
        print(f"did not run: {name}")
    print(f"{len(chosen) - len(failed) - len(missing)} passed, {len(failed) + len(missing)} failed")
    return 1 if failed or missing else 0


if __name__ == "__main__":
    arguments = sys.argv[1:]
    xvfb = arguments[:1] == ["--xvfb"]
    if xvfb:
        arguments = arguments[1:]
    if len(arguments) != 1:
        sys.exit(__doc__)
    sys.exit(main(arguments[0], xvfb))

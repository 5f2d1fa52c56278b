#!/usr/bin/env python3
"""Runs every case of a benchmark program once, at its smallest size.

This proves the benchmarks still run; it measures nothing.

Every argument of a benchmark carries a name (Google Benchmark's `ArgName`
or `ArgNames`), and the name decides what the argument is:

- a size when the name is one of SIZE_NAMES (size, count, bytes, width,
  height, clients, connections, users, machines): `clients:100`,
  `width:800/height:600`;
- a case for any other name: `model:1001`, `message:2`, `corpus:1`.

A case is a benchmark's name without its sizes, and each case runs once, in
its instance with the smallest sizes. An argument without a name shows as a
bare number (`BM_Encode/2`), which could be either; the runner refuses such
a program before running anything, naming the benchmark.

The program runs either with no display (DISPLAY and WAYLAND_DISPLAY unset)
or, with --display, on an X server of its own (Xvfb; skipped with exit 77
when none can start); KESTOVAR_BACKEND is unset in both, so the program
runs on the backend it chooses itself. A program listed with --needs-display
must, without a display, report an error in every case (its reason is
printed, and the run counts as skipped) rather than hang or pass.

Fails when the program exits with an error or a signal, does not end within
the time limit, a case reports an error, or a listed case did not run.

Usage: runEachCaseOnce.py [--display] [--needs-display] [--time-limit SECONDS] PROGRAM
"""
import argparse
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile

SIZE_NAMES = frozenset({"size", "count", "bytes", "width", "height", "clients", "connections", "users",
                        "machines"})
NAMED = re.compile(r"([A-Za-z_][A-Za-z0-9_]*):(-?\d+)")
BARE_NUMBER = re.compile(r"-?\d+")
SKIPPED = 77


def case_and_size(name):
    """The case (the name without its sizes) and the sizes, in order; raises
    ValueError naming the benchmark when an argument has no name."""
    case, size = [], []
    for part in name.split("/"):
        named = NAMED.fullmatch(part)
        if named and named.group(1) in SIZE_NAMES:
            size.append(int(named.group(2)))
        elif BARE_NUMBER.fullmatch(part):
            raise ValueError(f"{name}: an argument without a name ({part}); name it with ArgName or ArgNames, "
                             f"as a size ({', '.join(sorted(SIZE_NAMES))}) or as the case it picks")
        else:
            case.append(part)
    return "/".join(case), tuple(size)


def smallest_of_each_case(names):
    chosen = {}
    for name in names:
        case, size = case_and_size(name)
        if case not in chosen or size < chosen[case][1]:
            chosen[case] = (name, size)
    return sorted(name for name, _ in chosen.values())


class XServer:
    """An Xvfb of its own, on the first free display number."""

    def __init__(self):
        self.process = None
        self.display = None
        self.problem = None

    def __enter__(self):
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            self.problem = "there is no Xvfb"
            return self
        read, write = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp"], pass_fds=(write,), stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log)
        os.close(write)
        number = b""
        while select.select([read], [], [], 30)[0]:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
            if number.endswith(b"\n"):
                break
        os.close(read)
        if number.strip().isdigit():
            self.display = ":" + number.strip().decode()
        else:
            self.log.seek(0)
            said = self.log.read().decode(errors="replace").strip().splitlines()
            self.problem = "Xvfb did not start" + (f": {said[-1]}" if said else "")
        return self

    def __exit__(self, *_):
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.log.close()


def environment(display):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "KESTOVAR_BACKEND")}
    if display:
        env["DISPLAY"] = display
    return env


def run(command, env, time_limit):
    """Runs the command in a process group of its own, which is ended whole
    when it outlives the time limit (a program stuck in a wait may ignore
    SIGTERM). Returns the exit status (None when it was ended) and the output."""
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True)
    try:
        output, _ = process.communicate(timeout=time_limit)
        return process.returncode, output
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return None, output


def run_cases(program, env, time_limit, needs_display):
    status, listing = run([program, "--benchmark_list_tests=true"], env, time_limit)
    names = [line.strip() for line in listing.splitlines() if line.strip()]
    if status != 0 or not names:
        print(listing)
        print(f"{program}: listing its cases failed (exit {status}, {len(names)} cases)")
        return 1
    try:
        chosen = smallest_of_each_case(names)
    except ValueError as error:
        print(f"{program}: {error}")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "results.json")
        pattern = "^(" + "|".join(re.escape(name) for name in chosen) + ")$"
        status, output = run([program, f"--benchmark_filter={pattern}", "--benchmark_min_time=0",
                              "--benchmark_repetitions=1", f"--benchmark_out={out}",
                              "--benchmark_out_format=json"], env, time_limit)
        print(output)
        if status is None:
            print(f"{program}: did not end within {time_limit} s")
            return 1
        if status != 0:
            print(f"{program}: exited with {status}")
            return 1
        with open(out, encoding="utf-8") as file:
            results = json.load(file)["benchmarks"]
    failed = [f"{b['name']}: {b.get('error_message', '')}" for b in results if b.get("error_occurred")]
    ran = {b.get("run_name", b["name"]) for b in results}
    missing = [name for name in chosen if not any(r == name or r.startswith(name + "/") for r in ran)]
    for name in missing:
        print(f"did not run: {name}")
    if needs_display:
        if missing or len(failed) != len(chosen):
            print(f"{program}: without a display every case must say it needs one")
            return 1
        print(f"{program}: skipped, it needs a display; without one it says: {failed[0]}")
        return SKIPPED
    for line in failed:
        print(f"error in {line}")
    print(f"{len(chosen) - len(failed) - len(missing)} passed, {len(failed) + len(missing)} failed")
    return 1 if failed or missing else 0


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--display", action="store_true", help="run on an X server of its own")
    parser.add_argument("--needs-display", action="store_true", help="the program's cases need a display")
    parser.add_argument("--time-limit", type=float, default=240, help="seconds each run of the program may take")
    parser.add_argument("program")
    options = parser.parse_args(arguments)
    if not options.display:
        return run_cases(options.program, environment(None), options.time_limit, options.needs_display)
    with XServer() as server:
        if not server.display:
            print(f"{options.program}: skipped on a display, {server.problem}")
            return SKIPPED
        return run_cases(options.program, environment(server.display), options.time_limit, False)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Tests of runEachCaseOnce.py against a stand-in benchmark program that
lists the cases it is given, runs those the filter picks, and notes what it
ran and the environment it ran in."""
import contextlib
import io
import json
import os
import shutil
import stat
import sys
import tempfile
import unittest
from unittest import mock

import runEachCaseOnce

# Takes Google Benchmark's switches as the runner passes them. It starts
# the interpreter that runs these tests itself, not whatever launcher the
# path finds first, so that its listing is quick on a busy machine too.
FAKE_PROGRAM = "#!" + sys.executable + r''' -S
import json, os, re, signal, sys, time
cases = json.loads(os.environ["FAKE_CASES"])
options = dict(a.split("=", 1) for a in sys.argv[1:])
if "--benchmark_list_tests" in options:
    print("\n".join(cases))
    sys.exit(0)
if os.environ.get("FAKE_HANG"):
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    while True:
        time.sleep(60)
ran = [name for name in cases if re.search(options["--benchmark_filter"], name)]
errors = json.loads(os.environ.get("FAKE_ERRORS", "{}"))
with open(os.environ["FAKE_NOTES"], "w") as notes:
    json.dump({"ran": ran, "env": {k: os.environ.get(k) for k in ("DISPLAY", "WAYLAND_DISPLAY", "KESTOVAR_BACKEND")}},
              notes)
silent = json.loads(os.environ.get("FAKE_SILENT", "[]"))
results = [dict(name=n, run_name=n, **({"error_occurred": True, "error_message": errors[n]} if n in errors else {}))
           for n in ran if n not in silent]
with open(options["--benchmark_out"], "w") as out:
    json.dump({"benchmarks": results}, out)
'''

SKIPPED = 77


class RunnerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.program = os.path.join(self.folder, "bench_fake")
        with open(self.program, "w") as file:
            file.write(FAKE_PROGRAM)
        os.chmod(self.program, os.stat(self.program).st_mode | stat.S_IXUSR)
        self.notes = os.path.join(self.folder, "notes.json")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def runner(self, cases, *switches, errors=None, silent=None, env=None):
        environment = dict(FAKE_CASES=json.dumps(cases), FAKE_NOTES=self.notes, FAKE_ERRORS=json.dumps(errors or {}),
                           FAKE_SILENT=json.dumps(silent or []), **(env or {}))
        said = io.StringIO()
        with mock.patch.dict(os.environ, environment), contextlib.redirect_stdout(said):
            status = runEachCaseOnce.main([*switches, self.program])
        return status, said.getvalue()

    def notes_taken(self):
        if not os.path.exists(self.notes):
            return None
        with open(self.notes) as file:
            return json.load(file)

    def test_each_case_runs_once_at_its_smallest_size(self):
        table = [
            # (what the program lists, what must run)
            (["BM_Plain"], ["BM_Plain"]),
            (["BM_Load/clients:1000", "BM_Load/clients:100"], ["BM_Load/clients:100"]),
            (["BM_Eval/model:1001/clients:100", "BM_Eval/model:1001/clients:10", "BM_Eval/model:1002/clients:1000"],
             ["BM_Eval/model:1001/clients:10", "BM_Eval/model:1002/clients:1000"]),
            (["frameCopy/32_from_16/width:1024/height:768", "frameCopy/32_from_16/width:800/height:600",
              "frameCopy/16_from_8/width:1024/height:768"],
             ["frameCopy/16_from_8/width:1024/height:768", "frameCopy/32_from_16/width:800/height:600"]),
            (["BM_Dearest/lobby_server/first:900/bytes:27", "BM_Dearest/lobby_server/first:1200/bytes:100",
              "BM_Dearest/lobby_server/first:1200/bytes:27"],
             ["BM_Dearest/lobby_server/first:1200/bytes:27", "BM_Dearest/lobby_server/first:900/bytes:27"]),
            (["BM_Encode/message:0", "BM_Encode/message:1", "BM_Encode/message:2"],
             ["BM_Encode/message:0", "BM_Encode/message:1", "BM_Encode/message:2"]),
            (["install/count:3000/iterations:3", "install/count:1000/iterations:3"], ["install/count:1000/iterations:3"]),
            (["BM_Queue/count:0", "BM_Queue/count:10", "BM_Pairs/size:1/real_time"],
             ["BM_Pairs/size:1/real_time", "BM_Queue/count:0"]),
        ]
        for listed, expected in table:
            with self.subTest(listed=listed):
                status, output = self.runner(listed)
                self.assertEqual(status, 0, output)
                self.assertEqual(sorted(self.notes_taken()["ran"]), expected, output)

    def test_an_argument_without_a_name_fails_before_anything_runs(self):
        for listed in (["BM_Encode/0", "BM_Encode/1"], ["BM_Eval/model:1001/7"], ["frameCopy/32bit/800/600"],
                       ["BM_Fine/clients:10", "BM_Other/-1"]):
            with self.subTest(listed=listed):
                status, output = self.runner(listed)
                self.assertEqual(status, 1, output)
                self.assertIn("without a name", output)
                self.assertIsNone(self.notes_taken(), output)

    def test_a_case_that_reports_an_error_fails(self):
        status, output = self.runner(["BM_A", "BM_B"], errors={"BM_B": "it broke"})
        self.assertEqual(status, 1, output)
        self.assertIn("BM_B: it broke", output)

    def test_a_chosen_case_missing_from_the_results_fails(self):
        table = [
            # (what the program lists, what it leaves out of its results, switches)
            (["BM_A", "BM_B"], ["BM_B"], []),
            (["BM_Load/clients:10", "BM_Load/clients:100"], ["BM_Load/clients:10"], []),
            (["BM_A", "BM_B"], ["BM_B"], ["--needs-display"]),
        ]
        for listed, silent, switches in table:
            with self.subTest(listed=listed, switches=switches):
                errors = {name: "no display" for name in listed} if switches else None
                status, output = self.runner(listed, *switches, errors=errors, silent=silent)
                self.assertEqual(status, 1, output)
                self.assertIn(f"did not run: {silent[0]}", output)

    def test_without_a_display_the_program_chooses_its_backend_with_none_named(self):
        status, output = self.runner(["BM_A"], env={"DISPLAY": ":5", "WAYLAND_DISPLAY": "wayland-5",
                                                    "KESTOVAR_BACKEND": "headless"})
        self.assertEqual(status, 0, output)
        self.assertEqual(self.notes_taken()["env"], {"DISPLAY": None, "WAYLAND_DISPLAY": None, "KESTOVAR_BACKEND": None})

    def test_with_a_display_the_program_runs_on_an_x_server_of_its_own(self):
        status, output = self.runner(["BM_A"], "--display", env={"DISPLAY": ":5", "KESTOVAR_BACKEND": "headless"})
        if status == SKIPPED:
            self.skipTest(output.strip())
        self.assertEqual(status, 0, output)
        seen = self.notes_taken()["env"]
        self.assertRegex(seen["DISPLAY"] or "", r"^:\d+$")
        self.assertNotEqual(seen["DISPLAY"], ":5")
        self.assertIsNone(seen["KESTOVAR_BACKEND"])

    def test_a_program_that_needs_a_display_must_say_so_in_every_case_without_one(self):
        table = [
            ({"BM_A": "no display", "BM_B": "no display"}, SKIPPED),
            ({"BM_A": "no display"}, 1),  # BM_B ran as if it had a display
        ]
        for errors, expected in table:
            with self.subTest(errors=errors):
                status, output = self.runner(["BM_A", "BM_B"], "--needs-display", errors=errors)
                self.assertEqual(status, expected, output)

    def test_a_program_that_never_ends_is_ended_and_fails(self):
        # The limit also bounds the listing, which must end well within it.
        status, output = self.runner(["BM_A"], "--time-limit", "10", env={"FAKE_HANG": "1"})
        self.assertEqual(status, 1, output)
        self.assertIn("did not end within", output)


if __name__ == "__main__":
    unittest.main()

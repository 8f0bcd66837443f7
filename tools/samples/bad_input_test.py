#!/usr/bin/env python3
"""The sample tools, scripts/fuzz and scripts/install-deps refuse bad paths and arguments and leave nothing behind."""
import json, os, pathlib, stat, subprocess, sys, tempfile, unittest
from resource import RLIMIT_AS, RLIMIT_FSIZE, setrlimit
ROOT = os.path.abspath(os.path.join(__file__, "..", "..", ".."))
GEN, CHECK = ([sys.executable, os.path.join(ROOT, "tools/samples", n + "_samples.py")] for n in ("generate", "check"))
FUZZ = [os.path.join(ROOT, "scripts", "fuzz"), "run", "no_such_fuzzer"]  # a regression stops at "not built"
DEPS = ["env", "-i", "PATH=/nonexistent", "/bin/bash", os.path.join(ROOT, "scripts", "install-deps")]  # no apt-get
# A regression writes no file beyond 64 MB and takes at most 4 GB of memory.
LIMITS = lambda: [setrlimit(r, (n, n)) for r, n in ((RLIMIT_FSIZE, 2**26), (RLIMIT_AS, 2**32))]
TERMINATED = ["bash", "-c", 'set -m; n=$(ls -A | wc -l); timeout -s KILL 50 "$@" & until [ $(ls -A | wc -l) -gt $n ] '
              '|| ! kill -0 $!; do sleep .01; done; kill -$0 $!; wait $!']  # signal $0 once a file appears; -m: SIGINT too
# Standard output a pipe whose reader has gone; the tool's stderr is shown on stdout.
CLOSED = [sys.executable, "-c", "import os, subprocess, sys; r, w = os.pipe(); os.close(r); run = subprocess.run(sys.argv"
          "[1:], stdout=w, stderr=subprocess.PIPE, text=True); print('stderr:', repr(run.stderr)); sys.exit(run.returncode)"]
CASES = [(GEN + ["--big", "30", "--big-path", path], 2, path + why) for path, why in (("fifo", " exists and is not a"),
    ("full", " exists and is not a"), ("folder", " is a folder"), ("none/big.json", " is in "), ("newdir/", " names a"))] + [
    (GEN + ["--out", ""], 2, "--out needs a folder"), (GEN + ["--out", "file"], 2, "file exists and is not a folder"),
    (GEN + ["--big", "1e15", "--big-path", "big.json"], 2, "MB free on its file system, --big asks for 1e+15 MB"),
    (GEN + ["--out", "out", "--big-path", "big.json"], 2, "--big-path needs --big"),
    (GEN + ["--out", "folder"], 2, "--out folder/grating-1d.json exists and is not a regular file"),
    (["bash", "-c", 'ulimit -f 100; exec "$@"', "-"] + GEN + ["--out", "."], 1, "./bare-interface.json: File too large"),
    (GEN + ["--out", "x", "--big", "30"], 2, "--out does not go with --big"),
    (CHECK + ["huge.json", "deep.json", "flags.json"], 1, "double\nFAIL deep.json: nested too deeply to read\nPASS flags"),
    (CHECK + ["fifo", "null"], 1, "FAIL fifo: not a regular file\nFAIL null: not a regular file"),
    (CHECK + ["flags.json"], 0, "PASS flags.json"), (CHECK + ["--help"], 0, "--big file has 10: use 1e-8"),
    (CHECK + ["wl.json", "flags.json"], 1, "wavelength holds the non-finite number inf\nPASS flags.json"),
    (GEN + ["--big", "25", "--big-path", "link"], 0, "link: 2 wavelengths"),  # through the link, keeping file's mode
    (FUZZ + ["no_such_fuzzer"], 2, "no_such_fuzzer is named twice")] + [(CLOSED + tool, 141, "stderr: ''") for tool in (
    GEN + ["--big", "25", "--big-path", "file"], CHECK + ["flags.json"])] + [
    (DEPS + ["--bogus"], 2, "unknown argument '--bogus'")] + [(TERMINATED + [s] + GEN + ["--big", "30", "--big-path",
    "big.json"], 128 + n, "stopped by SIG" + s) for s, n in (("TERM", 15), ("HUP", 1), ("INT", 2), ("QUIT", 3))] + [
    (CHECK + ["--tolerance", t, "file"], 2, "TOLERANCE must be") for t in ("nan", "-1", "0", "inf", "", "x")] + [
    (FUZZ + args, 2, args[0] + " ") for args in (["--seeds"], ["--work"], ["--seeds", "/nonexistent"],
                                                 ["--seeds", ""], ["--work", ""], ["--seeds", "file"], ["--work", "file"],
                                                 ["--work", "fifo"], ["--work", "null"], ["--work", "--time"],
                                                 ["--work", "dangling"])]


class BadInputTest(unittest.TestCase):
    def testEachBadInputIsRefusedAndLeavesNothing(self):
        for argv, status, text in CASES:
            # Each in a folder of its own, with its own FIFO and device nodes (those of /dev/full and /dev/null).
            with self.subTest(argv=argv[1:]), tempfile.TemporaryDirectory() as scratch:
                os.chdir(scratch)
                os.mkdir("folder")
                for fifo in ("fifo", "big.json.probe", "folder/grating-1d.json"): os.mkfifo(fifo)  # and where tools write
                for name, minor in (("full", 7), ("null", 3)):
                    os.mknod(name, stat.S_IFCHR | 0o666, os.makedev(1, minor))
                pathlib.Path("file").touch(0o600)
                for target, name in (("file", "link"), ("nowhere", "dangling")): os.symlink(target, name)
                d = json.loads(pathlib.Path(ROOT, "data", "grating-1d.json").read_text())
                d["grat_results_lower"].update(lossless=True, orvik={"specular_R": 1.0, "specular_T": False})
                pathlib.Path("flags.json").write_text(json.dumps(d))
                pathlib.Path("deep.json").write_text("[" * 100000 + "]" * 100000)
                pathlib.Path("huge.json").write_text(json.dumps(dict(d, n_lower=10**400)))
                pathlib.Path("wl.json").write_text(json.dumps(d).replace("6.5e-07]", "6" * 400 + ".5]"))  # inf
                listing = lambda: sorted((name, os.lstat(name).st_mode) for name in os.listdir("."))
                before = listing()
                run = subprocess.run(argv, capture_output=True, text=True, timeout=60, preexec_fn=LIMITS)
                self.assertEqual((run.returncode, text in run.stdout + run.stderr), (status, True), run.stderr)
                self.assertEqual(listing(), before)


if __name__ == "__main__":
    unittest.main()

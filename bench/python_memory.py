#!/usr/bin/env python3
"""Peak memory of dune_erosion.run on a large county, against the county's own arrays and the program.

    PYTHONPATH=build/Release/python /usr/bin/python3 bench/python_memory.py [--profiles N] [--steps]

Writes (or reuses) the county of make_county.py --profiles N (100,000) --seed 1
in $TMPDIR/dune-python-bench, then, each in a process of its own so that one
peak does not hide another: the program's whole run, and read_county then run
with each of files=False, files=True, out=DIR and tables=False, the peak resident set
(VmHWM) after reading and after the run and its two DataFrames. The county's own
arrays are the surveyed points (x and z, single precision) of its profiles.
With --steps, the default run step by step in one process: what each step
holds (VmRSS) and its own peak (VmHWM, reset through /proc/self/clear_refs
before each step), over the step before, then the points' tables too.
"""


import argparse
import os
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

CHILD = """
import sys, warnings
import dune_erosion as de
warnings.simplefilter("ignore", de.DuneErosionWarning)

def status(key):
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) / 1024 for line in f if line.startswith(key + ":"))

def reset():
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")  # the peak resident set from here on

steps = sys.argv[3] == "steps"
held, peak = [status("VmRSS")], [status("VmHWM")]

def step(name):
    if steps:
        print(f"{name:26s} {status('VmRSS'):7.0f} {status('VmRSS') - held[0]:+7.0f} {status('VmHWM') - held[0]:+7.0f}")
    held[0] = status("VmRSS")
    peak.append(status("VmHWM"))
    if steps:
        reset()

if steps:
    print(f"{'step':26s} {'held':>7s} {'more':>7s} {'peak':>7s}")
    step("import")
county = de.read_county(sys.argv[1])
arrays = sum(p.x.nbytes + p.z.nbytes for p in county.profiles) / 2**20
step("read_county")
read = max(peak)
results = de.run(county, **eval(sys.argv[2]))
step("run")
if results.profiles is not None:
    step("profiles DataFrame")
    results.contours
    step("contours DataFrame")
run = max(peak)
if steps and results.profiles is not None:
    for name in ("surveyed", "initial", "eroded"):
        getattr(results, name)
        step(name + " DataFrame")
print(f"{peak[0]:.0f} {arrays:.1f} {read:.0f} {run:.0f}")
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--profiles", type=int, default=100000)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "Release"))
    parser.add_argument("--steps", action="store_true", help="the default run step by step")
    args = parser.parse_args()
    folder = os.path.join(tempfile.gettempdir(), "dune-python-bench", f"county-{args.profiles}")
    if not os.path.exists(os.path.join(folder, "COUNTY.IN")):
        subprocess.run([sys.executable, os.path.join(HERE, "make_county.py"), "--profiles", str(args.profiles),
                        "--seed", "1", folder], check=True)
    env = dict(os.environ, PYTHONPATH=os.path.join(args.build, "python"))
    if args.steps:
        print(f"{args.profiles} profiles; run(county) step by step, MiB: held after the step, more than before it, "
              "the step's peak over what was held before it")
        done = subprocess.run([sys.executable, "-c", CHILD, folder, "dict()", "steps"], env=env, check=True,
                              capture_output=True, text=True).stdout.splitlines()
        print("\n".join(done[:-1]))
        start, arrays, read, peak = (float(v) for v in done[-1].split())
        print(f"the county's arrays {arrays:.1f}; peak of read_county {read:.0f}, of run and its two DataFrames "
              f"{peak:.0f} ({peak / arrays:.1f} times the arrays)")
        return
    out = os.path.join(tempfile.gettempdir(), "dune-python-bench", "memory-out")
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run([os.path.join(args.build, "dune-erosion"), "--out", out, folder], check=True,
                   capture_output=True)
    program = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    print(f"{args.profiles} profiles; peak resident set, MiB")
    print(f"the program, whole run: {program:.0f}" + ("" if before == 0 else " (an earlier child was larger)"))
    print(f"{'run(county, ...)':34s} {'import':>7s} {'arrays':>7s} {'read':>7s} {'run':>7s} {'run/arrays':>10s}")
    for options in ("dict()", "dict(files=False)", "dict(files=True)", f"dict(out={out!r})",
                    "dict(tables=False, files=False)"):
        done = subprocess.run([sys.executable, "-c", CHILD, folder, options, "peaks"], env=env, check=True,
                              capture_output=True, text=True).stdout.split()
        start, arrays, read, peak = (float(v) for v in done)
        print(f"{options[5:-1] if 'out=' in options else options:34s} {start:7.0f} {arrays:7.1f} {read:7.0f} {peak:7.0f} {peak / arrays:10.1f}")


if __name__ == "__main__":
    main()

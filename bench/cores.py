#!/usr/bin/env python3
"""One county on every core, timed: the program as it runs a county by
default (in chunks on the cores it may use), the same program with --jobs 2
(the county on three threads: reading, model, writing) and with --jobs 1
(the run on one thread), and a base build of the program (an earlier
commit), each a process of its own, in turn, round after round.

    python3 bench/cores.py --program P --base B [--rounds R] DIR...

Each run writes to a fresh folder (--out), as a county's first run does;
every run's eight files must be the first run's byte for byte. Prints, per
county, the median wall and CPU time (user + system of all threads) per
profile of each, their peak memory, and the ratios, taken round by round
so that a slower spell of the machine falls on both of a pair.

The peak is taken in one more run of each, untimed, under /usr/bin/time:
the rusage of a child this script starts itself would count the memory of
the Python process it was started from (Linux keeps the larger of the
resident sizes before and after exec), about 15 MiB whatever the program.
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILES = ["COUNTY.dn1", "SURVEY.DAT", "INITIAL.DAT", "ERODED.DAT",
         "AVALUE.OUT", "VOLUME.OUT", "t.out", "fort.2"]


def profiles_of(county):
    with open(os.path.join(county, "COUNTY.IN")) as f:
        return sum(1 for line in f if line.startswith("R-"))


def peak_mib(command, out):
    """Peak resident MiB of one run into `out`, as /usr/bin/time reports it."""
    shutil.rmtree(out, ignore_errors=True)
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command + ["--out", out],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1]) / 1024.0


def run(command, out):
    """Wall and CPU seconds of one run into `out`."""
    shutil.rmtree(out, ignore_errors=True)
    start = time.perf_counter()
    child = subprocess.Popen(command + ["--out", out], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s: exit status %d" % (" ".join(command), os.waitstatus_to_exitcode(status)))
    return wall, usage.ru_utime + usage.ru_stime


def same_files(a, b):
    return all(filecmp.cmp(os.path.join(a, f), os.path.join(b, f), shallow=False) for f in FILES)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--base", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("counties", nargs="+")
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="dune-cores-")
    variants = [("base", [args.base]), ("this", [args.program]),
                ("this, --jobs 2", [args.program, "--jobs", "2"]),
                ("this, --jobs 1", [args.program, "--jobs", "1"])]
    print("%-28s %-16s %10s %10s %8s" % ("county", "program", "wall us/p", "CPU us/p", "peak MiB"))
    try:
        for county in args.counties:
            n = profiles_of(county)
            times = {name: [] for name, _ in variants}
            first = None
            for _ in range(args.rounds):
                for name, command in variants:
                    out = os.path.join(scratch, name.replace(" ", "").replace(",", ""))
                    times[name].append(run(command + [county], out))
                    if first is None:
                        first = os.path.join(scratch, "first")
                        shutil.copytree(out, first)
                    elif not same_files(first, out):
                        sys.exit("%s: the files of %s differ" % (county, name))
            label = os.path.basename(os.path.normpath(county))
            for name, _ in variants:
                wall = statistics.median(t[0] for t in times[name]) / n * 1e6
                cpu = statistics.median(t[1] for t in times[name]) / n * 1e6
                peak = peak_mib(dict(variants)[name] + [county], os.path.join(scratch, "peak"))
                print("%-28s %-16s %10.2f %10.2f %8.1f" % (label, name, wall, cpu, peak))
            def ratio(a, b, i=0):
                r = [x[i] / y[i] for x, y in zip(times[a], times[b])]
                return statistics.median(r), min(r), max(r)
            print("%-28s wall: base / this %.2f (%.2f to %.2f), --jobs 2 / this %.2f (%.2f to %.2f), "
                  "--jobs 1 / this %.2f; CPU: this / base %.2f, this / --jobs 2 %.2f" % (
                      (label,) + ratio("base", "this") + ratio("this, --jobs 2", "this") +
                      (ratio("this, --jobs 1", "this")[0], ratio("this", "base", 1)[0],
                       ratio("this", "this, --jobs 2", 1)[0])))
            shutil.rmtree(first, ignore_errors=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()

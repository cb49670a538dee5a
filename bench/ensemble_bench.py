#!/usr/bin/env python3
"""Ensemble runs per second of dune_erosion.ensemble on threads and processes.

    PYTHONPATH=build/Release/python /usr/bin/python3 bench/ensemble_bench.py [--profiles N] [--scenarios S]
        [--rounds R] [--scheduler ADDRESS] [--build DIR]

The example county (without --profiles) or a synthetic county of N profiles
(bench/make_county.py, seed 1), S scenarios of storm-tide offsets k / S. The
rows (threads 1, 2, 4, 8, 15; processes 2, 8; with --scheduler, the Dask
cluster at that address) are timed in turn, R rounds of them (3), so that a
slower spell of a shared machine falls on every row; each row gives its best
round: runs a second, the ratio to one thread, and the CPU time of the
process a scenario (all its threads; not the processes' or Dask's).

Then a scenario against the command line's run in memory: DIR/dune_in_memory
(build/Release) runs the same county read into memory once, S times on one
thread with the same offsets, each run making its eight files in memory as
the program writes them to its folder (no process started, no file
written); its wall and CPU time a run are set against those of a scenario of
the ensemble on one thread.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--profiles", type=int)
    parser.add_argument("--scenarios", type=int, default=240)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--scheduler")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "Release"))
    args = parser.parse_args()
    import dune_erosion as de
    warnings.simplefilter("ignore", de.DuneErosionWarning)
    folder = os.path.join(ROOT, "examples", "county")
    if args.profiles:
        folder = os.path.join(tempfile.gettempdir(), "dune-python-bench", f"county-{args.profiles}")
        if not os.path.exists(os.path.join(folder, "COUNTY.IN")):
            subprocess.run([sys.executable, os.path.join(HERE, "make_county.py"), "--profiles", str(args.profiles),
                            "--seed", "1", folder], check=True)
    county = de.read_county(folder)
    scenarios = [{"storm_tide_offset": k / args.scenarios} for k in range(args.scenarios)]
    rows = [(f"threads={n}", {"threads": n}) for n in (1, 2, 4, 8, 15)]
    rows += [(f"processes={n}", {"processes": n}) for n in (2, 8)]
    if args.scheduler:
        rows.append(("dask " + args.scheduler, {"client": args.scheduler}))
    print(f"{len(county.profiles)} profiles, {len(scenarios)} scenarios, {os.cpu_count()} cores, "
          f"load average {os.getloadavg()[0]:.1f}")
    best = {}
    for _ in range(args.rounds):
        for label, options in rows:
            wall, cpu = timed(de, county, scenarios, options)
            if label not in best or wall < best[label][0]:
                best[label] = (wall, cpu)
    one = best["threads=1"][0]
    for label, _ in rows:
        wall, cpu = best[label]
        print(f"{label:24s} {len(scenarios) / wall:9.0f} runs/s {one / wall:6.1f} x one thread "
              f"{1e6 * cpu / len(scenarios):9.1f} us CPU a scenario")
    print(f"load average at the end {os.getloadavg()[0]:.1f}")
    against_the_command_line(args, folder, best["threads=1"], len(scenarios))


def timed(de, county, scenarios, options):
    """Seconds of wall time and of this process's CPU time of one ensemble."""
    start, cpu = time.perf_counter(), time.process_time()
    de.ensemble(county, scenarios, **options)
    return time.perf_counter() - start, time.process_time() - cpu


def against_the_command_line(args, folder, one_thread, count):
    program = os.path.join(args.build, "dune_in_memory")
    if not os.path.exists(program):
        print(f"(no {program}: the command line's run in memory is not timed)")
        return
    said = subprocess.run([program, "--scenarios", str(args.scenarios), "--rounds", str(args.rounds), folder],
                          check=True, capture_output=True, text=True).stdout
    wall, cpu = map(float, re.search(r"([\d.]+) us a run, ([\d.]+) us CPU", said).groups())
    mine_wall, mine_cpu = (1e6 * t / count for t in one_thread)
    print(f"the command line's run in memory {wall:9.1f} us a run, {cpu:9.1f} us CPU")
    print(f"a scenario on one thread         {mine_wall:9.1f} us wall, {mine_cpu:9.1f} us CPU "
          f"({mine_wall / wall:.2f} and {mine_cpu / cpu:.2f} times the run in memory)")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Ensemble runs per second of dune_erosion.ensemble on threads and processes.

    PYTHONPATH=build/Release/python /usr/bin/python3 bench/ensemble_bench.py [--profiles N] [--scenarios S]
        [--scheduler ADDRESS]

The example county (without --profiles) or a synthetic county of N profiles
(bench/make_county.py, seed 1), S scenarios of storm-tide offsets, the best of
three ensembles per row; with --scheduler, the Dask cluster at that address too.
"""

import argparse
import os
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
    parser.add_argument("--scheduler")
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
    one = None
    for label, options in rows:
        best = min(timed(de, county, scenarios, options) for _ in range(3))
        one = one or best
        print(f"{label:24s} {len(scenarios) / best:9.0f} runs/s {one / best:6.1f} x one thread")


def timed(de, county, scenarios, options):
    start = time.perf_counter()
    de.ensemble(county, scenarios, **options)
    return time.perf_counter() - start


if __name__ == "__main__":
    main()

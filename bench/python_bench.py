#!/usr/bin/env python3
"""Profiles per second of dune_erosion.run from Python against the program.

    PYTHONPATH=build/Release/python /usr/bin/python3 bench/python_bench.py [--profiles N] [--repeat R]

Writes (or reuses) a synthetic county with bench/make_county.py, then, for the
best of R runs each, taken alternately:

- the program's model phase: the preparation and storm times of a run of
  the county's files (dune_bench, which runs the program's own run_county
  with its clock on);
- the program's whole run, dune-erosion on the folder in a process of its own;
- run(county) from Python with and without the tables, the county read
  once beforehand (its conversion to the model's values is in the time),
  on the cores this process may run on (in chunks from four on, as the
  program's run), and run(county, threads=1), the run on one thread.

The in-memory run is to be within 10 % of the program's whole run; the
eight files of the runs are compared byte for byte.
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


def best(f, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def model_phase(bench, folder):
    """Preparation + storm of the best run of dune_bench, in seconds."""
    out = subprocess.run([bench, "--repeat", "1", folder], capture_output=True, text=True, check=True).stdout
    row = next(line for line in out.splitlines() if line.startswith(tuple("0123456789")) and "|" in line)
    phases = [float(v) for v in row.split("|")[1].split()]
    return phases[1] + phases[2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--profiles", type=int, default=10000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "Release"))
    parser.add_argument("--scratch", default=os.path.join(tempfile.gettempdir(), "dune-python-bench"))
    args = parser.parse_args()
    sys.path.insert(0, os.path.join(args.build, "python"))
    import dune_erosion as de

    folder = os.path.join(args.scratch, f"county-{args.profiles}")
    if not os.path.exists(os.path.join(folder, "COUNTY.IN")):
        subprocess.run([sys.executable, os.path.join(HERE, "make_county.py"), "--profiles", str(args.profiles),
                        "--seed", "1", folder], check=True)
    program = os.path.join(args.build, "dune-erosion")
    bench = os.path.join(args.build, "dune_bench")
    warnings.simplefilter("ignore", de.DuneErosionWarning)
    county = de.read_county(folder)
    out = os.path.join(args.scratch, "program-out")

    model = whole = with_tables = without = alone = float("inf")
    for _ in range(args.repeat):  # alternately, so that the load of the machine falls on each alike
        model = min(model, model_phase(bench, folder))
        whole = min(whole, best(lambda: subprocess.run([program, "--out", out, folder], check=True,
                                                       capture_output=True), 1))
        without = min(without, best(lambda: de.run(county, tables=False), 1))
        with_tables = min(with_tables, best(lambda: de.run(county), 1))
        alone = min(alone, best(lambda: de.run(county, threads=1), 1))

    for results in (de.run(county, tables=False), de.run(county, threads=1)):
        for name in de.FILES:
            with open(os.path.join(out, name), "rb") as f:
                if f.read() != results.files[name]:
                    sys.exit(f"{name}: the in-memory run's file differs from the program's")

    n = args.profiles
    print(f"{n} profiles, best of {args.repeat}, {os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}")
    print(f"{'':36s} {'seconds':>8s} {'profiles/s':>11s} {'/ model':>8s} {'/ whole':>8s}")
    for label, t in (("the program's model phase", model), ("the program, whole run (dune-erosion)", whole),
                     ("run(county, tables=False)", without), ("run(county)", with_tables),
                     ("run(county, threads=1)", alone)):
        print(f"{label:36s} {t:8.3f} {n / t:11.0f} {t / model:8.2f} {t / whole:8.2f}")
    print("eight files identical to the program's")


if __name__ == "__main__":
    main()

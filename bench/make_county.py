#!/usr/bin/env python3
"""Writes a synthetic county of any size for the benchmark.

    python3 bench/make_county.py --profiles N --seed S [--rough] DIR

writes DIR/COUNTY.IN, DIR/COUNTY.100 and DIR/efact5.dat. Every profile runs
from behind the dune over the crest (8 to 25 ft), down the dune face to a
berm, across the beach face and offshore along a Dean-like curve with one to
three bars, to 20 to 35 ft below the datum; it has 50 to 150 points. Range
numbers cycle through 1 .. 600 (R-1 .. R-600, then R-1A .. R-600A, ...), so
the ranges fall into the range groups of COUNTY.100 (three by default, each
with a hydrograph of about 100 hourly ordinates). The same seed gives the
same files.
"""

import argparse
import math
import os
import random

RANGES = 600     # range numbers used by the profiles, 1..RANGES
NSURGE = 693     # peak storm tides given in COUNTY.100


def profile_points(rng, rough=False):
    """(distance, elevation) points of one profile, distances increasing.

    A rough county's profiles are those of a realistic one, but a third of
    them are low barrier beaches (a crest of 1 to 6 ft that the storm tide
    overtops, surveyed down to 3 to 15 ft below the datum only), and every
    profile's points scatter by up to a foot."""
    n = rng.randint(50, 150)
    crest = round(rng.uniform(8.0, 25.0), 2)
    low = rough and rng.random() < 1.0 / 3.0
    if low:
        crest = round(rng.uniform(1.0, 6.0), 2)
    x_crest = rng.uniform(-10.0, 60.0)
    back_low = crest * rng.uniform(0.35, 0.8)
    back_width = rng.uniform(30.0, 90.0)
    berm = min(rng.uniform(4.0, 7.0), crest - (0.5 if low else 1.5))
    face_slope = rng.uniform(0.25, 0.6)           # seaward dune face, rise over run
    face_width = (crest - berm) / face_slope
    berm_width = rng.uniform(30.0, 140.0)
    beach_slope = rng.uniform(0.05, 0.12)         # berm down to mean sea level
    beach_width = berm / beach_slope
    a = rng.uniform(0.09, 0.16)                   # Dean parameter of the offshore curve
    depth = rng.uniform(20.0, 35.0)               # depth of the last point
    if low:
        depth = rng.uniform(3.0, 15.0)
    offshore_width = (depth / a) ** 1.5
    bars = [(rng.uniform(0.05, 0.4) * offshore_width,  # position
             rng.uniform(0.4, 2.0),                     # height
             rng.uniform(40.0, 160.0))                  # half width
            for _ in range(rng.randint(1, 3))]

    x_berm = x_crest + face_width
    x_beach = x_berm + berm_width
    x_shore = x_beach + beach_width

    def elevation(x):
        if x <= x_crest:                          # landward face, a smooth rise
            t = max(0.0, min(1.0, (x - (x_crest - back_width)) / back_width))
            return back_low + (crest - back_low) * (0.5 - 0.5 * math.cos(math.pi * t))
        if x <= x_berm:                           # seaward face, rounded at the crest
            t = (x - x_crest) / face_width
            return crest - (crest - berm) * t ** 1.3
        if x <= x_beach:                          # berm, falling gently
            return berm - 0.6 * (x - x_berm) / berm_width
        if x <= x_shore:                          # beach face
            return (berm - 0.6) * (x_shore - x) / beach_width
        s = x - x_shore                           # offshore
        z = -a * s ** (2.0 / 3.0)
        for position, height, half in bars:
            d = (s - position) / half
            z += height * math.exp(-d * d) - 0.5 * height * math.exp(-(d + 1.5) ** 2)
        return z

    # Points per stretch, the offshore gets the rest.
    n_back = rng.randint(4, 10)
    n_face = rng.randint(5, 12)
    n_berm = rng.randint(3, 8)
    n_beach = rng.randint(4, 10)
    n_off = n - 1 - n_back - n_face - n_berm - n_beach
    xs = [x_crest - back_width + back_width * i / n_back for i in range(n_back)]
    xs.append(x_crest)
    xs += [x_crest + face_width * (i + 1) / n_face for i in range(n_face)]
    xs += [x_berm + berm_width * (i + 1) / n_berm for i in range(n_berm)]
    xs += [x_beach + beach_width * (i + 1) / n_beach for i in range(n_beach)]
    # Offshore spacing widens with distance.
    xs += [x_shore + offshore_width * ((i + 1) / n_off) ** 1.4 for i in range(n_off)]

    points, last_x = [], None
    for i, x in enumerate(xs):
        x = round(x + (rng.uniform(-0.3, 0.3) if 0 < i < len(xs) - 1 else 0.0), 1)
        if last_x is not None and x <= last_x:
            x = round(last_x + 0.5, 1)
        z = elevation(x) + (rng.uniform(-0.08, 0.08) if x < x_shore else rng.uniform(-0.15, 0.15))
        if rough:
            z += rng.uniform(-1.0, 1.0)
        if i == len(xs) - 1:
            z = -depth
        elif x > x_shore:
            z = max(z, -depth + 0.3)              # the last point is the deepest
        if i == n_back:
            z = crest                             # the crest is the highest point
        else:
            z = min(z, crest - 0.05)
        points.append((x, round(z, 2)))
        last_x = x
    return points


def survey_record(name, index, rng, points):
    k = index % RANGES                            # the monuments stand about 1000 ft apart
    easting = 704000.0 + 310.0 * k + rng.uniform(-40.0, 40.0)
    northing = 1185000.0 - 950.0 * k + rng.uniform(-40.0, 40.0)
    azimuth = rng.uniform(95.0, 110.0)
    lines = ["%-8s%-8s%2d%12.3f%12.3f%7.2f" % (name, "06/2024", 2, easting, northing, azimuth),
             "%-8s%-8s%-8s%3d%3d%3d%3d" % ("MSL", "FEET", "OFFSHORE", len(points), 0, 0, 0),
             "SYNTHETIC PROFILE %d, CREST %.1f FT" % (index + 1, max(z for _, z in points))]
    for i in range(0, len(points), 5):
        lines.append("".join("%7.1f %7.2f" % p for p in points[i:i + 5]))
    return lines


def write_survey(path, profiles, rng, rough=False):
    with open(path, "w") as f:
        f.write("SYN SYNTHETIC COUNTY BEACH AND OFFSHORE PROFILES, 06/2024\n")
        for i in range(profiles):
            # R-1 .. R-600, then R-1A .. R-600A and so on: the range number
            # is in the digits, the letter keeps the names apart.
            cycle = i // RANGES
            name = "R-%d%s" % (i % RANGES + 1, "" if cycle == 0 else chr(ord("A") + (cycle - 1) % 26))
            f.write("\n".join(survey_record(name, i, rng, profile_points(rng, rough))) + "\n")


def write_parameters(path, groups, rng):
    bounds = [1 + round(RANGES * j / groups) for j in range(groups)] + [RANGES + 1]
    lines = ["SYNTHETIC COUNTY DUNE STUDY", "STORM TIDE 06/2024 SURVEY"]
    reals = [("A PARAMETER", 0.12), ("K RATE PER HOUR", 0.1), ("XMD BEACH SLOPE", 0.08),
             ("EFACT", 1.5)]
    lines += ["%-20s%10.4f" % r for r in reals]
    lines.append("%-20s%10d" % ("IAFIT FIT A", 1))
    lines += ["%-20s%10.4f" % r for r in [("HBW BREAKER HT FT", 8.0), ("DT HOURS", 1.0),
                                          ("SPARE", 0.0)]]
    lines.append("%-20s%10d" % ("NSURGE", NSURGE))
    lines.append("%-20s%10d" % ("NHYD", groups))
    lines.append("%-26s" % "RANGE GROUP BOUNDS" + "".join("%4d" % b for b in bounds))
    phase = rng.uniform(0.0, 2.0 * math.pi)
    surge = [9.5 + 1.5 * math.sin(phase + n / 45.0) + rng.uniform(-0.2, 0.2) if n <= RANGES
             else 0.0 for n in range(1, NSURGE + 1)]
    for i in range(0, NSURGE, 10):
        lines.append("".join("%7.1f" % v for v in surge[i:i + 10]))
    for _ in range(groups):
        nh = rng.randint(90, 110)
        peak = rng.uniform(0.4, 0.6) * nh
        lines.append("%3d" % nh)
        for h in range(1, nh + 1):
            level = 1.0 + 8.5 * math.exp(-((h - peak) / (0.12 * nh)) ** 2) \
                + 0.4 * math.sin(h * 2.0 * math.pi / 12.4)
            lines.append("   HOUR%3d%10.2f" % (h, level))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_factors(path):
    rows = [(0.0, 1.0)] + [(e, min(2.0, 1.0 + 0.05 * (e - 5))) for e in range(6, 26)]
    with open(path, "w") as f:
        f.write("%4d\n" % len(rows))
        f.writelines("%10.1f%10.2f\n" % r for r in rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--profiles", type=int, required=True, help="number of profiles")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    parser.add_argument("--groups", type=int, default=3, help="range groups NHYD (default 3)")
    parser.add_argument("--rough", action="store_true",
                        help="low, overtopped barrier beaches among the profiles, and scattered points")
    parser.add_argument("dir", help="folder to write the three input files into")
    args = parser.parse_args()
    if args.profiles < 0 or not 1 <= args.groups <= 10:
        parser.error("--profiles must be 0 or more and --groups 1 to 10")
    os.makedirs(args.dir, exist_ok=True)
    rng = random.Random(args.seed)
    write_factors(os.path.join(args.dir, "efact5.dat"))
    write_parameters(os.path.join(args.dir, "COUNTY.100"), args.groups, rng)
    write_survey(os.path.join(args.dir, "COUNTY.IN"), args.profiles, rng, args.rough)


if __name__ == "__main__":
    main()

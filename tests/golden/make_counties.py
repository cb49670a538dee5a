#!/usr/bin/env python3
"""Writes the input files of the golden counties into tests/golden/<county>/.

Each county is a few profiles chosen for the paths of the model they take
(see README.md). The files are fully determined by this script: run it
again after changing a county here, then `make golden-update`.
"""

import math
import pathlib

HERE = pathlib.Path(__file__).resolve().parent


def profile(name, points, number=1):
    lines = ["%-8s%-8s%2d%12.3f%12.3f%7.2f" % (name, "06/2024", number, 704512.375, 1183420.25, 98.5),
             "%-8s%-8s%-8s%3d%3d%3d%3d" % ("MSL", "FEET", "OFFSHORE", len(points), 0, 0, 0),
             "SPARE LINE OF " + name.strip()]
    row = ""
    for i, (x, z) in enumerate(points):
        row += "%7.1f %7.2f" % (x, z)
        if i % 5 == 4:
            lines.append(row)
            row = ""
    if row or not points:
        lines.append(row)
    return "\n".join(lines) + "\n"


def survey(title, profiles):
    return title + "\n" + "".join(profile(*p) for p in profiles)


def parameters(title, A, K, XMD, efact, IAFIT, HBW, DT, bounds, surge, hydrographs):
    out = ["%-25s" % title, "GOLDEN CORPUS"]
    for label, v in (("A PARAMETER", A), ("K RATE PER HOUR", K), ("XMD BEACH SLOPE", XMD),
                     ("EFACT", efact)):
        out.append("%-20s%10.4f" % (label, v))
    out.append("%-20s%10d" % ("IAFIT FIT A", IAFIT))
    for label, v in (("HBW BREAKER HT FT", HBW), ("DT HOURS", DT), ("SPARE", 0.0)):
        out.append("%-20s%10.4f" % (label, v))
    out.append("%-20s%10d" % ("NSURGE", len(surge)))
    out.append("%-20s%10d" % ("NHYD", len(hydrographs)))
    out.append("%-26s" % "RANGE GROUP BOUNDS" + "".join("%4d" % b for b in bounds))
    for i in range(0, max(len(surge), 1), 10):
        out.append("".join("%7.1f" % s for s in surge[i:i + 10]))
    for h in hydrographs:
        out.append("%3d" % len(h))
        out.extend("   HOUR%3d%10.2f" % (i + 1, v) for i, v in enumerate(h))
    return "\n".join(out) + "\n"


def factors(rows):
    # A count of 0 still has its (empty) line of rows.
    return "%4d\n" % len(rows) + ("".join("%10.1f%10.2f\n" % r for r in rows) or "\n")


def storm(hours, peak_hour):
    """A storm tide rising to 1.0 at `peak_hour` and falling again."""
    return [round(math.sin(math.pi * h / (2 * peak_hour)) ** 2, 2) for h in range(1, hours + 1)]


def beach(crest, toe, berm=6.0, slope=0.08, shift=0.0, landward=None, depth=-24.0):
    """Dune, berm, beach face and a Dean-like offshore profile."""
    pts = [] if landward is None else [(shift - 60, landward), (shift - 30, (landward + crest) / 2)]
    pts += [(shift, crest), (shift + toe, berm + 1.0), (shift + toe + 40, berm)]
    x = shift + toe + 90
    pts.append((x, berm - 0.5))
    z = berm - 0.5
    while z > 0.5:
        x += 1.0 / slope
        z -= 1.0
        pts.append((x, round(z, 2)))
    d = 0.0
    while -d > depth:
        d += 2.0
        pts.append((round(x + (d / 0.12) ** 1.5, 1), round(-d, 2)))
    return pts


COUNTIES = {
    # Dunes of every height against a 12-hour storm, the A fitted per
    # profile, a factor table with a repeated key, a zero key and a
    # negative key.
    "dunes": dict(
        survey=[("R-1", beach(14.0, 40, landward=6.0)),
                ("R-2", beach(9.8, 15, berm=5.0, landward=5.0)),   # low, narrow: cut through
                ("R-3", beach(22.0, 80, landward=12.0, shift=20)),  # high and wide
                ("R-4", beach(9.75, 20, berm=4.0, landward=4.0)),  # crest lifted to 9 ft only
                ("R-5", [(0, 12.0), (30, 8.0), (60, 6.0), (120, 2.0), (170, -0.5), (260, -3.0),
                         (300, -2.0), (340, -1.5), (420, -4.0), (700, -10.0), (1300, -18.0),
                         (2000, -23.0)]),                           # crest at the monument; bar and trough
                ("R-6", beach(16.0, 50, landward=16.0)),           # equal highest points
                ("R-7", [(-80, 7.0), (-60, 3.5), (-30, 9.0), (0, 13.0), (40, 7.0), (120, 5.0),
                         (220, 1.0), (300, -0.4)]),                 # a swale behind the dune; no fit below the shoreline
                ("R-8", beach(13.0, 30, landward=6.0)[:-1] + [(2600, -25.2), (2700, -25.5)]),
                ("R-9", [(0, 9.0), (300, 7.0), (600, 5.0), (700, 3.0), (800, 0.0), (1000, -4.0),
                         (1600, -12.0), (2600, -21.0)]),            # a gentle terrace above the scarp
                ],
        parameters=dict(A=0.12, K=0.1, XMD=0.08, efact=1.5, IAFIT=1, HBW=8.0, DT=1.0,
                        bounds=[1, 50, 200], surge=[10.0, 9.5, 11.0, 8.5, 10.5, 12.0] + [10.0] * 4,
                        hydrographs=[storm(12, 6), storm(16, 8)]),
        factors=[(0.0, 1.0), (5.0, 1.2), (6.0, 1.5), (6.0, 1.6), (8.0, 2.0), (2.5, 9.0),
                 (-2.0, 0.8), (10.0, 1.3), (4.0, 6.0)],
    ),
    # The storm where the survey does not reach it or it reaches no survey:
    # a profile wholly below the datum, a bluff far above any storm, a low
    # barrier overwashed, ranges outside every group, without a SURGE value
    # and in a group without a positive ordinate, no points at all.
    "offshore": dict(
        survey=[("R-1", [(0, -1.5), (100, -4.0), (300, -8.0), (900, -15.0), (2000, -26.0)]),
                ("R-2", [(0, 131.0), (50, 125.0), (120, 118.0), (200, 112.0), (260, 110.2)]),
                ("R-3", [(0, 1.0), (40, 3.2), (90, 2.5), (160, 0.5), (260, -2.0), (600, -8.0),
                         (1500, -17.0), (2400, -21.0)]),
                ("R-95", beach(12.0, 30, landward=5.0)),
                ("R-30", beach(12.0, 30, landward=5.0)),
                ("R-60", beach(15.0, 40, landward=7.0)),
                ("NO-RANGE", beach(11.0, 30)),
                ("R-4", []),
                ("R-5", [(0, -12.0), (50, -13.0), (200, -15.0), (600, -20.0), (1500, -26.0)]),
                ("R-6", [(0, -5.0), (40, -2.0), (60, -1.5), (80, -2.0), (200, -4.0), (800, -12.0),
                         (2000, -22.0)]),                          # a bar below the datum
                ("R-700", beach(12.0, 30, landward=5.0)),          # beyond the SURGE table
                ("R-999", beach(12.0, 30, landward=5.0)),          # beyond every group
                ("R-7", [(0, 2.0), (400, 0.0), (800, -2.0), (1500, -5.0), (2500, -9.0)]),  # flat: builds up
                ],
        parameters=dict(A=0.1, K=0.2, XMD=0.05, efact=1.0, IAFIT=0, HBW=6.0, DT=1.0,
                        bounds=[0, 50, 90, 800], surge=[4.0, 9.0, 10.0, 8.0, 10.0, 10.0] + [6.0] * 14,
                        hydrographs=[storm(10, 5), [0.0, -0.5, 0.0, -0.2], storm(8, 4)]),
        factors=[],
    ),
    # Breakers of a few inches and a response that reaches equilibrium in
    # one step; a deep step of the profile below the datum.
    "calm": dict(
        survey=[("R-1", beach(10.0, 30, landward=4.0)),
                ("R-2", [(0, 8.0), (40, 7.0), (80, 3.0), (100, 0.2), (104, -6.0), (110, -12.0),
                         (500, -14.0), (1500, -20.0), (2000, -22.0)]),
                ("R-3", beach(7.0, 20, berm=3.0, landward=2.0)),
                ("NO-RANGE", beach(8.0, 20, berm=3.0))],           # range 0, below every group
        parameters=dict(A=0.15, K=50.0, XMD=0.1, efact=2.0, IAFIT=1, HBW=0.2, DT=1.0,
                        bounds=[1, 100], surge=[2.0, 3.0, 1.0],
                        hydrographs=[storm(6, 3)]),
        factors=[(1.0, 1.5), (0.0, 3.0), (2.0, 2.5)],
    ),
    # Low, gently sloping beaches under a 4 ft storm tide: a scarp whose top
    # contour already lies landward of the trimming line, and a top contour
    # the storm moves seaward (no contour for the erosion factor).
    "low-beaches": dict(
        survey=[("R-1", [(0, 3.0), (50, 2.0), (100, 1.0), (150, 0.0), (200, -1.0), (500, -4.0),
                         (1100, -10.0), (2200, -18.0)]),
                ("R-2", [(0, 4.0), (50, 3.0), (100, 2.0), (150, 1.0), (200, 0.0), (250, -1.0),
                         (550, -4.0), (1150, -10.0), (2250, -18.0)])],
        parameters=dict(A=0.12, K=0.1, XMD=0.08, efact=1.0, IAFIT=0, HBW=4.0, DT=1.0,
                        bounds=[1, 100], surge=[4.0, 4.0], hydrographs=[storm(12, 6)]),
        factors=[],
    ),
}
# The dunes again with the conserving placement.
COUNTIES["dunes-conserving"] = dict(COUNTIES["dunes"], options="--placement=conserving")
# The low beaches again under a storm tide raised by 1.5 ft.
COUNTIES["low-beaches-raised"] = dict(COUNTIES["low-beaches"], options="--storm-tide-offset=1.5")


def main():
    for name, c in COUNTIES.items():
        d = HERE / name
        d.mkdir(exist_ok=True)
        (d / "COUNTY.IN").write_text(survey("GLD GOLDEN COUNTY " + name.upper(), c["survey"]))
        (d / "COUNTY.100").write_text(parameters("GOLDEN " + name.upper(), **c["parameters"]))
        (d / "efact5.dat").write_text(factors(c["factors"]))
        options = d / "options"
        if "options" in c:
            options.write_text(c["options"] + "\n")
        elif options.exists():
            options.unlink()


if __name__ == "__main__":
    main()

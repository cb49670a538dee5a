#!/usr/bin/env python3
"""A sea-level-rise sweep of the example county, notebook style.

    PYTHONPATH=build/Release/python /usr/bin/python3 examples/sea_level_sweep.py [OUT.svg]

Reads examples/county, runs it with the storm tide raised by 0 to 3 ft (the
same runs as `dune-erosion --storm-tide-offset FT`), and plots the county's
eroded volume and each profile's erosion limit against the offset into
sea_level_sweep.svg (or OUT: .svg, .png or .pdf). Needs matplotlib (Debian's
python3-matplotlib).
"""

import os
import sys
import warnings

import matplotlib

matplotlib.use("Agg")  # a file, no window
import matplotlib.pyplot as plt

import dune_erosion as de

HERE = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else "sea_level_sweep.svg"

# %% The county, as the program reads it (its warnings shown once).
county = de.read_county(os.path.join(HERE, "county"))
print(county, "A", county.parameters["A"], "K", county.parameters["K"])

# %% The sweep: one tidy table, a row per scenario and profile (indexed by scenario, profile, range).
offsets = [0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0]
with warnings.catch_warnings():
    warnings.simplefilter("ignore", de.DuneErosionWarning)  # the base run's warnings, repeated per offset
    table = de.sweep(county, storm_tide_offset=offsets)
volume = table.groupby("scenario_storm_tide_offset")["volume_cy_per_ft"].sum()
print(volume.rename("eroded volume, cubic yards per foot of shore").to_string())

# %% The plot: the county's eroded volume, and where each profile's erosion stops.
fig, (top, bottom) = plt.subplots(2, 1, sharex=True, figsize=(7, 7))
top.plot(volume.index, volume.values, marker="o", color="tab:red")
top.set_ylabel("eroded volume, all profiles\n(cubic yards per foot)")
top.set_title(f"{county.titles[0].strip()}: storm tide raised by a sea-level rise")
for name, rows in table.groupby("range", sort=False, observed=True):
    bottom.plot(rows["scenario_storm_tide_offset"], rows["erosion_limit_ft"], marker=".", label=name)
bottom.set_ylabel("erosion limit\n(ft from the monument, seaward +)")
bottom.set_xlabel("storm tide offset (ft)")
bottom.legend(ncol=5, fontsize="small")
for axes in (top, bottom):
    axes.grid(True, alpha=0.3)
fig.tight_layout()
fig.savefig(out)
print("plot:", out)

"""The Python package against the program: the same county gives the same
files, byte for byte, whether the program reads it from its folder or the
package runs it in memory, edited, with offsets and settings, on threads or
on a Dask cluster."""

import math
import os
import pickle
import shutil
import subprocess
import sys
import time
import warnings

import numpy as np
import pandas as pd
import pytest

import dune_erosion as de

SOURCE = os.environ.get("DUNE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.environ.get("DUNE_EROSION", os.path.join(SOURCE, "build", "Release", "dune-erosion"))
EXAMPLE = os.path.join(SOURCE, "examples", "county")


def program(*args):
    """The program's exit status and standard error."""
    done = subprocess.run([PROGRAM, *args], capture_output=True, text=True)
    return done.returncode, done.stderr


def program_files(county_dir, out, *options):
    status, err = program("--out", str(out), *options, str(county_dir))
    assert status == 0, err
    return {name: (out / name).read_bytes() for name in de.FILES}


def quietly(f, *args, **kwargs):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", de.DuneErosionWarning)
        return f(*args, **kwargs)


@pytest.fixture(scope="module")
def generated(tmp_path_factory):
    """A generated county of 300 profiles in five range groups."""
    d = tmp_path_factory.mktemp("generated")
    subprocess.run([sys.executable, os.path.join(SOURCE, "bench", "make_county.py"), "--profiles", "300",
                    "--seed", "7", "--groups", "5", str(d)], check=True)
    return d


@pytest.fixture(scope="module")
def example():
    return quietly(de.read_county, EXAMPLE)


def copy_county(src, dst, edit=None):
    os.makedirs(dst, exist_ok=True)
    for name in ("COUNTY.IN", "COUNTY.100", "efact5.dat"):
        shutil.copy(os.path.join(src, name), dst / name)
    if edit:
        lines = (dst / "COUNTY.100").read_text().split("\n")
        line, value = edit
        lines[line - 1] = lines[line - 1][:20] + value + lines[line - 1][30:]
        (dst / "COUNTY.100").write_text("\n".join(lines))
    return dst


@pytest.mark.parametrize("which", ["example", "generated"])
def test_read_and_run_give_the_programs_files(which, generated, tmp_path):
    folder = EXAMPLE if which == "example" else generated
    results = quietly(de.run, quietly(de.read_county, folder))
    results.write(tmp_path / "python")
    expected = program_files(folder, tmp_path / "program")
    for name in de.FILES:
        assert (tmp_path / "python" / name).read_bytes() == expected[name], name


def test_a_county_built_from_arrays_runs_as_read(example, tmp_path):
    profiles = [de.Profile(list(p.x), list(p.z), p.name, date=p.date, code=p.code, easting=p.easting,
                           northing=p.northing, azimuth=p.azimuth, line2=p.line2) for p in example.profiles]
    built = de.County(profiles, titles=example.titles, surge=list(example.surge), bounds=example.bounds,
                      hydrographs=[list(h) for h in example.hydrographs],
                      erosion_factors=example.erosion_factors, **example.parameters)
    restored = pickle.loads(pickle.dumps(built))
    assert quietly(de.run, restored).files == quietly(de.run, example).files


@pytest.mark.parametrize("name, value, line, field", [
    ("K", 0.05, 4, "    0.0500"),
    ("HBW", 12.5, 8, "   12.5000"),
    ("IAFIT", 0, 7, "         0"),
])
def test_an_edited_parameter_gives_the_files_of_the_same_edit_in_the_parameter_file(
        example, tmp_path, name, value, line, field):
    county = pickle.loads(pickle.dumps(example))
    county.parameters[name] = value
    expected = program_files(copy_county(EXAMPLE, tmp_path / "edited", (line, field)), tmp_path / "program")
    assert quietly(de.run, county).files == expected


def test_editing_a_profile_changes_its_results_only(example):
    county = pickle.loads(pickle.dumps(example))
    county.profiles[3].z[county.profiles[3].z > 5] += 2.0  # a higher dune
    base, raised = quietly(de.run, example).profiles, quietly(de.run, county).profiles
    changed = (base["volume_cy_per_ft"] != raised["volume_cy_per_ft"]).to_numpy()
    assert changed.tolist() == [i == 3 for i in range(len(base))]


@pytest.mark.parametrize("keywords, options", [
    ({"storm_tide_offset": 1.5}, ["--storm-tide-offset", "1.5"]),
    ({"storm_tide_offset": 2.0, "K": 0.2, "DT": 0.5}, ["--storm-tide-offset=2", "--set", "K=0.2", "--set", "DT=0.5"]),
    ({"placement": "conserving", "A": 0.1, "IAFIT": 0}, ["--placement=conserving", "--set", "IAFIT=0", "--set", "A=0.1"]),
])
def test_offsets_and_settings_give_the_files_of_the_command_line(example, tmp_path, keywords, options):
    results = quietly(de.run, example, **keywords)
    assert results.files == program_files(EXAMPLE, tmp_path / "program", *options)
    assert b"-SCENARIO: " in results.files["COUNTY.dn1"]


def test_tables_have_the_columns_of_the_csv_files(example, tmp_path):
    results = quietly(de.run, example)
    status, err = program("--csv", "--out", str(tmp_path), EXAMPLE)
    assert status == 0, err
    for frame, name in ((results.profiles, "profiles.csv"), (results.contours, "contours.csv")):
        written = pd.read_csv(tmp_path / name, keep_default_na=False, na_values=[""],
                              dtype={"range": str, "survey_date": str, "placement": str})
        pd.testing.assert_frame_equal(frame, written.fillna({c: "" for c in ("range", "survey_date", "placement")
                                                             if c in written}))
    assert results.flags["cut_through"] == int(results.profiles["cut_through"].sum())


def test_warnings_are_python_warnings(example):
    county = pickle.loads(pickle.dumps(example))
    county.profiles[1].x[4], county.profiles[1].x[5] = county.profiles[1].x[5], county.profiles[1].x[4]
    with pytest.warns(de.DuneErosionWarning, match=r'profiles:2: warning: profile "R-4": the distance decreases'):
        results = de.run(county)
    assert any("the distance decreases" in w for w in results.warnings)


def test_errors_carry_the_programs_message(tmp_path):
    broken = copy_county(EXAMPLE, tmp_path / "broken", (4, "   -1.0000"))
    status, err = program("--check", str(broken))
    expected = err.splitlines()[0].replace("dune-erosion: ", "")
    assert expected.endswith("COUNTY.100:4: columns 21-30: the rate K must not be below 0, found -1.0")
    with pytest.raises(de.DuneErosionError) as e:
        de.read_county(broken)
    assert str(e.value) == expected


def nan_distance(county):
    county.profiles[2].x[3] = np.nan


def text_distances(county):
    county.profiles[2].x = np.array(["0", "1"])


def empty_profile(county):
    county.profiles[2] = de.Profile([], [], "R-X")


def nan_first_text_last(county):
    """The model would stop at the first profile; the last cannot be taken at all."""
    county.profiles[0].x[3] = np.nan
    county.profiles[-1].x = np.array(["0", "1"])


@pytest.mark.parametrize("edit, error, message", [
    (nan_distance, de.DuneErosionError,
     r'^profiles:3: profile "R-9": point 4: the distance is NaN: a point must be two finite numbers$'),
    (lambda c: de.Profile([0.0, math.nan], [1.0, 2.0], "R-2"), ValueError,
     r"profile 'R-2': x\[1\] is nan: the values must be finite numbers"),
    (text_distances, TypeError, r"profile 'R-9': x must be numbers, found dtype <U1"),
    (empty_profile, ValueError, r"profile 'R-X': no point"),
    (nan_first_text_last, TypeError, r"x must be numbers, found dtype <U1"),
    (lambda c: de.Profile([0.0, 1.0], [1.0], "R-2"), ValueError, r"2 distances but 1 elevations"),
    (lambda c: c.parameters.update(K=-1.0), de.DuneErosionError, r"parameters: K: the rate K must not be below 0"),
    (lambda c: c.parameters.update(DT="fast"), TypeError, r"DT must be a number, found 'fast'"),
    (lambda c: c.parameters.update(IAFIT=10**12), ValueError, r"IAFIT must be a whole number from"),
    (lambda c: setattr(c.profiles[0], "name", "R-\u2603"), ValueError, r"a character the records cannot hold"),
    (lambda c: setattr(c.profiles[0], "name", "R-123456789"), ValueError, r"longer than its 8 characters"),
    (lambda c: setattr(c, "surge", np.ones(700)), ValueError, r"surge: 700 peak storm tides; at most 693"),
])
def test_bad_values_are_refused_with_a_clear_message(example, edit, error, message):
    county = pickle.loads(pickle.dumps(example))
    with pytest.raises(error, match=message):
        edit(county)
        de.run(county)


@pytest.mark.parametrize("keywords, error, message", [
    ({"K": -1}, de.DuneErosionError, r"^K=-1.0: the rate K must not be below 0, found -1.0"),
    ({"Q": 1}, TypeError, r"'Q' is not a setting"),
    ({"IAFIT": 0.5}, ValueError, r"IAFIT must be a whole number from"),
    ({"storm_tide_offset": math.nan}, ValueError, r"storm_tide_offset needs a number of feet, found 'nan'"),
    ({"placement": "fast"}, ValueError, r"placement is legacy or conserving, found 'fast'"),
])
def test_bad_run_options_are_refused(example, keywords, error, message):
    with pytest.raises(error, match=message):
        quietly(de.run, example, **keywords)


def test_sweep_has_a_column_per_scenario_parameter_and_each_runs_as_alone(example):
    table = quietly(de.sweep, example, storm_tide_offset=[0.0, 1.0], K=[0.1, 0.2])
    n = len(example.profiles)
    assert len(table) == 4 * n
    assert list(table.columns[:3]) == ["scenario", "storm_tide_offset", "K"]
    one = table[(table.storm_tide_offset == 1.0) & (table.K == 0.2)].drop(columns=["scenario", "storm_tide_offset", "K"])
    alone = quietly(de.run, example, storm_tide_offset=1.0, K=0.2).profiles
    pd.testing.assert_frame_equal(one.reset_index(drop=True), alone)
    higher = table.groupby("storm_tide_offset")["volume_cy_per_ft"].sum()
    assert higher[1.0] > higher[0.0]


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    """A scheduler and two worker processes on this machine, as a cluster elsewhere would be."""
    distributed = pytest.importorskip("distributed")
    d = tmp_path_factory.mktemp("cluster")
    scheduler_file = d / "scheduler.json"
    env = dict(os.environ)
    started = [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                 "--port", "0", "--no-dashboard", "--scheduler-file", str(scheduler_file)],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    deadline = time.monotonic() + 60
    while not scheduler_file.exists() and time.monotonic() < deadline:
        time.sleep(0.1)
    for _ in range(2):
        started.append(subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_worker", "--nthreads", "1",
                                         "--no-dashboard", "--no-nanny", "--scheduler-file", str(scheduler_file)],
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    client = distributed.Client(scheduler_file=str(scheduler_file), timeout=60)
    try:
        client.wait_for_workers(2, timeout=60)
        yield client
    finally:
        client.close()
        for p in reversed(started):
            p.terminate()
        for p in started:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:  # a worker still closing on a loaded machine
                p.kill()
                p.wait()


def test_an_ensemble_on_a_dask_cluster_equals_a_local_loop(example, cluster):
    scenarios = [{"storm_tide_offset": o, "K": k} for o in (0.0, 0.5, 1.0) for k in (0.05, 0.1)]
    on_cluster = quietly(de.ensemble, example, scenarios, client=cluster)
    assert len(cluster.scheduler_info()["workers"]) == 2
    loop = []
    for i, s in enumerate(scenarios):
        frame = quietly(de.run, example, **s).profiles
        loop.append(pd.concat([pd.DataFrame({"scenario": i, **s}, index=frame.index), frame], axis=1))
    expected = pd.concat(loop, ignore_index=True)
    pd.testing.assert_frame_equal(on_cluster, expected)
    pd.testing.assert_frame_equal(quietly(de.ensemble, example, scenarios, threads=3), expected)

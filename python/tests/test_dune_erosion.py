"""The Python package against the program: the same county gives the same
files, byte for byte, whether the program reads it from its folder or the
package runs it in memory, edited, with offsets and settings, on threads or
on a Dask cluster."""

import _thread
import gc
import hashlib
import math
import os
import pickle
import re
import shutil
import subprocess
import sys
import threading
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
def rough(tmp_path_factory):
    """A generated rough county of 300 profiles: low beaches the storm tide overtops, scattered points."""
    d = tmp_path_factory.mktemp("rough")
    subprocess.run([sys.executable, os.path.join(SOURCE, "bench", "make_county.py"), "--profiles", "300",
                    "--seed", "3", "--rough", str(d)], check=True)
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


#: The dtype of each kind of column, whatever the data.
DTYPES = {"text": "category", "integer": "int32", "real": "float32", "flag": "bool"}


def as_written(frame):
    """A table as its CSV file holds it: the index as columns, each value as the file reads back."""
    flat = frame.reset_index()
    for c in flat:
        if flat[c].dtype == "category":
            flat[c] = flat[c].astype(str)
        elif flat[c].dtype == bool:
            flat[c] = flat[c].astype(np.int64)
    return flat


@pytest.mark.parametrize("name, index", [("profiles", ["profile", "range"]),
                                         ("contours", ["profile", "range", "contour"])])
def test_tables_hold_the_values_of_the_csv_files_with_fixed_dtypes(example, tmp_path, name, index):
    results = quietly(de.run, example)
    status, err = program("--csv", "--out", str(tmp_path), EXAMPLE)
    assert status == 0, err
    frame = getattr(results, name)
    assert list(frame.index.names) == index
    written = pd.read_csv(tmp_path / f"{name}.csv", keep_default_na=False, na_values=[""],
                          dtype={c: str for c in ("range", "survey_date", "placement")})
    flat = as_written(frame)
    assert list(flat.columns) == list(written.columns)
    for c in written:
        if flat[c].dtype == np.float32:
            # The file's shortest decimal reads back to the single-precision value held.
            np.testing.assert_array_equal(flat[c].to_numpy(), written[c].to_numpy().astype(np.float32), err_msg=c)
        else:
            assert flat[c].tolist() == written[c].tolist(), c


@pytest.mark.parametrize("edit", [
    lambda c: None,
    lambda c: c.surge.__setitem__(slice(None), 10.0),  # every storm tide a whole number of feet
    lambda c: setattr(c, "profiles", c.profiles[:1]),    # one profile
    lambda c: setattr(c, "profiles", []),                # none
])
def test_each_column_has_one_dtype_whatever_the_data(example, edit):
    county = pickle.loads(pickle.dumps(example))
    edit(county)
    results = quietly(de.run, county)
    kinds = {"profiles": PROFILE_KINDS, "contours": CONTOUR_KINDS}
    for name in kinds:
        frame = getattr(results, name)
        index = list(frame.index.names)
        assert {c: str(frame[c].dtype) for c in frame} == {c: DTYPES[k] for c, k in kinds[name].items()
                                                           if c not in index}, name
        # pandas keeps whole numbers in an index as int64.
        assert [frame.index.get_level_values(c).dtype.kind for c in index] == \
            ["O" if kinds[name][c] == "text" else "i" for c in index]
    assert results.flags["cut_through"] == int(results.profiles["cut_through"].sum())


@pytest.mark.parametrize("name", ["profiles", "contours", "surveyed", "initial", "eroded"])
def test_each_tables_index_is_the_one_pandas_makes_of_its_values(example, name):
    frame = getattr(quietly(de.run, example), name)
    names = list(frame.index.names)
    made = pd.MultiIndex.from_arrays([frame.index.get_level_values(n) for n in names], names=names)
    pd.testing.assert_index_equal(frame.index, made, exact=True)
    for ours, theirs in zip(frame.index.levels, made.levels):
        pd.testing.assert_index_equal(ours, theirs, exact=True)
    assert [c.dtype for c in frame.index.codes] == [c.dtype for c in made.codes]
    assert frame.loc[3].equals(frame[frame.index.get_level_values("profile") == 3].droplevel("profile"))


PROFILE_KINDS = {c: "real" for c in (
    "A storm_tide_ft crest_ft volume_cy_per_ft gross_eroded_cy_per_ft eroded_below_datum_cy_per_ft "
    "deposited_cy_per_ft balance_residual_cy_per_ft erosion_limit_ft "
    "erosion_limit_elevation_ft plus8_retreat_landward_ft crest_retreat_landward_ft msl_retreat_landward_ft "
    "top_elevation_ft msl_pre_storm_ft msl_post_storm_ft survey_start_ft survey_low_ft "
    "cut_through_down_to_ft").split()}
PROFILE_KINDS.update({c: "integer" for c in ("profile", "range_number", "dune_elevation_ft", "top_contour")})
PROFILE_KINDS.update({c: "text" for c in ("range", "survey_date", "placement")})
PROFILE_KINDS.update({c: "flag" for c in ("overtopped", "cut_through", "erosion_at_survey_end", "shallow_survey",
                                           "no_storm", "moved_without_storm", "volume_invalid")})
CONTOUR_KINDS = {"profile": "integer", "range": "text", "contour": "integer", "elevation_ft": "real",
                 "pre_storm_ft": "real", "post_storm_ft": "real", "retreat_landward_ft": "real",
                 "report_retreat_landward_ft": "real", "cut_through": "flag",
                 "landward_face_ft": "real"}


@pytest.mark.parametrize("name, file", [("surveyed", "SURVEY.DAT"), ("initial", "INITIAL.DAT"),
                                        ("eroded", "ERODED.DAT")])
def test_the_profiles_points_are_those_of_the_profile_files(example, tmp_path, name, file):
    results = quietly(de.run, example)
    results.write(tmp_path / "run")
    # Each profile file is a survey's layout: read back as one, it gives its points as printed.
    printed = copy_county(EXAMPLE, tmp_path / "printed")
    shutil.copy(tmp_path / "run" / file, printed / "COUNTY.IN")
    read = quietly(de.read_county, printed)
    points = getattr(results, name)
    assert list(points.index.names) == ["profile", "range", "point"]
    assert len(read.profiles) == len(example.profiles)
    for k, p in enumerate(read.profiles, start=1):
        mine = points.loc[k]
        assert mine.index.get_level_values("range")[0] == p.name
        assert len(mine) == len(p.x), (k, p.name)
        np.testing.assert_allclose(mine["x_ft"], p.x, atol=0.05 + 1e-4)   # F7.1
        np.testing.assert_allclose(mine["z_ft"], p.z, atol=0.005 + 1e-5)  # F7.2


def test_to_xarray_aligns_the_contours_by_elevation_and_describes_every_variable(example, tmp_path):
    results = quietly(de.run, example)
    ds = results.to_xarray()
    assert dict(ds.sizes) == {"profile": len(example.profiles), "contour": ds.sizes["contour"]}
    assert list(ds["range"].values) == [p.name for p in example.profiles]
    contours = results.contours.reset_index()
    for row in contours.sample(40, random_state=1).itertuples():
        cell = ds.sel(profile=row.profile).isel(contour=int(np.argmax(ds["elevation"].values == row.elevation_ft)))
        assert float(cell["pre_storm_ft"]) == row.pre_storm_ft
        assert bool(cell["cut_through"]) == row.cut_through
    assert int(ds["pre_storm_ft"].notnull().sum()) == len(contours)
    np.testing.assert_array_equal(ds["volume_cy_per_ft"].values, results.profiles["volume_cy_per_ft"].to_numpy())
    assert ds["volume_cy_per_ft"].attrs["units"] == "yd3 ft-1"
    assert ds["elevation"].attrs["units"] == "ft" and ds.attrs["Conventions"] == "CF-1.8"
    assert all("long_name" in ds[v].attrs for v in list(ds.data_vars) + list(ds.coords))
    results.to_netcdf(tmp_path / "run.nc")
    xr = pytest.importorskip("xarray")
    with xr.open_dataset(tmp_path / "run.nc") as back:
        xr.testing.assert_equal(back.load(), ds)


def beyond_the_grid(county):
    """The county with its 151st profile 210 ft high, beyond the working grid: the run stops there."""
    county.profiles[150] = de.Profile([0.0, 1000.0], [150.0, -60.0], "R-HIGH")


def nan_late(county):
    county.profiles[2500].x[3] = np.nan


def text_late(county):
    county.profiles[2500].x = np.array(["0", "1"])


def results_or_error(county, **options):
    """What a run gives: its Results, or the error that stopped it, by its kind and message."""
    try:
        return quietly(de.run, county, **options)
    except (de.DuneErosionError, TypeError, ValueError) as e:
        return f"{type(e).__name__}: {e}"


# A run on several cores models the county's profiles in chunks (6 threads: four models, even on a
# machine of two cores), the profiles made into the model's values a batch ahead of it (the long
# county, of 3,000 profiles: the rough county's ten times over); what it gives is what the run on
# one thread gives, the error that stops it part way too.
@pytest.mark.parametrize("which, edit, error", [
    ("example", None, None), ("rough", None, None), ("rough", beyond_the_grid, "R-HIGH"),
    ("long", None, None), ("long", nan_late, "profiles:2501: profile"), ("long", text_late, "TypeError"),
])
@pytest.mark.parametrize("threads", [6, None])
@pytest.mark.parametrize("files", [None, True])
def test_a_run_on_several_cores_gives_what_the_run_on_one_thread_gives(example, rough, which, edit, error, threads,
                                                                       files):
    county = pickle.loads(pickle.dumps(example if which == "example" else quietly(de.read_county, rough)))
    if which == "long":
        county.profiles = [de.Profile(p.x.copy(), p.z.copy(), p.name) for _ in range(10) for p in county.profiles]
    if edit:
        edit(county)
    alone, chunked = (results_or_error(county, threads=t, files=files) for t in (1, threads))
    if error:
        assert error in alone and chunked == alone
        return
    assert chunked.warnings == alone.warnings and chunked.flags == alone.flags
    assert chunked.total_volume == alone.total_volume
    for name in ("profiles", "contours", "surveyed", "initial", "eroded"):
        pd.testing.assert_frame_equal(getattr(chunked, name), getattr(alone, name), check_exact=True, obj=name)
    assert chunked.files == alone.files


def test_a_run_without_files_keeps_the_tables_only(example):
    results = quietly(de.run, example, files=False)
    assert results.files == {} and len(results.profiles) == len(example.profiles)
    with pytest.raises(ValueError, match=r"run\(county, files=True\) keeps them"):
        results.write("never")


def test_the_files_not_kept_are_made_when_asked_for_of_the_county_as_run(example, tmp_path):
    county = pickle.loads(pickle.dumps(example))
    results = quietly(de.run, county, storm_tide_offset=0.5)
    county.parameters["K"] = 0.3  # changed after the run: the files are those of the county as it was run
    county.profiles[0].z = county.profiles[0].z + 1
    expected = program_files(EXAMPLE, tmp_path / "program", "--storm-tide-offset=0.5")
    results.write(tmp_path / "written")  # straight into the folder, none held
    assert {name: (tmp_path / "written" / name).read_bytes() for name in de.FILES} == expected
    assert results.files == expected
    assert pickle.loads(pickle.dumps(quietly(de.run, example, storm_tide_offset=0.5))).files == expected


# What a run makes when asked for, of the county's own arrays as the run took them.
@pytest.mark.parametrize("options, ask", [
    ({}, lambda results, folder: results.files),
    ({}, lambda results, folder: results.write(folder)),
    ({}, lambda results, folder: results.surveyed),
    ({"files": False}, lambda results, folder: results.surveyed),
    ({"files": False}, lambda results, folder: results.initial),
])
def test_what_is_made_when_asked_for_is_not_made_of_points_changed_in_place_since(example, tmp_path, options, ask):
    county = pickle.loads(pickle.dumps(example))
    results = quietly(de.run, county, **options)
    surveyed = county.profiles[2].z[4]
    county.profiles[2].z[4] += 1.0  # in place: the run holds the county's own arrays, not a copy
    folder = tmp_path / "written"
    with pytest.raises(ValueError, match=r"profiles:3: the profile's points were changed in place since the run"):
        ask(results, folder)
    assert not folder.exists() or list(folder.iterdir()) == []
    county.profiles[2].z[4] = surveyed  # as it was run, again
    ask(results, folder)
    assert results.surveyed.loc[3, "z_ft"].iloc[4] == surveyed
    if not options:
        assert results.files == program_files(EXAMPLE, tmp_path / "program")


def _earlier_files(folder):
    """A folder holding the files of another run: the example with the storm tide raised."""
    county = copy_county(EXAMPLE, folder)
    status, err = program("--storm-tide-offset", "0.5", str(county))
    assert status == 0, err
    return {name: (county / name).read_bytes() for name in de.FILES}


def _plant_link(folder, name, target):
    if (folder / name).exists():
        os.remove(folder / name)
    os.symlink(target, folder / name)


# The folder's lock file as Results.write's docstring names it: a write that
# a holder of it stops shows the docstring names the program's own.
LOCK_FILE = re.search(r"\(([\w.-]+\.lock)\)", de.Results.write.__doc__).group(1)


def _hold_lock(folder, target):
    import fcntl
    lock = open(folder / LOCK_FILE, "w")
    lock.write("4242\n")
    lock.flush()
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


# What Results.write(dir) meets in the folder, as a run of the program would:
# a link planted where a file or its partial file goes (never written
# through), a folder another writer holds (refused, nothing written).
@pytest.mark.parametrize("case, prepare, error", [
    ("a link at a partial file", lambda d, t: _plant_link(d, "COUNTY.dn1.partial", t), None),
    ("a link at a file", lambda d, t: _plant_link(d, "t.out", t), None),
    ("a folder another writer holds", _hold_lock, r"another run holds this folder \(process 4242\)"),
])
def test_write_puts_the_files_in_place_as_a_run_does(example, tmp_path, case, prepare, error):
    results = quietly(de.run, example)
    folder = tmp_path / "county"
    earlier = _earlier_files(folder)
    outside = tmp_path / "precious"
    outside.write_bytes(b"precious\n")
    held = prepare(folder, outside)
    try:
        if error is None:
            results.write(folder)
            expected = results.files
        else:
            with pytest.raises(OSError, match=error):
                results.write(folder)
            expected = earlier
    finally:
        if held is not None:
            held.close()
    assert outside.read_bytes() == b"precious\n"
    for name in de.FILES:
        assert not (folder / name).is_symlink(), name
        assert (folder / name).read_bytes() == expected[name], name
    assert not [p.name for p in folder.iterdir() if p.name.endswith(".partial") or p.name.endswith(".journal")]


def test_write_on_a_full_disk_keeps_the_earlier_files(example, tmp_path):
    import resource
    import signal
    results = quietly(de.run, example)
    folder = tmp_path / "county"
    earlier = _earlier_files(folder)
    room = max(len(data) for data in results.files.values()) - 1
    saved_limit = resource.getrlimit(resource.RLIMIT_FSIZE)
    saved_signal = signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    try:
        resource.setrlimit(resource.RLIMIT_FSIZE, (room, saved_limit[1]))
        with pytest.raises(OSError, match=r"File too large; the earlier files are kept"):
            results.write(folder)
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, saved_limit)
        signal.signal(signal.SIGXFSZ, saved_signal)
    assert {name: (folder / name).read_bytes() for name in de.FILES} == earlier
    assert not [p.name for p in folder.iterdir() if p.name.endswith(".partial") or p.name.startswith("dune-erosion.")]


def test_write_finishes_a_replacement_a_killed_run_left(example, tmp_path):
    results = quietly(de.run, example)
    folder = tmp_path / "county"
    _earlier_files(folder)
    # Killed at its fourth rename by a fault preloaded into it (tests/kill_at_rename.c).
    fault = os.environ.get("DUNE_KILL_AT_RENAME_LIBRARY",
                           os.path.join(SOURCE, "build", "Release", "libkill_at_rename.so"))
    killed = subprocess.run([PROGRAM, str(folder)],
                            env={**os.environ, "LD_PRELOAD": fault, "DUNE_KILL_AT_RENAME": "4"})
    assert killed.returncode == -9 and (folder / "dune-erosion.journal").exists()
    with pytest.warns(de.DuneErosionWarning, match=r"dune-erosion.journal: warning: a run was stopped while it put "
                                                   r"its files in place; its results are now in place \(5 of its 8"):
        results.write(folder)
    assert {name: (folder / name).read_bytes() for name in de.FILES} == results.files
    assert not (folder / "dune-erosion.journal").exists()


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
    (lambda c: setattr(c, "surge", np.ones(700)), ValueError,
     r"^surge: the count of peak storm tides must be at most 693, found 700$"),
    (lambda c: setattr(c, "erosion_factors", pd.DataFrame({"elevation_ft": np.arange(1000.0), "factor": 1.0})),
     ValueError, r"^erosion factors: the row count must be at most 999, found 1000$"),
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
    table = quietly(de.sweep, example, storm_tide_offset=[0.0, 1.0], A=[0.1, 0.2], IAFIT=0)
    n = len(example.profiles)
    assert len(table) == 4 * n
    assert list(table.index.names) == ["scenario", "profile", "range"]
    assert list(table.columns[:3]) == ["scenario_storm_tide_offset", "scenario_A", "scenario_IAFIT"]
    assert table.columns.is_unique
    one = table[(table.scenario_storm_tide_offset == 1.0) & (table.scenario_A == 0.2)]
    alone = quietly(de.run, example, storm_tide_offset=1.0, A=0.2, IAFIT=0).profiles
    pd.testing.assert_frame_equal(one.droplevel("scenario").iloc[:, 3:], alone)
    assert (table.groupby("scenario_A")["A"].first() == np.float32([0.1, 0.2])).all()  # the profile's A
    by_offset = table.groupby("scenario_storm_tide_offset")["volume_cy_per_ft"].sum()
    assert by_offset[1.0] != by_offset[0.0]


def comparable(frame):
    """A table with its texts as strings: the categories of tables joined differ by their order only."""
    flat = frame.reset_index()
    return flat.astype({c: str for c in flat if flat[c].dtype == "category"})


def assert_same_table(table, expected, **kwargs):
    pd.testing.assert_frame_equal(comparable(table), comparable(expected), **kwargs)


def loop_of_single_runs(county, scenarios, failing=()):
    """What an ensemble gives, from one run a scenario (none for those of ``failing``)."""
    keys = [k for k in de.SCENARIO_KEYS if any(k in s for s in scenarios)]
    frames = {}
    for i, s in enumerate(scenarios):
        if i in failing:
            continue
        frame = quietly(de.run, county, **s).profiles
        front = pd.DataFrame({f"scenario_{k}": s.get(k, np.nan) for k in keys}, index=frame.index)
        frames[i] = pd.concat([front, frame], axis=1)
    return pd.concat(frames.values(), keys=list(frames), names=["scenario"])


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
    expected = loop_of_single_runs(example, scenarios)
    assert_same_table(on_cluster, expected)
    assert_same_table(quietly(de.ensemble, example, scenarios, threads=3), expected)
    address = cluster.scheduler.address
    assert_same_table(quietly(de.ensemble, example, scenarios, client=address, batch=4), expected)


def left_on(client):
    """The scenarios' tasks the cluster's scheduler still holds."""
    return client.run_on_scheduler(lambda dask_scheduler: sum("_run_on_dask" in str(key)
                                                              for key in dask_scheduler.tasks))


def test_a_stopped_ensemble_leaves_no_task_on_the_cluster(generated, cluster):
    county = quietly(de.read_county, generated)
    scenarios = [{"K": 0.05 + k / 1000} for k in range(200)]
    with pytest.raises(ZeroDivisionError):
        quietly(de.ensemble, county, scenarios, client=cluster, batch=1, progress=fail)
    assert left_on(cluster) == 0  # cancelled, not run on ahead of the next ensemble's


def test_an_ensemble_on_threads_and_on_processes_equals_a_loop_of_single_runs(example):
    scenarios = [{"storm_tide_offset": o, "placement": p} for o in (0.0, 1.5) for p in ("legacy", "conserving")]
    expected = loop_of_single_runs(example, scenarios)
    for options in ({"threads": 1}, {"threads": 4}, {"processes": 2, "batch": 1}):
        assert_same_table(quietly(de.ensemble, example, scenarios, **options), expected, obj=str(options))


def test_scenarios_taken_in_batches_give_each_its_own_rows_and_warnings(example):
    # Enough scenarios for each thread to take several in a batch; inside batches one the
    # package refuses and one the run stops on.
    scenarios = [{"storm_tide_offset": k / 32, "placement": ("legacy", "conserving")[k % 3 == 0]} for k in range(64)]
    scenarios[7]["K"] = "0.1"
    scenarios[21]["K"] = -1.0
    expected = loop_of_single_runs(example, scenarios, failing={7, 21})
    single = set()
    for k, s in enumerate(scenarios):
        if k not in (7, 21):
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always", de.DuneErosionWarning)
                de.run(example, **s)
            single |= {str(w.message) for w in caught}
    for threads in (1, 2, 5):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", de.DuneErosionWarning)
            table = de.ensemble(example, scenarios, threads=threads, errors="collect")
        assert_same_table(table, expected, obj=f"threads={threads}")
        errors = table.attrs["errors"]
        assert list(errors) == [7, 21]
        assert errors[7].startswith("scenario 7 (storm_tide_offset=0.21875, placement='legacy', K='0.1'): K must be")
        assert errors[21].startswith("scenario 21 (storm_tide_offset=0.65625, placement='conserving', K=-1.0): K=-1.0")
        found = {str(w.message) for w in caught}
        assert found - single == set(errors.values())
        assert single <= found
    with pytest.raises(TypeError, match=r"^scenario 7 \("):
        quietly(de.ensemble, example, scenarios, threads=2)


def test_an_ensemble_sets_the_cycle_collector_back_as_it_found_it(example):
    for enabled in (True, False):
        (gc.enable if enabled else gc.disable)()
        try:
            quietly(de.ensemble, example, [{}, {"storm_tide_offset": 0.5}], threads=2)
            assert gc.isenabled() == enabled
            with pytest.raises(de.DuneErosionError):
                quietly(de.ensemble, example, [{"K": -1.0}])
            assert gc.isenabled() == enabled
        finally:
            gc.enable()


def test_a_failed_scenario_is_named_and_can_be_collected(example):
    scenarios = [{"K": 0.1}, {"K": -1.0, "storm_tide_offset": 0.5}, {"K": 0.2}]
    with pytest.raises(de.DuneErosionError, match=r"^scenario 1 \(K=-1.0, storm_tide_offset=0.5\): K=-1.0: the rate"):
        quietly(de.ensemble, example, scenarios)
    with pytest.warns(de.DuneErosionWarning, match=r"^scenario 1 \(K=-1.0"):
        table = de.ensemble(example, scenarios, errors="collect")
    assert sorted(set(table.index.get_level_values("scenario"))) == [0, 2]
    assert list(table.attrs["errors"]) == [1]
    with pytest.raises(TypeError, match=r"^scenario 2: 'Q' is not a scenario key"):
        de.ensemble(example, [{}, {}, {"Q": 1}])


def test_sweep_axes_may_be_series_and_arrays_and_progress_is_reported(example):
    calls = []
    table = quietly(de.sweep, example, storm_tide_offset=pd.Series([0.0, 1.0]), K=np.array([0.1, 0.2]),
                    progress=lambda done, total: calls.append((done, total)))
    assert sorted(set(zip(table.scenario_storm_tide_offset, table.scenario_K))) == \
        [(0.0, 0.1), (0.0, 0.2), (1.0, 0.1), (1.0, 0.2)]
    assert calls[-1] == (4, 4) and [d for d, _ in calls] == sorted(d for d, _ in calls)


def _kinds(table):
    return ([str(t) if t != "category" else "category" for t in table.dtypes],
            [str(t) if t != "category" else "category" for t in table.index.dtypes], list(table.index.names))


def test_an_ensemble_with_no_row_has_the_columns_of_one_with_rows(example):
    with_rows = quietly(de.ensemble, example, [{"K": 0.2, "placement": "conserving"}])
    none_ran = quietly(de.ensemble, example, [{"K": -1.0, "placement": "conserving"}], errors="collect")
    assert len(none_ran) == 0 and list(none_ran.columns) == list(with_rows.columns)
    assert _kinds(none_ran) == _kinds(with_rows)
    nothing = de.ensemble(example, [])
    assert _kinds(nothing)[1:] == _kinds(with_rows)[1:] and list(nothing.columns) == list(with_rows.columns[2:])


@pytest.mark.parametrize("options, message", [({"threads": 0}, r"threads must be a whole number of at least 1"),
                                              ({"processes": -2}, r"processes must be"),
                                              ({"errors": "ignore"}, r"errors is 'raise' or 'collect'")])
def test_bad_ensemble_options_are_refused(example, options, message):
    with pytest.raises(ValueError, match=message):
        de.ensemble(example, [{}], **options)


def test_a_setting_without_effect_is_warned_of(example):
    assert example.parameters["IAFIT"] == 1
    with pytest.warns(de.DuneErosionWarning, match=r"^A=0.1 has no effect: with IAFIT = 1 A is fitted"):
        fitted = de.run(example, A=0.1)
    pd.testing.assert_frame_equal(fitted.profiles, quietly(de.run, example).profiles)  # only the heading differs
    with pytest.warns(de.DuneErosionWarning, match=r"^scenario 1 \(2 in all\): A=0.2 has no effect"):
        de.ensemble(example, [{"A": 0.2, "IAFIT": 0}, {"A": 0.2}, {"A": 0.3}])
    with warnings.catch_warnings():
        warnings.simplefilter("error", de.DuneErosionWarning)
        quietly(de.run, example, A=0.1, IAFIT=0)  # taken: nothing to warn of but the county's own warnings
    # EFACT only chooses a note of the report's heading: a sweep of it changes no volume.
    with pytest.warns(de.DuneErosionWarning, match=r"^EFACT=2.0 changes no volume: it only chooses a note"):
        noted = de.run(example, EFACT=2.0)
    pd.testing.assert_frame_equal(noted.profiles, quietly(de.run, example).profiles)
    with pytest.warns(de.DuneErosionWarning) as found:
        de.ensemble(example, [{"K": 0.2}, {"EFACT": 1.0, "A": 0.2}, {"EFACT": 2.0}])
    said = [str(w.message) for w in found if "in all" in str(w.message)]
    assert said == ["scenario 1 (1 in all): A=0.2 has no effect: with IAFIT = 1 A is fitted to each profile "
                    "(IAFIT=0 takes the A given)",
                    "scenario 1 (2 in all): EFACT=1.0 changes no volume: it only chooses a note of the report's "
                    "heading; the erosion is scaled by the county's erosion_factors (efact5.dat)"]


def test_titles_must_be_two_texts(example):
    county = pickle.loads(pickle.dumps(example))
    county.titles = "MY COUNTY"
    with pytest.raises(ValueError, match=r"^titles holds the county's two titles, \(first, second\), found 'MY COUNTY'"):
        de.run(county)


@pytest.mark.parametrize("name, text, in_results, shown, warned", [
    (b"R-1\xe9    ", "R-1\u00e9", "R-1\u00e9", "R-1\u00e9", "[latin-1]"),
    (b"R-1\xc3\xa9   ", "R-1\u00e9", "R-1\u00e9", "R-1\u00e9", None),
    (b"R\xc3\xa9\xe9\x85   ", "R\u00e9\u00e9\x85", "R\u00e9\u00e9\ufffd", "R\u00e9\u00e9\ufffd", "[latin-1]"),
    (b"R\x1b[1m\xc2\x9b  ", "R\x1b[1m\x9b", "R\ufffd[1m\ufffd", "R\ufffd[1m\ufffd", "[control-character]"),
    (b"=1+1    ", "=1+1", "=1+1", "'=1+1", "[formula-name]")])
def test_a_range_name_of_any_bytes_reads_runs_and_tables_in_pandas(tmp_path, name, text, in_results, shown, warned):
    """An old file's Latin-1 range name, a UTF-8 one, a mix, one holding
    control characters, or one a spreadsheet would run: the package reads and
    runs the county without UnicodeDecodeError, reads the name as the
    program's tables do (UTF-8 as it stands, another byte as Latin-1), its
    results show it as the tables do (a control character as U+FFFD), it
    writes it back as its own bytes, and pandas reads the tables as UTF-8."""
    county = copy_county(EXAMPLE, tmp_path / "county")
    survey = (county / "COUNTY.IN").read_bytes()
    at = survey.index(b"\nR-1     ") + 1
    (county / "COUNTY.IN").write_bytes(survey[:at] + name + survey[at + 8:])
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", de.DuneErosionWarning)
        read = de.read_county(county)
    assert warned is None or any(warned in str(w.message) for w in caught)
    assert read.profiles[0].name == text
    results = quietly(de.run, pickle.loads(pickle.dumps(read)), files=True)
    assert results.profiles.index.get_level_values("range")[0] == in_results
    assert b"\n" + name + b"06/2024" in results.files["SURVEY.DAT"]
    status, err = program("--csv", "--out", str(tmp_path / "out"), str(county))
    assert status == 0, err
    assert (tmp_path / "out" / "SURVEY.DAT").read_bytes() == results.files["SURVEY.DAT"]
    profiles = pd.read_csv(tmp_path / "out" / "profiles.csv", encoding="utf-8")
    assert profiles["range"][0] == shown


def test_a_text_given_in_python_reads_back_as_given(example):
    """A name typed in Python is written one byte a character, except where
    those bytes would read back as other letters: then in UTF-8."""
    county = pickle.loads(pickle.dumps(example))
    names = ["R-1\u00e9", "R-9\u00c3\u00a9"]
    for profile, name in zip(county.profiles, names):
        profile.name = name
    results = quietly(de.run, county, files=True)
    assert list(results.profiles.index.get_level_values("range")[:2]) == names
    survey = results.files["SURVEY.DAT"]
    assert b"\nR-1\xe9    06" in survey and b"\nR-9\xc3\x83\xc2\xa9 06" in survey


def test_a_folder_whose_name_is_not_utf8(tmp_path):
    """A folder named in bytes that are not UTF-8, as os.listdir gives it (a
    str with escaped bytes) or as bytes: read and written as any other."""
    raw = os.fsencode(tmp_path) + b"/county\xff"
    copy_county(EXAMPLE, tmp_path / os.fsdecode(b"county\xff"))
    for folder in (os.fsdecode(raw), raw):
        county = quietly(de.read_county, folder)
        results = quietly(de.run, county, files=True)
        results.write(folder)
        assert open(raw + b"/COUNTY.dn1", "rb").read() == results.files["COUNTY.dn1"]


class InterruptingProfile(de.Profile):
    """A profile that presses Ctrl-C when the run takes the 50th of them."""
    taken = 0

    @property
    def x(self):
        InterruptingProfile.taken += 1
        if InterruptingProfile.taken == 50:
            _thread.interrupt_main()
        return self._x

    @x.setter
    def x(self, values):
        self._x = values


@pytest.mark.parametrize("threads", [1, 6])
def test_ctrl_c_stops_a_run_between_profiles(example, threads):
    county = pickle.loads(pickle.dumps(example))
    county.profiles = [InterruptingProfile(p.x, p.z, p.name) for p in example.profiles] * 2000
    InterruptingProfile.taken = 0  # made, none taken yet
    with pytest.raises(KeyboardInterrupt):
        quietly(de.run, county, threads=threads)
    assert 50 <= InterruptingProfile.taken < len(county.profiles)


def interrupt(done, total):
    _thread.interrupt_main()


def fail(done, total):
    raise ZeroDivisionError("the callback's own error")


@pytest.mark.parametrize("callback, error", [(interrupt, KeyboardInterrupt), (fail, ZeroDivisionError)])
def test_ctrl_c_or_a_failing_callback_stops_an_ensemble(example, callback, error):
    calls = []
    scenarios = [{"storm_tide_offset": k / 1000} for k in range(20000)]
    with pytest.raises(error):
        quietly(de.ensemble, example, scenarios, threads=2,
                progress=lambda done, total: (calls.append(done), callback(done, total)))
    assert calls and max(calls) < len(scenarios)


@pytest.mark.parametrize("line, field, options, expected", [
    (4, "    0.0100", [], "slow-response"),                  # K = 0.01: a tenth of the way takes ten steps
    (4, "    0.0100", ["--placement=conserving"], None),    # the conserving placement is not slow there
    (4, "   -1.0000", [], "the rate K must not be below 0"),  # an error, and the check goes on
])
def test_check_gives_the_messages_of_the_command_lines_check(example, tmp_path, line, field, options, expected):
    folder = copy_county(EXAMPLE, tmp_path / "county", (line, field))
    status, err = program("--check", *options, str(folder))
    county = pickle.loads(pickle.dumps(example))
    county.parameters["K"] = float(field)
    placement = options[0].split("=")[1] if options else "legacy"
    found = de.check(county, placement=placement)
    assert found.ok == (status == 0)

    def about_k(lines):  # the words of the messages on K, past the place each names
        return [line[line.index(key):] for line in lines for key in ("warning: K =", "the rate K") if key in line]

    assert about_k(found.messages) == about_k(err.splitlines())
    mine = found.messages
    if expected is None:
        assert not any("slow-response" in m for m in mine)
    else:
        assert any(expected in m for m in mine)


def _county_with(county, **field):
    """``county`` made anew with one field given another value."""
    fields = dict(profiles=county.profiles, titles=county.titles, surge=county.surge, bounds=county.bounds,
                  hydrographs=county.hydrographs, erosion_factors=county.erosion_factors, **county.parameters)
    fields.update(field)
    return de.County(fields.pop("profiles"), **fields)


@pytest.mark.parametrize("field, value, error, message", [
    ("titles", "MY COUNTY", ValueError, r"^titles holds the county's two titles"),
    ("titles", None, ValueError, r"^titles holds the county's two titles"),
    ("titles", (1, 2), TypeError, r"^titles holds the county's two titles as texts, found 1"),
    ("erosion_factors", pd.DataFrame({"elevation": [0.0], "factor": [1.0]}), ValueError,
     r"^erosion_factors: a table of the columns elevation_ft and factor, found the columns \['elevation', 'factor'\]"),
    ("erosion_factors", "efact5.dat", TypeError, r"^erosion_factors must be a DataFrame"),
    ("erosion_factors", pd.DataFrame({"elevation_ft": ["a"], "factor": [1.0]}), TypeError,
     r"^erosion_factors: elevation_ft must be numbers"),
    ("surge", [1.0, math.inf], ValueError, r"^parameters: surge\[1\] is inf"),
    ("surge", "10.2", TypeError, r"^parameters: surge must be numbers"),
    ("bounds", [1, 2.5, 200], ValueError, r"^bounds\[1\]: a group bound must be a whole number"),
    ("bounds", None, TypeError, r"^bounds must be a sequence, found None"),
    ("hydrographs", [[1.0, math.nan]], ValueError, r"^parameters: hydrographs\[0\]\[1\] is nan"),
    ("hydrographs", "x", TypeError, r"^hydrographs must be a sequence"),
    ("profiles", None, TypeError, r"^profiles must be a sequence, found None"),
    ("profiles", [1, 2], TypeError, r"^profiles\[0\] is a int, not a Profile"),
    ("K", "0.1", TypeError, r"^K must be a number, found '0.1'"),
    ("IAFIT", 0.5, ValueError, r"^IAFIT must be a whole number"),
])
def test_a_county_is_checked_when_made_each_error_naming_its_field(example, field, value, error, message):
    with pytest.raises(error, match=message):
        _county_with(example, **{field: value})


def test_every_result_carries_its_run_record(example):
    results = quietly(de.run, example, storm_tide_offset=0.5, K=0.05)
    record = results.record
    assert (record["program"], record["version"], record["placement"]) == ("dune-erosion", de.__version__, "legacy")
    assert record["storm_tide_offset"] == 0.5 and record["settings"] == {"K": 0.05}
    inputs = record["county"]["source"]["inputs"]
    for name in ("COUNTY.IN", "COUNTY.100", "efact5.dat"):
        with open(os.path.join(EXAMPLE, name), "rb") as f:
            data = f.read()
        assert inputs[name] == {"bytes": len(data), "sha256": hashlib.sha256(data).hexdigest()}


def test_county_and_results_show_themselves_in_a_notebook(example):
    results = quietly(de.run, example)
    assert repr(example).startswith("County('EXAMPLE COUNTY DUNE STUDY', 10 profiles, A=0.12")
    assert "<table>" in example._repr_html_() and "EXAMPLE COUNTY DUNE STUDY" in example._repr_html_()
    assert re.match(r"^Results\(10 profiles, sum of the profiles' volumes \d+\.\d\d cy/ft", repr(results))
    assert "R-4" in results._repr_html_()


def test_plot_draws_the_two_panels_of_a_profile(example):
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    results = quietly(de.run, example)
    figure = results.plot("R-4")
    top, whole = figure.axes
    assert "R-4 (range 4)" in top.get_title()
    lines = {line.get_label(): line for line in top.get_lines()}
    pre = results.contours.loc[2]["pre_storm_ft"].to_numpy()
    np.testing.assert_array_equal(lines["initial profile"].get_xdata(), pre)
    assert top.get_xlim()[1] - top.get_xlim()[0] < whole.get_xlim()[1] - whole.get_xlim()[0]
    shaded = [c.get_label() for c in top.collections]
    assert "dune cut through" in shaded and "sand taken away" in shaded  # R-4 is cut through
    assert results.plot(2).axes[0].get_title() == top.get_title()
    with pytest.raises(ValueError, match=r"no profile of the range 'R-999'"):
        results.plot("R-999")


def test_a_profile_pickled_with_a_dict_of_attributes_loads(example):
    """As a county pickled before profiles had slots holds them."""
    old = example.profiles[0]
    state = {name: getattr(old, name) for name in de.Profile.__slots__}
    restored = de.Profile.__new__(de.Profile)
    restored.__setstate__(state)
    county = pickle.loads(pickle.dumps(example))
    county.profiles[0] = restored
    assert quietly(de.run, county).files == quietly(de.run, example).files


def test_sweep_reports_the_profiles_that_erode_less_at_a_higher_tide(example):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", de.DuneErosionWarning)
        table = de.sweep(example, storm_tide_offset=[0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0])
    falls = table.attrs["falls_as_tide_rises"]
    # Worked out from the table itself: every step where a profile's volume falls.
    flat = table.reset_index().sort_values(["profile", "scenario_storm_tide_offset"])
    expected = []
    for (number, name), rows in flat.groupby(["profile", "range"], sort=True):
        v, o = rows["volume_cy_per_ft"].to_numpy(), rows["scenario_storm_tide_offset"].to_numpy()
        expected += [(number, name, o[k - 1], o[k]) for k in range(1, len(v)) if v[k] < v[k - 1]]
    assert expected, "the legacy example county erodes less at some higher tide"
    assert sorted(zip(falls["profile"], falls["range"], falls["from_offset"], falls["to_offset"])) == sorted(expected)
    said = [str(w.message) for w in caught if "erode less at a higher storm tide" in str(w.message)]
    assert len(said) == 1 and said[0].startswith(f"sweep: warning: {len(set(falls['range']))} of the profiles")
    # One offset only: nothing to compare, nothing said.
    single = quietly(de.sweep, example, storm_tide_offset=[1.0])
    assert "falls_as_tide_rises" not in single.attrs


def test_an_ensemble_as_a_dataset_has_a_scenario_dimension(example, tmp_path):
    table = quietly(de.sweep, example, storm_tide_offset=[0.0, 1.0, 2.0], K=[0.05, 0.1])
    ds = de.ensemble_dataset(table)
    assert dict(ds.sizes) == {"scenario": 6, "profile": len(example.profiles)}
    assert list(ds["scenario_K"].values) == [0.05, 0.1] * 3
    one = table.xs(3, level="scenario")
    np.testing.assert_array_equal(ds["volume_cy_per_ft"].sel(scenario=3).values, one["volume_cy_per_ft"].to_numpy())
    assert ds["volume_cy_per_ft"].attrs["units"] == "yd3 ft-1"
    ds.to_netcdf(tmp_path / "ensemble.nc")
    xr = pytest.importorskip("xarray")
    with xr.open_dataset(tmp_path / "ensemble.nc") as back:
        xr.testing.assert_equal(back.load(), ds)
    with pytest.raises(ValueError, match=r"of the same 10 profiles has 60 rows, this one 59"):
        de.ensemble_dataset(table.iloc[1:])


def test_profiles_from_integer_lists_run_as_from_floats(example):
    """Whole numbers given as Python ints are the same points as floats."""
    ints = [de.Profile([0, 40, 70, 110, 160, 220, 280, 400, 700, 1200, 2000],
                       [6, 14, 9, 7, 5, 2, 0, -5, -12, -18, -25], "R-1")]
    floats = [de.Profile([float(v) for v in ints[0].x], [float(v) for v in ints[0].z], "R-1")]
    made = [de.County(p, titles=example.titles, surge=list(example.surge), bounds=example.bounds,
                      hydrographs=[list(h) for h in example.hydrographs],
                      erosion_factors=example.erosion_factors, **example.parameters) for p in (ints, floats)]
    a, b = (quietly(de.run, c) for c in made)
    assert a.files == b.files
    assert a.profiles.iloc[0]["volume_cy_per_ft"] > 0


def test_values_read_back_with_the_decimals_of_the_file(example):
    """A coefficient written 0.1000 reads back as 0.1, not as its single-precision neighbour."""
    assert example.parameters == {"A": 0.12, "K": 0.1, "XMD": 0.08, "EFACT": 1.5, "IAFIT": 1, "HBW": 8.0,
                                  "DT": 1.0, "SPARE": 0.0}
    # Arrays hold the single-precision values the run holds: those of the decimals written.
    assert example.surge.dtype == np.float32
    assert list(example.surge[:3]) == list(np.float32([10.2, 10.3, 10.4]))
    assert list(example.profiles[0].z[:2]) == list(np.float32([9.64, 9.12]))


@pytest.mark.parametrize("which", ["example", "generated"])
def test_a_county_written_runs_on_the_command_line_as_in_memory(which, generated, tmp_path):
    county = quietly(de.read_county, EXAMPLE if which == "example" else generated)
    county.parameters["K"] = 0.05  # edited in memory, then written
    with warnings.catch_warnings():
        warnings.simplefilter("error", de.DuneErosionWarning)  # nothing rounded
        county.write(tmp_path / "written")
    assert sorted(os.listdir(tmp_path / "written")) == ["COUNTY.100", "COUNTY.IN", "efact5.dat"]
    umask = os.umask(0)
    os.umask(umask)
    assert {os.stat(tmp_path / "written" / f).st_mode & 0o777 for f in os.listdir(tmp_path / "written")} == {0o666 & ~umask}
    assert program_files(tmp_path / "written", tmp_path / "program") == quietly(de.run, county).files


def test_values_the_files_cannot_hold_are_rounded_and_said(example, tmp_path):
    county = pickle.loads(pickle.dumps(example))
    county.parameters["K"] = 0.123456
    county.profiles[0].x[2] = 1.234
    with pytest.warns(de.DuneErosionWarning, match=r"^County.write: 2 values rounded to their fields, the first K\[0\]"):
        county.write(tmp_path)
    back = quietly(de.read_county, tmp_path)
    assert back.parameters["K"] == 0.1235 and back.profiles[0].x[2] == np.float32(1.2)


def test_a_run_into_a_folder_writes_the_programs_files_and_keeps_them_on_failure(example, tmp_path):
    out = tmp_path / "out"
    results = quietly(de.run, example, out=out, storm_tide_offset=1.5)
    assert results.files == {} and len(results.profiles) == len(example.profiles)
    expected = program_files(EXAMPLE, tmp_path / "program", "--storm-tide-offset", "1.5")
    assert {name: (out / name).read_bytes() for name in de.FILES} == expected
    county = pickle.loads(pickle.dumps(example))
    county.profiles[4].x[3] = np.nan  # the run stops at the fifth profile
    with pytest.raises(de.DuneErosionError, match=r"the earlier results are kept; this run's records are in .*"
                                                  r"COUNTY\.dn1\.partial"):
        quietly(de.run, county, out=out)
    assert {name: (out / name).read_bytes() for name in de.FILES} == expected
    assert (out / "COUNTY.dn1.partial").exists()


def test_progress_true_shows_a_tqdm_bar(example, capsys):
    pytest.importorskip("tqdm")
    quietly(de.ensemble, example, [{"storm_tide_offset": k / 10} for k in range(30)], threads=2, progress=True)
    assert "30/30" in capsys.readouterr().err


def handoffs(take_all):
    """How often a busy Python thread took the interpreter's lock between two profiles taken by
    ``take_all`` (which takes them through de._profile_values)."""
    ticks, taken, busy = [0], [], [True]

    def spin():
        while busy[0]:
            ticks[0] += 1

    plain = de._profile_values

    def take(k, profile):
        taken.append(ticks[0])
        return plain(k, profile)

    spinner = threading.Thread(target=spin)
    spinner.start()
    try:
        de._profile_values = take
        take_all()
    finally:
        de._profile_values = plain
        busy[0] = False
        spinner.join()
    return int(np.count_nonzero(np.diff(taken)))


def test_a_run_beside_a_busy_python_thread_takes_the_lock_seldom(generated):
    """A run takes its profiles under the lock in batches: a busy thread beside it, to which the
    interpreter gives the lock for 5 ms each time, must not get it between every few profiles."""
    county = quietly(de.read_county, generated)
    county.profiles = county.profiles * 20  # 6,000 profiles
    # What the interpreter's own switching gives a loop taking every profile in Python.
    alone = handoffs(lambda: [de._profile_values(k, p) for k, p in enumerate(county.profiles)])
    in_run = handoffs(lambda: quietly(de.run, county, files=False, tables=False))
    assert in_run <= 2 * alone + 20, (in_run, alone)

"""The dune-erosion storm model as a Python library.

A county is read from its folder (``read_county``) or built from arrays
(``Profile``, ``County``); its parameters, erosion factors and profiles are
plain Python values and numpy arrays that can be changed before a run.
``run`` runs it in memory, as the program would run its files, and returns
the results as pandas DataFrames with the columns of profiles.csv and
contours.csv; ``write`` gives the eight files of the program, byte for byte.
``sweep`` and ``ensemble`` run many scenarios (a raised storm tide, other
coefficients) into one tidy DataFrame, on this machine or on a Dask cluster.

Every check, record and number is the program's own: the package holds no
second implementation of the model.
"""

from __future__ import annotations

import codecs
import concurrent.futures
import contextlib
import gc
import itertools
import math
import os
import sys
import warnings
from typing import TYPE_CHECKING, Any, Callable, Iterable, Mapping, Sequence


def _not_for_this_python(error):
    """The ImportError of a package imported by a Python it was not built for,
    or one without numpy and pandas: which Python it was built for, and what to do."""
    try:
        from . import _build
        built = f"Python {_build.VERSION} ({_build.PYTHON})"
    except ImportError:
        built = "the Python that built it"
    this = f"Python {sys.version.split()[0]} ({sys.executable})"
    return ImportError(f"dune_erosion was built for {built}, with numpy and pandas; this is {this}: {error}. "
                       f"Run it with that Python, install numpy and pandas for this one, or install the package "
                       f"for this Python from the source (pip install ., doc/python.md)")


try:
    import numpy as np
    import pandas as pd

    from . import _dune_erosion as _model
except ImportError as e:
    raise _not_for_this_python(e) from e

if TYPE_CHECKING:
    import matplotlib.figure
    import xarray
    from numpy.typing import ArrayLike

__version__ = _model.version

#: The scalar coefficients of COUNTY.100 a run can be given in place of the county's.
SETTINGS = _model.settings
#: The eight files of a run.
FILES = _model.files
#: What a scenario may give: the program's options by their keywords, and the settings.
SCENARIO_KEYS = _model.keywords + SETTINGS
_SETTING_SET = frozenset(SETTINGS)
_SCENARIO_KEY_SET = frozenset(SCENARIO_KEYS)


class DuneErosionError(ValueError):
    """An error that ends a run: the program's own message, ``FILE:LINE: ...``."""


class DuneErosionWarning(UserWarning):
    """A warning of a run: the program's own message, ``FILE:LINE: warning: ...``."""


def _numbers(values, what, where):
    """Single-precision numbers, as the files hold them; what is not a number is refused.
    ``where`` names their owner in messages: "profile 'R-1'", "parameters"."""
    a = np.asarray(values)
    if a.dtype.kind not in "iuf":
        raise TypeError(f"{where}: {what} must be numbers, found dtype {a.dtype}")
    if a.ndim != 1:
        raise ValueError(f"{where}: {what} must be one row of numbers, found shape {a.shape}")
    return a.astype(np.float32, copy=False)


def _finite(values, what, where):
    """Numbers of which none is NaN or infinite (after the rounding to single precision)."""
    a = _numbers(values, what, where)
    bad = ~np.isfinite(a)
    if bad.any():
        i = int(np.argmax(bad))
        raise ValueError(f"{where}: {what}[{i}] is {a[i]}: the values must be finite numbers")
    return a


def _where(name):
    return f"profile {name!r}"


class Profile:
    """A surveyed profile, with the survey's header fields, which pass to the
    profile files unchanged.

    Parameters
    ----------
    x : array_like of float
        Distances from the survey monument, ft, seaward positive (stored as
        float32, as the survey holds them).
    z : array_like of float
        Elevations, ft above the survey datum (mean sea level is 0).
    name : str
        The range name (8 characters at most), which gives the range number.
    date : str
        The date field of the header (8 characters at most).
    code : int
        The header's code (-9 to 99).
    easting, northing : float
        The monument's coordinates, ft, as the header holds them.
    azimuth : float
        The profile's azimuth, degrees.
    line2 : tuple of str
        The three texts of header line 2.

    Raises
    ------
    ValueError
        A distance or elevation NaN or infinite, no point, or as many
        distances as elevations not; each names the profile.
    TypeError
        Values that are not numbers.
    """

    # A county may hold 100,000 of them: no dict of attributes each.
    __slots__ = ("name", "x", "z", "date", "code", "easting", "northing", "azimuth", "line2")

    def __init__(self, x: ArrayLike, z: ArrayLike, name: str = "", *, date: str = "", code: int = 0,
                 easting: float = 0.0, northing: float = 0.0, azimuth: float = 0.0,
                 line2: Sequence[str] = ("", "", "")) -> None:
        self.name = name
        self.x = _finite(x, "x", _where(name))
        self.z = _finite(z, "z", _where(name))
        if len(self.x) != len(self.z):
            raise ValueError(f"profile {name!r}: {len(self.x)} distances but {len(self.z)} elevations")
        if len(self.x) == 0:
            raise ValueError(f"profile {name!r}: no point: a profile needs its surveyed points")
        self.date = date
        self.code = code
        self.easting = easting
        self.northing = northing
        self.azimuth = azimuth
        self.line2 = tuple(line2)

    def __repr__(self):
        return f"Profile({self.name!r}, {len(self.x)} points)"

    def __setstate__(self, state):
        # A county pickled before profiles had slots holds a dict of them.
        for values in state if isinstance(state, tuple) else (state,):
            for key, value in (values or {}).items():
                setattr(self, key, value)


class County:
    """A county: its profiles, the storm parameters and the erosion factors,
    plain values that can be changed before a run (and are checked again by
    it).

    Parameters
    ----------
    profiles : sequence of Profile
    surge : array_like of float
        The peak storm tide of each range number, ft above the datum, range
        number 1 first.
    bounds : sequence of int
        The range numbers where the range groups begin, and the end of the last.
    hydrographs : sequence of array_like
        Each range group's storm-tide ordinates, one a storm step.
    erosion_factors : pandas.DataFrame, optional
        Columns ``elevation_ft`` (contour elevation, ft) and ``factor``
        (dimensionless); default one factor of 1 at 0 ft.
    titles : pair of str
        The two titles (25 characters each at most).
    A : float
        The Dean parameter, ft^(1/3).
    K : float
        The rate of approach to equilibrium, per hour.
    XMD : float
        The beach-face slope (dimensionless).
    HBW : float
        The breaking wave height, ft.
    EFACT : float
        The run-wide erosion factor (dimensionless); it scales nothing and
        only chooses a note of the report's heading (the erosion is scaled by
        ``erosion_factors``).
    IAFIT : int
        1: A fitted to each profile; 0: the A given.
    DT : float
        The storm step, hours.
    SPARE : float
        The spare field of COUNTY.100, passed through.

    Attributes
    ----------
    parameters : dict
        A, K, XMD, EFACT, IAFIT, HBW, DT and SPARE, as in COUNTY.100.
    source : dict or None
        For a county read from a folder: ``folder``, and ``inputs``, the
        size and SHA-256 of each file's bytes as read.

    Raises
    ------
    ValueError, TypeError
        A field that cannot be held, the error naming it.
    """

    def __init__(self, profiles: Sequence[Profile] = (), *, surge: ArrayLike, bounds: Sequence[int],
                 hydrographs: Sequence[ArrayLike], erosion_factors: pd.DataFrame | None = None,
                 titles: Sequence[str] = ("", ""), A: float, K: float, XMD: float, HBW: float, EFACT: float = 1.0,
                 IAFIT: int = 0, DT: float = 1.0, SPARE: float = 0.0) -> None:
        self.profiles = _sequence(profiles, "profiles")
        for k, p in enumerate(self.profiles):
            if not isinstance(p, Profile):
                raise TypeError(f"profiles[{k}] is a {type(p).__name__}, not a Profile")
        self.titles = _titles(titles)
        self.parameters = {"A": A, "K": K, "XMD": XMD, "EFACT": EFACT, "IAFIT": IAFIT, "HBW": HBW,
                           "DT": DT, "SPARE": SPARE}
        self.surge = surge
        self.bounds = _sequence(bounds, "bounds")
        self.hydrographs = _sequence(hydrographs, "hydrographs")
        if erosion_factors is None:
            erosion_factors = pd.DataFrame({"elevation_ft": [0.0], "factor": [1.0]})
        self.erosion_factors = _factor_table(erosion_factors)
        #: Where the county was read from: {"folder": ..., "inputs": {file: {"bytes", "sha256"}}}, or None.
        self.source = None
        values = _values(self)  # every field checked now, each error naming its field
        self.surge, self.hydrographs = values["surge"], values["hydrographs"]

    def write(self, dir: str | os.PathLike) -> None:
        """Writes the county's three input files, COUNTY.IN, COUNTY.100 and
        efact5.dat, into folder ``dir`` (made when missing), so that the
        command line runs it: ``dune-erosion DIR``.

        Each value stands in its field as a run reads it back; a value its
        field cannot hold is rounded to it (COUNTY.100's reals to 4 decimals,
        the storm tides to 0.1 ft, the ordinates and factors to 0.01, the
        survey's distances to 0.1 ft and elevations to 0.01 ft), and a
        DuneErosionWarning says how many and names the first. Each file is
        written whole to a new temporary file beside it (never through a
        link), synced, and renamed over the earlier one: a file is the
        earlier one or the new one, never a part.
        """
        import tempfile
        os.makedirs(dir, exist_ok=True)
        for name, data in _model.county_files(_values(self), list(self.profiles), _profile_values).items():
            fd, partial = tempfile.mkstemp(prefix=f".{name}.", suffix=".partial", dir=dir)
            try:
                with os.fdopen(fd, "wb") as f:
                    # By the open file: the name could be a link by now.
                    os.fchmod(f.fileno(), 0o666 & ~_umask())
                    f.write(data)
                    f.flush()
                    os.fsync(f.fileno())
                os.replace(partial, os.path.join(dir, name))
            except BaseException:
                if os.path.exists(partial):
                    os.unlink(partial)
                raise
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DuneErosionWarning)
            written = read_county(dir)
        rounded = _rounded(self, written)
        if rounded:
            warnings.warn(f"County.write: {len(rounded)} values rounded to their fields, the first "
                          f"{rounded[0]}: the files hold the county as rounded", DuneErosionWarning, stacklevel=2)

    def __repr__(self):
        p = self.parameters
        return (f"County({self.titles[0]!r}, {len(self.profiles)} profiles, "
                + ", ".join(f"{k}={p[k]!r}" for k in SETTINGS) + ")")

    def _repr_html_(self):
        rows = [("titles", " / ".join(self.titles)), ("profiles", len(self.profiles)),
                ("range groups", len(self.hydrographs))]
        rows += [(k, self.parameters[k]) for k in SETTINGS]
        if self.source:
            rows.append(("read from", self.source["folder"]))
        return _html_table("County", rows)


class _RecordText(str):
    """A text read from the records (a range name, a date, a title), shown as
    the tables show it, and written back as the bytes it was read from."""

    __slots__ = ("raw",)

    def __reduce__(self):
        return _text, (self.raw,)


def _latin1_byte(error):
    # The byte that is not part of a UTF-8 character, read as Latin-1.
    return chr(error.object[error.start]), error.start + 1


codecs.register_error("dune_erosion.latin-1", _latin1_byte)


def _text(b):
    """A text field's bytes as the program's tables, plots and map show them:
    UTF-8 where the bytes are UTF-8, each other byte read as Latin-1 (an old
    file's 0xE9 and a new one's C3 A9 are both "é")."""
    if b.isascii():
        return b.decode("ascii")
    t = _RecordText(b.decode("utf-8", "dune_erosion.latin-1"))
    t.raw = b
    return t


def _bytes(text, what="a text"):
    """A text field of the records: the bytes it was read from when it was
    read and left as it was; else one byte a character (Latin-1), or, where
    those bytes would read back as other letters (they are UTF-8: "Ã©"), its
    UTF-8."""
    if isinstance(text, _RecordText):
        return text.raw
    text = str(text)
    try:
        b = text.encode("latin-1")
    except UnicodeEncodeError:
        raise ValueError(f"{what} {text!r} holds a character the records cannot hold (one byte a character)") from None
    return b if b.isascii() or _text(b) == text else text.encode("utf-8")


def _number(value, what):
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"{what} must be a number, found {value!r}")
    return value


def _whole(value, what, low, high):
    """A whole number from low to high, as its integer field holds it."""
    _number(value, what)
    if not (math.isfinite(value) and int(value) == value and low <= value <= high):
        raise ValueError(f"{what} must be a whole number from {low} to {high}, found {value!r}")
    return int(value)


def _real(value, what):
    """A finite number, as a real field holds it."""
    _number(value, what)
    if not math.isfinite(float(np.float32(value))):
        raise ValueError(f"{what} is {value!r}: it must be a finite number")
    return float(value)


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def _rounded(county, written):
    """The values of ``county`` that ``written`` (the county read back) holds otherwise, each named."""
    found = []

    def compare(where, mine, theirs):
        mine, theirs = np.asarray(mine, dtype=np.float32), np.asarray(theirs, dtype=np.float32)
        if mine.shape != theirs.shape:
            found.append(f"{where}: {mine.shape[0]} values, read back {theirs.shape[0]}")
            return
        for i in np.flatnonzero(mine != theirs):
            found.append(f"{where}[{i}] {mine[i]} as {theirs[i]}")

    for name in SETTINGS + ("SPARE",):
        compare(name, [county.parameters[name]], [written.parameters[name]])
    compare("surge", county.surge, written.surge)
    for j, (h, w) in enumerate(zip(county.hydrographs, written.hydrographs)):
        compare(f"hydrograph {j + 1}", h, w)
    for column in ("elevation_ft", "factor"):
        compare(f"erosion_factors.{column}", county.erosion_factors[column], written.erosion_factors[column])
    for k, (p, w) in enumerate(zip(county.profiles, written.profiles)):
        compare(f"profile {p.name!r} x", p.x, w.x)
        compare(f"profile {p.name!r} z", p.z, w.z)
    return found


def _titles(titles):
    """The county's two titles, as a tuple; one text alone is refused."""
    if isinstance(titles, (str, bytes)) or not isinstance(titles, Sequence) or len(titles) != 2:
        raise ValueError(f"titles holds the county's two titles, (first, second), found {titles!r}")
    for t in titles:
        if not isinstance(t, str):
            raise TypeError(f"titles holds the county's two titles as texts, found {t!r} in {titles!r}")
    return tuple(titles)


def _sequence(values, what):
    """A field that holds several values (profiles, bounds, hydrographs) as a list."""
    if isinstance(values, (str, bytes, Mapping)) or not isinstance(values, Iterable):
        raise TypeError(f"{what} must be a sequence, found {values!r}"[:200])
    return list(values)


def _factor_table(factors):
    """The erosion factors as a DataFrame (a DataFrame or a mapping of the columns)."""
    if not isinstance(factors, (pd.DataFrame, Mapping)):
        raise TypeError(f"erosion_factors must be a DataFrame of the columns elevation_ft and factor, found "
                        f"{type(factors).__name__}")
    return pd.DataFrame(factors)


def _html_table(caption, rows):
    import html
    cells = "".join(f"<tr><th style='text-align:left'>{html.escape(str(k))}</th>"
                    f"<td style='text-align:left'>{html.escape(str(v))}</td></tr>" for k, v in rows)
    return f"<table><caption style='text-align:left'><b>{html.escape(caption)}</b></caption>{cells}</table>"


def _values(county):
    """The county's parameters and erosion factors as the extension takes them,
    every value checked (its profiles: _profile_values)."""
    p = county.parameters
    names = SETTINGS + ("SPARE",)
    unknown, missing = sorted(set(p) - set(names)), [n for n in names if n not in p]
    if unknown or missing:
        raise ValueError(f"parameters: {', '.join(names)} each once; "
                         + (f"{unknown} are not parameters" if unknown else f"{missing} missing"))
    values = {name: _number(p[name], name) for name in names}
    values["IAFIT"] = _whole(values["IAFIT"], "IAFIT", -2**31, 2**31 - 1)
    values["titles"] = tuple(_bytes(t, "a title") for t in _titles(county.titles))
    values["surge"] = _finite(county.surge, "surge", "parameters")
    values["bounds"] = [_whole(b, f"bounds[{j}]: a group bound", -999, 9999)
                        for j, b in enumerate(_sequence(county.bounds, "bounds"))]
    values["hydrographs"] = [_finite(h, f"hydrographs[{j}]", "parameters")
                             for j, h in enumerate(_sequence(county.hydrographs, "hydrographs"))]
    factors = _factor_table(county.erosion_factors)
    if not {"elevation_ft", "factor"} <= set(factors.columns):
        raise ValueError(f"erosion_factors: a table of the columns elevation_ft and factor, found the columns "
                         f"{list(factors.columns)}")
    values["factor_elevations"] = _finite(factors["elevation_ft"].to_numpy(), "elevation_ft", "erosion_factors")
    values["factors"] = _finite(factors["factor"].to_numpy(), "factor", "erosion_factors")
    return values


def _profile_values(k, pr):
    """Profile ``k`` of a county as the extension takes it, every value checked:
    the range name, x, z, date, code, easting, northing, azimuth and the three
    texts of line 2. A run calls it as it comes to the profile; a run that
    fails, on every profile it had not come to, so that a value that cannot be
    taken is refused wherever it stands."""
    if not isinstance(pr, Profile):
        raise TypeError(f"profiles[{k}] is a {type(pr).__name__}, not a Profile")
    # What is not finite the model refuses, naming the profile's place and point.
    where = _where(pr.name)
    x, z = _numbers(pr.x, "x", where), _numbers(pr.z, "z", where)
    if len(pr.line2) != 3:
        raise ValueError(f"{where}: line2 holds the three texts of header line 2, found {len(pr.line2)}")
    header = (_bytes(pr.date, f"{where}: the date"), _whole(pr.code, f"{where}: the code", -9, 99),
              _real(pr.easting, f"{where}: the easting"), _real(pr.northing, f"{where}: the northing"),
              _real(pr.azimuth, f"{where}: the azimuth"), _bytes(pr.line2[0], f"{where}: a text"),
              _bytes(pr.line2[1], f"{where}: a text"), _bytes(pr.line2[2], f"{where}: a text"))
    return (_bytes(pr.name, "the range name"), x, z) + header


def _plain(v):
    """A single-precision value as the shortest decimal that reads back to it: 0.12, not 0.11999999731779099."""
    return float(repr(np.float32(v))) if isinstance(v, float) else v


def _county_of(values):
    profiles = []
    # The texts a survey repeats (its dates, the texts of line 2) held once, not once a profile:
    # about 30 MiB less for 100,000 profiles.
    texts, lines = {}, {}

    def text(b):
        t = texts.get(b)
        if t is None:
            t = texts[b] = _text(b)
        return t

    for name, x, z, date, code, easting, northing, azimuth, text3, text4, text5 in values["profiles"]:
        p = Profile.__new__(Profile)  # as read: a survey may hold a profile without points
        p.name, p.x, p.z, p.date, p.code = _text(name), x, z, text(date), code
        p.easting, p.northing, p.azimuth = _plain(easting), _plain(northing), _plain(azimuth)
        line2 = (text3, text4, text5)
        p.line2 = lines.get(line2) or lines.setdefault(line2, tuple(text(t) for t in line2))
        profiles.append(p)
    return County(profiles, titles=tuple(_text(t) for t in values["titles"]), surge=values["surge"],
                  bounds=values["bounds"], hydrographs=values["hydrographs"],
                  erosion_factors=pd.DataFrame({"elevation_ft": values["factor_elevations"],
                                                "factor": values["factors"]}),
                  **{name: _plain(values[name]) for name in SETTINGS + ("SPARE",)})


def _issue(lines, stacklevel):
    for line in lines:
        warnings.warn(line, DuneErosionWarning, stacklevel=stacklevel + 1)


def _errors(messages):
    return "\n".join(m for m in messages if ": warning: " not in m)


def read_county(dir: str | os.PathLike) -> County:
    """The county of a folder, read as a run reads it.

    Parameters
    ----------
    dir : str or path
        The folder of COUNTY.IN, COUNTY.100 and efact5.dat.

    Returns
    -------
    County
        With ``source``: the folder and the SHA-256 of each file as read.

    Raises
    ------
    DuneErosionError
        An error that would stop a run, with the program's message
        (``FILE:LINE: ...``). Its warnings are issued as DuneErosionWarning.
    """
    values, messages = _model.read_county(os.fsencode(dir))
    if values is None:
        raise DuneErosionError(_errors(messages))
    _issue([m for m in messages if ": warning: " in m], 2)
    county = _county_of(values)
    county.source = {"folder": os.path.abspath(os.fspath(dir)),
                     "inputs": {f: {"bytes": n, "sha256": h} for f, n, h in values["inputs"]}}
    return county


def _column(kind, values, texts):
    """A column of the extension as pandas takes it: a text column as a Categorical of its texts."""
    return pd.Categorical.from_codes(values, categories=texts) if kind == "text" else values


def _frame(columns, index):
    """A table of the extension as a DataFrame, the columns named in ``index`` as its index. A text
    column's codes are left in ``columns`` as pandas keeps them (the smallest integers that hold
    them), so that they are held once: the contours' range names of 100,000 profiles in 9 MiB,
    not 9 and 17."""
    data = {}
    for k, (name, kind, values, texts, units, meaning) in enumerate(columns):
        data[name] = _column(kind, values, texts)
        if kind == "text":
            columns[k] = (name, kind, data[name].codes, texts, units, meaning)
    keys = _index([data.pop(name) for name in index], index)
    return pd.DataFrame(data, index=keys, copy=False)


def _index(arrays, names):
    """The MultiIndex ``pd.MultiIndex.from_arrays`` makes of ``arrays``, each
    level made from what is known of the values instead of by hashing every
    row: a Categorical's categories and codes as they stand, and whole
    numbers from 0 up (a place, a contour's or a point's number) by a table
    of those present. A contours' table of 4.4 million rows is so indexed
    without pandas' hash tables (60 MiB more at their peak)."""
    if any(len(a) == 0 or (not isinstance(a, pd.Categorical) and a.min() < 0) for a in arrays):
        return pd.MultiIndex.from_arrays(arrays, names=names)
    levels, codes = zip(*(_level(a) for a in arrays))
    return pd.MultiIndex(levels=levels, codes=codes, names=names, verify_integrity=False)


def _level(values):
    """A level of an index and each row's code into it, as pandas makes them."""
    if isinstance(values, pd.Categorical):
        every = np.arange(len(values.categories), dtype=values.codes.dtype)
        return pd.CategoricalIndex(pd.Categorical.from_codes(every, dtype=values.dtype)), values.codes
    present = np.zeros(int(values.max()) + 1, dtype=bool)
    present[values] = True
    levels = np.flatnonzero(present)
    codes = (np.cumsum(present) - 1).astype(_code_dtype(len(levels)))[values]
    return pd.Index(levels.astype(np.int64)), codes


def _code_dtype(levels):
    """The smallest integers that hold a code of every one of ``levels`` levels, as pandas keeps them."""
    return next(t for t in (np.int8, np.int16, np.int32, np.int64) if levels < np.iinfo(t).max)


def _counting(rows, dtype):
    """0, 1, ..., n - 1 for each n of ``rows`` (none 0) in turn, as ``dtype``, in one array of that size."""
    steps = np.ones(int(rows.sum()), dtype=dtype)
    steps[0] = 0
    steps[np.cumsum(rows)[:-1]] = 1 - rows[:-1]  # back to 0 where a profile's points begin
    return np.cumsum(steps, dtype=dtype, out=steps)


def _points(x, z, offsets, profiles):
    """The points of one kind of profile, a row each, indexed by profile, range and point (1 up)."""
    keys = _by_profile(np.diff(offsets), profiles, "point", every_range=True)
    return pd.DataFrame({"x_ft": x, "z_ft": z}, index=keys, copy=False)


def _contour_frame(columns):
    """contours.csv's values indexed by profile, range and contour; of a run that left those three
    out, the index made of each profile's rows (``contour_offsets``)."""
    table = columns["contours"]
    if len(table[0][2]) or "contour_offsets" not in columns:  # the three columns held
        return _frame(table, ["profile", "range", "contour"])
    data = {name: _column(kind, values, texts) for name, kind, values, texts, _, _ in table
            if name not in ("profile", "range", "contour")}
    keys = _by_profile(np.diff(columns["contour_offsets"]), columns["profiles"], "contour", every_range=False)
    return pd.DataFrame(data, index=keys, copy=False)


def _by_profile(counts, profiles, last, every_range):
    """The index of a table of ``counts[k]`` rows for profile k, in order: ``profile``, ``range``
    and ``last``, the row's number in its profile from 1, as pandas makes it of those three
    columns, its codes made for each row without the columns themselves (three arrays of ten
    million points for 100,000 profiles). The range level holds the names of every profile
    (``every_range``), or of those with rows, as the columns would have them."""
    _, _, codes, texts = next(c[:4] for c in profiles if c[0] == "range")
    held = counts > 0
    rows = counts[held]
    ranges = pd.Categorical.from_codes(codes, categories=texts)[held]
    if not every_range:
        ranges = ranges.remove_unused_categories()
    names = ["profile", "range", last]
    if len(rows) == 0:
        return pd.MultiIndex.from_arrays([np.array([], dtype=np.int32), ranges, np.array([], dtype=np.int32)],
                                         names=names)
    number = pd.Index(np.flatnonzero(held).astype(np.int64) + 1)
    within = pd.Index(np.arange(1, rows.max() + 1, dtype=np.int64))
    level, range_codes = _level(ranges)
    return pd.MultiIndex(levels=[number, level, within],
                         codes=[np.repeat(np.arange(len(number), dtype=_code_dtype(len(number))), rows),
                                np.repeat(range_codes, rows), _counting(rows, _code_dtype(len(within)))],
                         names=names, verify_integrity=False)


class Results:
    """What a run made.

    Attributes
    ----------
    profiles : pandas.DataFrame
        A row per profile, indexed by ``profile`` (place in the survey, 1 up)
        and ``range`` (name); the columns of profiles.csv (doc/csv.md), each of
        one dtype: whole numbers int32, reals float32 as the model holds them
        (NaN where there is none), flags bool, texts categorical.
    contours : pandas.DataFrame
        A row per contour of every profile, indexed by ``profile``, ``range``
        and ``contour`` (1 at the crest); the columns of contours.csv.
    surveyed, initial, eroded : pandas.DataFrame
        The points of SURVEY.DAT, INITIAL.DAT and ERODED.DAT: ``x_ft``
        (distance from the monument, ft) and ``z_ft`` (elevation above the
        datum, ft), indexed by ``profile``, ``range`` and ``point``. Made
        when first asked for: the surveyed of the county's arrays as the run
        took them, the initial and eroded by the run again; ValueError where
        a point was changed in place in such an array since.
    flags : dict
        How many profiles carry each flag.
    total_volume : float
        Eroded volume of all profiles, cubic yards per foot.
    warnings : list of str
        The run's warnings, as issued.
    files : dict of bytes
        The eight files by name (empty for a run with ``files=False``); of a
        run that did not keep them, made when first asked for.
    """

    def __init__(self, outcome, record=None, options=None, later=False, threads=0):
        #: What the results were made from: program, version, placement,
        #: offset and settings, and the county (titles, profiles, the folder
        #: and SHA-256 of the files it was read from, when it was read).
        self.record = record or {}
        files = outcome["files"]
        # The files kept, or None where they are made when asked for (``later``), by a run again of the
        # county the run held, with its ``options``, as the points are.
        self._files = None if later else {name: files[name] for name in FILES if name in files}
        self._options = options
        self._threads = threads  # of the run, for the run again (0: the cores this process may run on)
        self._held = outcome["held"]
        self.warnings = list(outcome["warnings"])
        self.flags = dict(outcome["flags"])
        self.total_volume = outcome["total_volume"]
        self.profile_count = outcome["profiles"]
        self._columns = outcome["columns"]
        self._frames = {}

    @property
    def files(self) -> dict[str, bytes]:
        """The eight files' bytes by name; of a run that did not keep them, made when first asked for, by
        the same run of the same values again (the county as it was run), and kept."""
        if self._files is None:
            self._files = self._run_again(b"", self._not_kept)["files"]
        return self._files

    _not_kept = "its files cannot be made again: run(county, files=True) keeps the files as the run makes them"

    def _run_again(self, out, why, files=True):
        """The run again of the county it held, with its options: its files held (``out`` b""), written
        into the folder ``out``, or dropped (``files`` False); the initial and eroded points made as it
        goes where they were not; the warnings it did not give the first time issued. ``why``: what
        cannot be made where a point was changed in place since the run."""
        self._unchanged(why)
        points = self._columns is not None and self._counted_only("initial")
        outcome = _model.run_held(self._held, *self._options, points, files and not out, self._threads, out)
        if outcome["status"] != 0:
            raise OSError(_errors(outcome["messages"]))
        _issue([line for line in outcome["warnings"] if line not in self.warnings], 3)
        if points:
            for name in ("initial", "eroded"):
                self._columns[name] = outcome["columns"][name]
        return outcome

    def _unchanged(self, why):
        """Raises ValueError, naming the profile, where a point the run took was since changed in place."""
        changed = self._held.changed()
        if changed >= 0:
            raise ValueError(f"profiles:{changed + 1}: the profile's points were changed in place since the run, "
                             f"so {why}; run(county) again runs the county as it is now")

    def _counted_only(self, name):
        x, _, offsets = self._columns[name]
        return len(x) < offsets[-1]

    def _points_of(self, name):
        """The points ``name`` (x, z, offsets); of a run that counted them only, made now, and kept: the
        surveyed of the points the run took (the county's own arrays), the initial and eroded by the
        run again."""
        if self._counted_only(name):
            if name == "surveyed":
                self._unchanged("its surveyed points cannot be made")
                self._columns[name] = self._held.first_points(self._columns[name][2])
            else:
                self._run_again(b"", "its points cannot be made", files=False)
        return self._columns[name]

    def __getstate__(self):
        # The held county does not pickle: the files and the points do, made now where they were not.
        files = self.files
        if self._columns is not None:
            for name in ("surveyed", "initial", "eroded"):
                self._points_of(name)
        state = dict(self.__dict__, _files=files, _held=None)
        state["_frames"] = {}
        return state

    def __setstate__(self, state):
        if "files" in state:  # pickled before the files were made when asked for
            state["_files"] = state.pop("files")
        state.pop("_again", None)  # pickled before the points were made when asked for
        state.setdefault("_options", None)
        state.setdefault("_threads", 0)
        state.setdefault("_held", None)
        self.__dict__.update(state)

    def _made(self, name, make):
        if self._columns is None:
            return None
        if name not in self._frames:
            self._frames[name] = make(self._columns)
        return self._frames[name]

    @property
    def profiles(self) -> pd.DataFrame | None:
        """profiles.csv's values as a DataFrame, a row per profile (None for a run without tables)."""
        return self._made("profiles", lambda c: _frame(c["profiles"], ["profile", "range"]))

    @property
    def contours(self) -> pd.DataFrame | None:
        """contours.csv's values as a DataFrame, a row per contour of every profile (None without tables)."""
        return self._made("contours", _contour_frame)

    @property
    def surveyed(self) -> pd.DataFrame | None:
        """The surveyed points SURVEY.DAT holds (down to -20 ft), a row each."""
        return self._made("surveyed", lambda c: _points(*self._points_of("surveyed"), c["profiles"]))

    @property
    def initial(self) -> pd.DataFrame | None:
        """The points of the initial smoothed (levelled) profiles of INITIAL.DAT, a row each."""
        return self._made("initial", lambda c: _points(*self._points_of("initial"), c["profiles"]))

    @property
    def eroded(self) -> pd.DataFrame | None:
        """The points of the eroded profiles of ERODED.DAT (down to 20 ft deep), a row each."""
        return self._made("eroded", lambda c: _points(*self._points_of("eroded"), c["profiles"]))

    def to_xarray(self) -> "xarray.Dataset":
        """The results as an xarray Dataset with dimensions ``profile`` and
        ``contour``: every column of profiles.csv along ``profile`` (with the
        coordinate ``range``), every value of contours.csv along ``profile`` ×
        ``contour`` (coordinate ``elevation``, ft above the datum, the contours
        of all profiles aligned by elevation; NaN, or False, where a profile
        has no such contour). Units and descriptions are attributes after the
        CF conventions. Needs xarray."""
        import xarray as xr
        if self._columns is None:
            raise ValueError("a run with tables=False has no tables to make a Dataset of")
        return xr.Dataset(*_dataset_parts(self._columns, self.profile_count))

    def to_netcdf(self, path: str | os.PathLike, **kwargs: Any) -> Any:
        """Writes ``to_xarray()`` to a netCDF file at ``path`` (xarray's to_netcdf, netCDF4 by default)."""
        return self.to_xarray().to_netcdf(path, **kwargs)

    def write(self, dir: str | os.PathLike) -> None:
        """Writes the eight files into folder ``dir`` (made when missing): the
        same bytes the program writes for the same county and options, put in
        place as the program puts its own. Under the folder's lock
        (dune-erosion.lock), each is created anew as NAME.partial (never
        through a link planted there), synced, and all are renamed through
        the folder's journal, so that the earlier files are replaced all
        together or not at all. Raises OSError, the earlier files kept, when
        a run or another write holds the folder or a file cannot be written;
        issues a DuneErosionWarning when it first finished the replacement of
        a run that was stopped among its renames. A run that did not keep
        the files runs again into the folder, as ``run(county, out=dir)``."""
        if self._files == {}:
            raise ValueError("this run kept no files: run(county, files=True) keeps them to write")
        os.makedirs(dir, exist_ok=True)
        if self._files is None:
            self._run_again(os.fsencode(dir), self._not_kept)
            return
        finished = _model.write_files(os.fsencode(dir), self._files)
        if finished:
            warnings.warn(DuneErosionWarning(finished), stacklevel=2)

    def __repr__(self):
        flagged = ", ".join(f"{n} {k}" for k, n in self.flags.items() if n)
        return (f"Results({self.profile_count:.0f} profiles, sum of the profiles' volumes {self.total_volume:.2f} cy/ft"
                + (f", {flagged}" if flagged else "") + f", {len(self.warnings)} warnings)")

    def _repr_html_(self):
        rows = [("profiles", f"{self.profile_count:.0f}"),
                ("sum of the profiles' volumes", f"{self.total_volume:.2f} cubic yards per foot"),
                ("flags", ", ".join(f"{k} {n}" for k, n in self.flags.items() if n) or "none"),
                ("warnings", len(self.warnings))]
        rows += [(k, v) for k, v in self.record.items() if k in ("placement", "storm_tide_offset", "settings")]
        table = self.profiles
        head = "" if table is None else table.head(10)._repr_html_()
        return _html_table("Results", rows) + head

    def plot(self, range: str | int, ax: Any = None) -> "matplotlib.figure.Figure":
        """Draws a profile as the SVG plots do: the zone of change above, the
        whole profile below, the initial and eroded profiles, the sand taken
        away (orange) and laid down (sky blue), the dune cut through (all of
        it above the eroded profile, orange), the storm tide, the datum and
        the landward limit of erosion. Needs matplotlib.

        Parameters
        ----------
        range : str or int
            The range name, or the profile's place in the survey (1 up).
        ax : pair of matplotlib Axes, optional
            Where to draw the two panels; a new figure otherwise.

        Returns
        -------
        matplotlib.figure.Figure
        """
        import matplotlib.pyplot as plt
        if self._columns is None:
            raise ValueError("a run with tables=False has no profiles to plot")
        number = _profile_number(self.profiles, range)
        p = self.profiles.xs(number, level="profile").iloc[0]
        c = self.contours.xs(number, level="profile").reset_index()
        name = self.profiles.xs(number, level="profile").index[0]
        if ax is None:
            fig, ax = plt.subplots(2, 1, figsize=(7.5, 8.2), gridspec_kw={"height_ratios": [2, 1]})
        top, whole = ax
        moved = c[c["post_storm_ft"].isna() | (c["post_storm_ft"] != c["pre_storm_ft"])]
        xs = np.concatenate([c["pre_storm_ft"], c["post_storm_ft"].dropna()])
        zone = (np.nanmin(xs), np.nanmax(np.concatenate([moved["pre_storm_ft"], moved["post_storm_ft"].dropna()]))
                if len(moved) else np.nanmax(xs))
        for panel in (top, whole):
            z, pre, post = c["elevation_ft"], c["pre_storm_ft"], c["post_storm_ft"]
            panel.fill_betweenx(z, pre, post, where=post < pre, color="orange", alpha=0.6, lw=0, label="sand taken away")
            panel.fill_betweenx(z, pre, post, where=post > pre, color="skyblue", alpha=0.8, lw=0, label="sand laid down")
            if p["cut_through"] and not np.isnan(p["top_elevation_ft"]):
                # The dune cut through: all of it above the eroded profile's highest contour.
                points = self.initial.xs(number, level="profile")
                panel.fill_between(points["x_ft"], points["z_ft"], p["top_elevation_ft"],
                                   where=points["z_ft"] >= p["top_elevation_ft"], color="orange", alpha=0.6, lw=0,
                                   label="dune cut through")
            panel.plot(pre, z, color="black", lw=1.2, label="initial profile")
            panel.plot(post, z, color="tab:red", lw=1.2, label="eroded profile")
            panel.axhline(p["storm_tide_ft"], color="tab:blue", ls="--", lw=0.8)
            panel.axhline(0.0, color="grey", lw=0.6)
            if not np.isnan(p["erosion_limit_ft"]):
                panel.plot([p["erosion_limit_ft"]], [p["erosion_limit_elevation_ft"]], "o", color="purple")
                panel.axvline(p["erosion_limit_ft"], color="purple", ls=":", lw=0.8)
            panel.set_ylabel("elevation, ft above the datum")
            panel.grid(True, alpha=0.3)
        margin = 0.05 * (zone[1] - zone[0] or 1.0)
        top.set_xlim(zone[0] - margin, zone[1] + margin)
        whole.axvspan(zone[0] - margin, zone[1] + margin, color="grey", alpha=0.12)
        whole.set_xlabel("distance from the monument, ft (seaward +)")
        top.legend(loc="upper right", fontsize="small")
        flags = [k for k, kind, _, _ in _model.profile_columns() if kind == "flag" and k in p and p[k]]
        top.set_title(f"{name} (range {p['range_number']}): storm tide {p['storm_tide_ft']:.2f} ft, "
                      f"A {p['A']:.4f}, volume eroded {p['volume_cy_per_ft']:.2f} yd³/ft\n"
                      + (", ".join(flags).replace("_", " ") or "no flags"), fontsize="medium")
        top.figure.text(0.01, 0.005, f"dune-erosion {__version__}, {p['placement']} placement; feet, "
                        f"cubic yards per foot", fontsize="x-small")
        return top.figure


def _profile_number(profiles, range):
    """The place (1 up) of the profile named by its range name or its place."""
    numbers = profiles.index.get_level_values("profile")
    if isinstance(range, (int, np.integer)) and not isinstance(range, bool):
        if range not in set(numbers):
            raise ValueError(f"no profile {range}: the profiles are 1 to {len(profiles)}")
        return int(range)
    names = profiles.index.get_level_values("range").astype(str)
    found = numbers[names == str(range)]
    if len(found) == 0:
        raise ValueError(f"no profile of the range {range!r}")
    return int(found[0])


def _attrs(units, meaning):
    attrs = {"long_name": meaning}
    if units:
        attrs["units"] = units
    return attrs


def _dataset_parts(columns, n):
    """(data variables, coordinates, attributes) of a run's Dataset."""
    data, coords = {}, {"profile": ("profile", np.arange(1, int(n) + 1, dtype=np.int32),
                                    _attrs("", "place of the profile in the survey, 1 for the first"))}
    for name, kind, values, texts, units, meaning in columns["profiles"]:
        if name == "profile":
            continue
        if kind == "text":
            values = np.asarray(texts, dtype=object)[values] if len(values) else np.array([], dtype=object)
        (coords if name == "range" else data)[name] = ("profile", values, _attrs(units, meaning))
    contour = {c[0]: c for c in columns["contours"]}
    if len(contour["profile"][2]) or "contour_offsets" not in columns:
        number = contour["profile"][2] - 1
    else:  # the profiles' rows, in order
        counts = np.diff(columns["contour_offsets"])
        number = np.repeat(np.arange(len(counts), dtype=np.int32), counts)
    elevation = contour["elevation_ft"][2]
    levels = np.unique(elevation)[::-1]  # from the highest contour down
    at = np.searchsorted(-levels, -elevation)
    coords["elevation"] = ("contour", levels, {"units": "ft", "long_name": "elevation of the contour above the "
                                                                          "datum", "positive": "up"})
    for name in ("pre_storm_ft", "post_storm_ft", "retreat_landward_ft", "report_retreat_landward_ft", "cut_through"):
        _, kind, values, _, units, meaning = contour[name]
        grid = np.zeros((int(n), len(levels)), dtype=bool) if kind == "flag" else \
            np.full((int(n), len(levels)), np.nan, dtype=values.dtype)
        grid[number, at] = values
        data[name] = (("profile", "contour"), grid, _attrs(units, meaning))
    attrs = {"Conventions": "CF-1.8", "source": f"dune-erosion {__version__}"}
    return data, coords, attrs


def _setting_text(name, value):
    if name == "IAFIT":
        return str(_whole(value, "IAFIT", -2**31, 2**31 - 1))
    return repr(float(_number(value, name)))


def _options(placement, storm_tide_offset, settings):
    """The run's options as the extension takes them, every value checked."""
    if not settings.keys() <= _SETTING_SET:
        unknown = sorted(set(settings) - _SETTING_SET)
        raise TypeError(f"{unknown[0]!r} is not a setting; the settings are {', '.join(SETTINGS)}")
    pairs = [(name, _setting_text(name, settings[name])) for name in SETTINGS if name in settings] if settings else []
    return str(placement), repr(float(_number(storm_tide_offset, "storm_tide_offset"))), pairs


def _checked(outcome):
    if outcome["status"] == 2:
        raise ValueError(outcome["messages"][0])
    if outcome["status"] != 0:
        raise DuneErosionError(_errors(outcome["messages"]))
    return outcome


def _record(county, placement, storm_tide_offset, settings):
    """The run record of a run: what its results were made from."""
    return {"program": "dune-erosion", "version": __version__, "placement": str(placement),
            "storm_tide_offset": float(storm_tide_offset), "settings": dict(settings),
            "county": {"titles": list(county.titles), "profiles": len(county.profiles),
                       "parameters": dict(county.parameters), "source": getattr(county, "source", None)}}


def _run(county, options, tables, files, out, hold, threads):
    outcome = _model.run_county(_values(county), list(county.profiles), _profile_values, *options, tables,
                                files and out is None, "" if out is None else os.fspath(out), hold, threads)
    return _checked(outcome)


def run(county: County, placement: str = "legacy", storm_tide_offset: float = 0.0, tables: bool = True,
        files: bool | None = None, out: str | os.PathLike | None = None, threads: int | None = None,
        **settings: float) -> Results:
    """Runs a county in memory, as the program runs its files.

    Parameters
    ----------
    county : County
    placement : {"legacy", "conserving"}
        The equilibrium placement (``--placement``).
    storm_tide_offset : float
        Feet added to the water level of every storm step of every range
        (``--storm-tide-offset``).
    tables : bool
        False leaves the tables and the profiles' points out.
    files : bool, optional
        True keeps the eight files in memory (``Results.files``); False
        leaves them out (their records are dropped as made). By default
        they are made only when asked for: ``Results.files`` and
        ``Results.write(dir)`` run the county again, as it was run, and
        give the same bytes (the run keeps the county's arrays for that, not
        a copy: a profile whose points were since changed in place raises
        ValueError there).
    out : str or path, optional
        A folder (made when missing) the eight files are written into as
        the run goes, as ``dune-erosion --out`` writes them, none held in
        memory: under the folder's lock, as partial files renamed through
        its journal when the run completes; a run that fails keeps the
        earlier files and leaves its own as partial files.
    threads : int, optional
        The cores the run may take; by default those this process may run
        on (its affinity, which a container or ``taskset`` may narrow), as
        the command line's run takes them. From 4 on, the county's profiles
        are modelled in chunks on all of them, and the files, the tables and
        the warnings are those of the run on one thread, value for value;
        ``threads=1`` is the run on one thread.
    **settings : float
        A (ft^(1/3)), K (per hour), XMD, EFACT, IAFIT, HBW (ft), DT (hours)
        in place of the county's (``--set``), checked as the file's are.

    Returns
    -------
    Results

    Raises
    ------
    DuneErosionError
        An error that stops the run, with the program's message.
    KeyboardInterrupt
        Ctrl-C, at the next profile.

    Warnings are issued as DuneErosionWarning, one a message of the run, and
    for a setting that cannot take effect (A with IAFIT = 1, EFACT).
    """
    _warn_without_effect(county, settings)
    options = _options(placement, storm_tide_offset, settings)
    threads = 0 if threads is None else _workers(threads, "threads")
    # By default the files are made when asked for, by a run of the same values again, and with the
    # tables the surveyed points, of the county as the run held it (its points the county's own arrays,
    # not a copy).
    later = files is None and out is None
    outcome = _run(county, options, tables, bool(files), out, later or tables, threads)
    _issue(outcome["warnings"], 2)
    record = _record(county, placement, storm_tide_offset, settings)
    if out is not None:
        record["out"] = os.path.abspath(os.fspath(out))
    return Results(outcome, record, options, later, threads)


def _without_effect(county, settings):
    """Why each setting of ``settings`` that cannot change a volume cannot, by its name: A where
    IAFIT = 1 fits A to each profile; EFACT, which only chooses a note of the report's heading."""
    why = {}
    if "A" in settings and settings.get("IAFIT", county.parameters.get("IAFIT")) == 1:
        why["A"] = (f"A={settings['A']!r} has no effect: with IAFIT = 1 A is fitted to each profile "
                    f"(IAFIT=0 takes the A given)")
    if "EFACT" in settings:
        why["EFACT"] = (f"EFACT={settings['EFACT']!r} changes no volume: it only chooses a note of the report's "
                        f"heading; the erosion is scaled by the county's erosion_factors (efact5.dat)")
    return why


def _warn_without_effect(county, settings, where=""):
    """A setting that cannot take effect warned of (_without_effect)."""
    for why in _without_effect(county, settings).values():
        warnings.warn(where + why, DuneErosionWarning, stacklevel=3)


class Check:
    """What ``check`` found: ``errors`` and ``warnings``, each a list of the
    program's messages (``FILE:LINE: ...``), in the order the command line's
    ``--check`` gives them; ``ok`` when no error would stop a run."""

    def __init__(self, messages):
        self.messages = list(messages)
        self.errors = [m for m in self.messages if ": warning: " not in m]
        self.warnings = [m for m in self.messages if ": warning: " in m]
        self.ok = not self.errors

    def __bool__(self):
        return self.ok

    def __repr__(self):
        return f"Check({len(self.errors)} errors, {len(self.warnings)} warnings)"


def check(county: County, placement: str = "legacy", storm_tide_offset: float = 0.0,
          **settings: float) -> Check:
    """Checks ``county`` as ``dune-erosion --check`` checks a folder: reads and
    runs it as a run would, keeps nothing, and returns a Check of every error
    and warning a run would give, with the check's own advice (the
    slow-response warning where K and DT move a contour less than a tenth of
    the way per step under the legacy placement). Raises nothing for what the
    model finds; values the package cannot take raise as for ``run``."""
    _warn_without_effect(county, settings)
    outcome = _model.check_county(_values(county), list(county.profiles), _profile_values,
                                  *_options(placement, storm_tide_offset, settings))
    if outcome["status"] == 2:
        raise ValueError(outcome["messages"][0])
    return Check(outcome["messages"])


def _prepare(county):
    """The county made into the model's values once, for many runs."""
    return _model.prepare_county(_values(county), list(county.profiles), _profile_values)


def _describe(scenario):
    return ", ".join(f"{k}={v!r}" for k, v in scenario.items()) or "the county as it is"


def _run_scenarios(prepared, items, threads=1, progress=None):
    """Runs the scenarios ``items`` (pairs of index and scenario) of a prepared
    county on ``threads`` threads of the extension, their tables joined there,
    without the GIL but to check and make each batch's options (options_of):
    the unit of work of an ensemble, wherever it runs.
    Gives a part of the ensemble: the indices of the scenarios that ran, in
    order, their joined table's columns and the rows of each, and by index
    the errors (the exception, its message naming the scenario) and the
    warnings."""
    part = {"ran": [], "rows": [], "columns": None, "errors": {}, "warnings": {}}

    def options_of(k):
        """The options of the k-th scenario, or the error that refuses them: called by the
        extension's threads, a batch of scenarios at a time, as they come to them."""
        scenario = items[k][1]
        try:
            settings = {k: v for k, v in scenario.items() if k in _SETTING_SET} if scenario.keys() & _SETTING_SET else {}
            return _options(scenario.get("placement", "legacy"), scenario.get("storm_tide_offset", 0.0), settings)
        except (ValueError, TypeError) as e:
            return e

    done = _model.run_ensemble(prepared, len(items), options_of, threads, progress)
    part["columns"] = done["columns"]
    indices = [i for i, _ in items]
    part["warnings"] = dict(zip(indices, done["warnings"]))
    if not any(done["status"]):
        part["ran"], part["rows"] = indices, done["rows"]
        return part
    for (i, scenario), rows, status, messages in zip(items, done["rows"], done["status"], done["messages"]):
        if status == 0:
            part["ran"].append(i)
            part["rows"].append(rows)
        elif status == 3:  # refused by options_of, its error given back
            part["errors"][i] = type(messages)(f"scenario {i} ({_describe(scenario)}): {messages}")
        else:
            error = ValueError if status == 2 else DuneErosionError
            part["errors"][i] = error(f"scenario {i} ({_describe(scenario)}): {_errors(messages)}")
    return part


_worker_county = None


def _start_worker(county):
    """A process of an ensemble's pool: the county prepared once, for all its tasks."""
    global _worker_county
    _worker_county = _prepare(county)


def _run_in_worker(items):
    return _run_scenarios(_worker_county, items)


def _run_on_dask(county, items):
    return _run_scenarios(_prepare(county), items)


def _joined(parts):
    """One column of several scenarios' tables: the arrays end to end; the codes
    of a text column into the distinct texts of all."""
    kind = parts[0][1]
    if len(parts) == 1:  # the table of an ensemble on threads, joined already
        _, _, values, texts = parts[0]
        return values if kind != "text" else pd.Categorical.from_codes(values, categories=texts)
    if kind != "text":
        return np.concatenate([values for _, _, values, _ in parts])
    texts = list(dict.fromkeys(t for _, _, _, ts in parts for t in ts))
    at = {t: k for k, t in enumerate(texts)}
    codes = [np.array([at[t] for t in ts], dtype=np.int32)[values] if len(values) else values
             for _, _, values, ts in parts]
    return pd.Categorical.from_codes(np.concatenate(codes), categories=texts)


def _tidy(scenarios, parts):
    """The parts of an ensemble as one DataFrame, indexed by scenario, profile
    and range; the scenario's keys first, as columns named ``scenario_KEY``
    (apart from the profile's own, such as ``A`` and ``placement``)."""
    present = set().union(*scenarios)
    keys = [k for k in SCENARIO_KEYS if k in present]
    parts = [p for p in parts if p["ran"]]
    if not parts:
        return _empty_table(keys)
    ran = [i for p in parts for i in p["ran"]]
    rows = np.array([r for p in parts for r in p["rows"]])
    data = {f"scenario_{k}": np.repeat(np.array([scenarios[i].get(k, np.nan) for i in ran]), rows) for k in keys}
    for c, (name, *_rest) in enumerate(parts[0]["columns"]):
        data[name] = _joined([p["columns"][c][:4] for p in parts])
    index = _index([np.repeat(np.array(ran), rows), data.pop("profile"), data.pop("range")],
                   ["scenario", "profile", "range"])
    table = pd.DataFrame(data, index=index, copy=False)
    return table.sort_index(level="scenario", sort_remaining=False, kind="stable") if len(parts) > 1 else table


def _empty_table(keys):
    """An ensemble's table of no row (no scenario, or none that ran), with the index, columns and
    dtypes of one that has rows, so that what is done with the one can be done with the other."""
    data = {f"scenario_{k}": np.array([], dtype=object if k == "placement" else np.float64) for k in keys}
    dtypes = {"integer": np.int32, "real": np.float32, "flag": np.bool_}
    for name, kind, _, _ in _model.profile_columns():
        data[name] = pd.Categorical([]) if kind == "text" else np.array([], dtype=dtypes[kind])
    index = pd.MultiIndex.from_arrays([np.array([], dtype=np.int64), data.pop("profile").astype(np.int64),
                                       data.pop("range")], names=["scenario", "profile", "range"])
    return pd.DataFrame(data, index=index)


def _batches(items, workers, batch):
    """The scenarios in tasks of ``batch`` each (default: four tasks a worker), so that a task is worth sending."""
    size = batch or max(1, math.ceil(len(items) / (4 * max(1, workers))))
    return [items[k:k + size] for k in range(0, len(items), size)]


def _progress_bar(progress, total):
    """The callback ``progress(done, total)`` is given, or with True a tqdm bar when tqdm is installed."""
    if progress is not True:
        return progress, None
    try:
        from tqdm.auto import tqdm
    except ImportError:
        return None, None
    bar = tqdm(total=total, unit="scenario")
    return (lambda done, _: bar.update(done - bar.n)), bar


def _workers(value, what):
    if value is None:
        return os.cpu_count() or 1
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)) or value < 1:
        raise ValueError(f"{what} must be a whole number of at least 1, found {value!r}")
    return int(value)


@contextlib.contextmanager
def _collection_held_off():
    """Python's collector of reference cycles held off while an ensemble runs, and set back as
    it was after. An ensemble makes no cycles, but its tens of thousands of small objects set off
    collections of the whole process, each holding the GIL the extension's threads take for
    their scenarios' options: 15 to 20 ms for a full one, in which they wait."""
    collecting = gc.isenabled()
    gc.disable()
    try:
        yield
    finally:
        if collecting:
            gc.enable()


def ensemble(county: County, scenarios: Iterable[Mapping[str, Any]], client: Any = None,
             threads: int | None = None, processes: int | None = None, errors: str = "raise",
             progress: Callable[[int, int], Any] | bool | None = None, batch: int | None = None) -> pd.DataFrame:
    """Runs every scenario on ``county`` and returns one tidy DataFrame.

    Parameters
    ----------
    county : County
    scenarios : iterable of dict
        Each of ``placement``, ``storm_tide_offset`` (ft) and settings (A, K,
        XMD, EFACT, IAFIT, HBW, DT), as ``run`` takes them.
    client : dask.distributed.Client or str, optional
        A Dask client, or the address of a scheduler (``"tcp://host:8786"``):
        the scenarios run on its cluster, in tasks of ``batch`` scenarios
        (default: four tasks a worker); the workers need this package.
    threads : int, optional
        Without a client or processes: threads of this process (default: the
        number of cores). The county is made into the model's values once and
        shared by every scenario; the threads take the scenarios in batches,
        holding the GIL only to have a batch's options made.
    processes : int, optional
        Runs the scenarios on a pool of this many processes instead, the
        county sent to each once.
    errors : {"raise", "collect"}
        "raise": the first scenario that fails raises its error, its message
        naming the scenario's index and settings. "collect": the scenarios
        that fail are left out of the table, each warned of as a
        DuneErosionWarning, and ``table.attrs["errors"]`` maps their index to
        the message.
    progress : callable or True, optional
        Called as ``progress(done, total)`` as batches of scenarios complete
        (on threads at most 32 scenarios each; with processes or Dask, a
        task); True shows a tqdm bar when tqdm is installed.
    batch : int, optional
        Scenarios a task, for processes and Dask.

    Returns
    -------
    pandas.DataFrame
        A row per scenario and profile, indexed by ``scenario`` (0 up),
        ``profile`` and ``range``: a column ``scenario_KEY`` per scenario key,
        then the columns of profiles.csv.
    """
    with _collection_held_off():
        scenarios = [dict(s) for s in scenarios]
        if errors not in ("raise", "collect"):
            raise ValueError(f"errors is 'raise' or 'collect', found {errors!r}")
        for i, s in enumerate(scenarios):
            if not s.keys() <= _SCENARIO_KEY_SET:
                unknown = sorted(set(s) - _SCENARIO_KEY_SET)
                raise TypeError(f"scenario {i}: {unknown[0]!r} is not a scenario key; they are {', '.join(SCENARIO_KEYS)}")
        idle = {}  # by setting, the scenarios where it cannot take effect; each warned of once
        for i, s in enumerate(scenarios):
            if "A" in s or "EFACT" in s:  # the settings _without_effect looks at
                for name in _without_effect(county, s):
                    idle.setdefault(name, []).append(i)
        for name, found in idle.items():
            why = _without_effect(county, scenarios[found[0]])[name]
            warnings.warn(f"scenario {found[0]} ({len(found)} in all): {why}", DuneErosionWarning, stacklevel=2)
        items = list(enumerate(scenarios))
        report, bar = _progress_bar(progress, len(items))
        parts = []
        finished = 0

        def take(part, count):
            nonlocal finished
            if errors == "raise" and part["errors"]:
                raise part["errors"][min(part["errors"])]
            parts.append(part)
            finished += count
            if report and client is None and processes is None:
                return  # the extension reported as the threads went
            if report:
                report(finished, len(items))

        own_client = None
        try:
            if isinstance(client, str):
                from distributed import Client
                client = own_client = Client(client)
            if client is not None:
                from distributed import as_completed
                shared = client.scatter(county, broadcast=True)
                workers = len(client.scheduler_info()["workers"])
                batches = _batches(items, workers, batch)
                futures = {client.submit(_run_on_dask, shared, b, pure=False): len(b) for b in batches}
                try:
                    for future in as_completed(futures):
                        take(future.result(), futures[future])
                except BaseException:
                    # Ctrl-C, a failed scenario or callback: the cluster is left with none of these tasks,
                    # which would otherwise run on ahead of the next ensemble's.
                    client.cancel(list(futures))
                    raise
            elif processes is not None:
                n = _workers(processes, "processes")
                pool = concurrent.futures.ProcessPoolExecutor(n, initializer=_start_worker, initargs=(county,))
                try:
                    futures = {pool.submit(_run_in_worker, b): len(b) for b in _batches(items, n, batch)}
                    for future in concurrent.futures.as_completed(futures):
                        take(future.result(), futures[future])
                except BaseException:
                    # Returns at once, no further task started: the tasks running end on their own.
                    pool.shutdown(wait=False, cancel_futures=True)
                    raise
                pool.shutdown()
            else:
                n = _workers(threads, "threads")
                take(_run_scenarios(_prepare(county), items, n, report), len(items))
        finally:
            if bar is not None:
                bar.close()
            if own_client is not None:
                own_client.close()
        seen = set()
        failed = {}
        warned = {i: lines for part in parts for i, lines in part["warnings"].items() if lines}
        errors_of = {i: error for part in parts for i, error in part["errors"].items()}
        warn = warnings.warn  # inline, not through _issue: an ensemble may give tens of thousands of lines
        for i in sorted(warned.keys() | errors_of.keys()) if errors_of or len(parts) > 1 else warned:
            for line in warned.get(i, ()):
                if line not in seen:
                    seen.add(line)
                    warn(line, DuneErosionWarning, stacklevel=2)
            if i in errors_of:
                failed[i] = str(errors_of[i])
                _issue([failed[i]], 2)
        table = _tidy(scenarios, parts)
        if errors == "collect":
            table.attrs["errors"] = failed
        return table


def ensemble_dataset(table: pd.DataFrame) -> "xarray.Dataset":
    """An ensemble's table (of ``ensemble`` or ``sweep``) as an xarray Dataset.

    Parameters
    ----------
    table : pandas.DataFrame
        Indexed by scenario, profile and range, every scenario with the same
        profiles (as an ensemble of one county gives them).

    Returns
    -------
    xarray.Dataset
        Dimensions ``scenario`` × ``profile``: every column of profiles.csv
        along both, the coordinates ``range`` (along profile) and each
        ``scenario_KEY`` (along scenario), units and descriptions as
        attributes (CF-1.8). Needs xarray.
    """
    import xarray as xr
    scenario = table.index.get_level_values("scenario")
    profile = table.index.get_level_values("profile")
    scenarios, profiles = np.unique(scenario), np.unique(profile)
    if len(table) != len(scenarios) * len(profiles):
        raise ValueError(f"an ensemble's table of {len(scenarios)} scenarios of the same {len(profiles)} profiles "
                         f"has {len(scenarios) * len(profiles)} rows, this one {len(table)}")
    table = table.sort_index(level=["scenario", "profile"])
    shape = (len(scenarios), len(profiles))
    first = table.xs(scenarios[0], level="scenario")
    coords = {"scenario": ("scenario", scenarios, {"long_name": "number of the scenario, 0 for the first"}),
              "profile": ("profile", profiles.astype(np.int32),
                          _attrs("", "place of the profile in the survey, 1 for the first")),
              "range": ("profile", np.asarray(first.index.get_level_values("range").astype(str), dtype=object),
                        _attrs("", "range name, trailing blanks removed"))}
    described = {name: (units, meaning) for name, _, units, meaning in _model.profile_columns()}
    data = {}
    for name in table.columns:
        values = table[name]
        if name.startswith("scenario_"):
            coords[name] = ("scenario", values.to_numpy().reshape(shape)[:, 0],
                            {"long_name": f"the scenario's {name[len('scenario_'):]}"})
            continue
        array = values.astype(str).to_numpy(dtype=object) if values.dtype == "category" else values.to_numpy()
        data[name] = (("scenario", "profile"), array.reshape(shape), _attrs(*described.get(name, ("", name))))
    return xr.Dataset(data, coords, {"Conventions": "CF-1.8", "source": f"dune-erosion {__version__}"})


def _axis(values):
    """A sweep axis: a list, tuple, range, numpy array or pandas Series of values, or a single value."""
    if isinstance(values, (str, bytes)) or np.ndim(values) == 0:
        return [values]
    return list(values.tolist() if hasattr(values, "tolist") else values)


def sweep(county: County, client: Any = None, threads: int | None = None, **axes: Any) -> pd.DataFrame:
    """Every combination of the values given for each scenario key, e.g.
    ``sweep(county, storm_tide_offset=[0, 1, 2], K=np.linspace(0.05, 0.2, 4))``,
    as one tidy DataFrame (see ensemble, whose keywords it also takes:
    processes, errors, progress, batch). An axis is a list, tuple, range,
    numpy array or pandas Series; a single value is an axis of one."""
    options = {k: axes.pop(k) for k in ("processes", "errors", "progress", "batch") if k in axes}
    unknown = sorted(set(axes) - set(SCENARIO_KEYS))
    if unknown:
        raise TypeError(f"{unknown[0]!r} is not a scenario key; they are {', '.join(SCENARIO_KEYS)}")
    keys = [k for k in SCENARIO_KEYS if k in axes]
    values = [_axis(axes[k]) for k in keys]
    scenarios = [dict(zip(keys, combo)) for combo in itertools.product(*values)]
    table = ensemble(county, scenarios, client=client, threads=threads, **options)
    if "storm_tide_offset" in keys and len(set(values[keys.index("storm_tide_offset")])) > 1:
        falling = falls_as_tide_rises(table)
        table.attrs["falls_as_tide_rises"] = falling
        if len(falling):
            names = list(dict.fromkeys(falling.sort_values("profile", kind="stable")["range"]))
            shown = ", ".join(names[:10]) + (f" and {len(names) - 10} more" if len(names) > 10 else "")
            warnings.warn(f"sweep: warning: {len(names)} of the profiles erode less at a higher storm "
                          f"tide: {shown} (table.attrs['falls_as_tide_rises']): under the legacy "
                          "placement the response to the level is erratic, and a survey that the "
                          "erosion reaches the end of bounds the volume (doc/validation.md)",
                          DuneErosionWarning, stacklevel=2)
    return table


def falls_as_tide_rises(table):
    """The falls in a sweep's table where a profile erodes less than at the next
    lower storm-tide offset of the same scenario otherwise: one row per fall,
    with the profile, its range, the other scenario keys, the two offsets and
    the two volumes (cubic yards per foot)."""
    import pandas as pd
    offset = "scenario_storm_tide_offset"
    others = [c for c in table.columns if c.startswith("scenario_") and c != offset]
    columns = ["profile", "range"] + others + ["from_offset", "to_offset", "from_volume", "to_volume"]
    flat = table.reset_index()
    falls = []
    for _, rows in flat.groupby(others + ["profile"], sort=False, dropna=False):
        rows = rows.sort_values(offset, kind="stable")
        at, volume = rows[offset].to_numpy(), rows["volume_cy_per_ft"].to_numpy()
        first = rows.iloc[0]
        for k in range(1, len(rows)):
            if volume[k] < volume[k - 1]:
                falls.append([first["profile"], first["range"]] + [first[c] for c in others]
                             + [at[k - 1], at[k], volume[k - 1], volume[k]])
    return pd.DataFrame(falls, columns=columns)


__all__ = ["County", "Profile", "Results", "Check", "check", "DuneErosionError", "DuneErosionWarning", "read_county", "run",
           "sweep", "falls_as_tide_rises", "ensemble", "ensemble_dataset", "SETTINGS", "FILES"]

#!/usr/bin/python3
"""The example county's map.geojson: RFC 7946's rules, then read by geopandas.

Runs the program on a scratch copy of examples/county with --map --crs
EPSG:26758 --csv --plot, and checks that map.geojson

  - follows RFC 7946: a FeatureCollection, no "crs" member anywhere, every
    position longitude first and within its bounds, lines of two positions
    or more, polygon rings closed with the exterior counterclockwise and
    holes clockwise;
  - opens in geopandas as it is, in WGS 84, with the features the county
    should give and the properties doc/map.md documents, each monument's
    results equal to its row of profiles.csv;
  - is the same map when the monuments are read from the header lines.

    tests/map/check_map.py --binary build/Release/dune-erosion
"""
import argparse
import csv
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(ROOT, "examples", "county")
CRS = "EPSG:26758"  # NAD27 / Florida East, US survey feet (doc/map.md)
# Where the example county lies, to tell longitude from latitude.
LON, LAT = (-80.5, -80.2), (27.3, 27.7)
GEOMETRIES = {"Point", "MultiPoint", "LineString", "MultiLineString", "Polygon",
              "MultiPolygon", "GeometryCollection"}

problems = []


def problem(text):
    problems.append(text)


def no_crs_member(value, where):
    if isinstance(value, dict):
        if "crs" in value:
            problem(f"{where}: a 'crs' member (RFC 7946 section 4 leaves it out)")
        for k, v in value.items():
            if k != "properties":  # a property may be called anything
                no_crs_member(v, f"{where}.{k}")
    elif isinstance(value, list):
        for i, v in enumerate(value):
            no_crs_member(v, f"{where}[{i}]")


def check_position(p, where):
    if not (isinstance(p, list) and len(p) in (2, 3) and
            all(isinstance(v, (int, float)) and math.isfinite(v) for v in p)):
        problem(f"{where}: a position is two or three numbers, found {p!r}")
        return
    lon, lat = p[0], p[1]
    if not (-180 <= lon <= 180 and -90 <= lat <= 90):
        problem(f"{where}: {p} is not longitude, latitude")
    elif not (LON[0] <= lon <= LON[1] and LAT[0] <= lat <= LAT[1]):
        problem(f"{where}: {p} is not in the county (longitude first?)")


def signed_area(ring):
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:])) / 2.0


def check_polygon(rings, where):
    for k, ring in enumerate(rings):
        for p in ring:
            check_position(p, where)
        if len(ring) < 4 or ring[0] != ring[-1]:
            problem(f"{where}: ring {k} is not closed with four positions or more")
            continue
        area = signed_area(ring)
        if k == 0 and area <= 0:
            problem(f"{where}: the exterior ring runs clockwise (RFC 7946 3.1.6)")
        if k > 0 and area >= 0:
            problem(f"{where}: hole {k} runs counterclockwise (RFC 7946 3.1.6)")


def check_geometry(g, where):
    if g is None:
        return
    kind = g.get("type")
    if kind not in GEOMETRIES:
        problem(f"{where}: geometry type {kind!r}")
        return
    if kind == "GeometryCollection":
        for i, part in enumerate(g.get("geometries", [])):
            check_geometry(part, f"{where}.geometries[{i}]")
        return
    c = g.get("coordinates")
    if kind == "Point":
        check_position(c, where)
    elif kind == "MultiPoint":
        for p in c:
            check_position(p, where)
    elif kind in ("LineString", "MultiLineString"):
        for line in ([c] if kind == "LineString" else c):
            if len(line) < 2:
                problem(f"{where}: a line of {len(line)} position")
            for p in line:
                check_position(p, where)
    elif kind == "Polygon":
        check_polygon(c, where)
    else:
        for polygon in c:
            check_polygon(polygon, where)


def check_rfc7946(path):
    with open(path, encoding="utf-8") as f:  # RFC 7946 section 11: UTF-8
        doc = json.load(f)
    if doc.get("type") != "FeatureCollection" or not isinstance(doc.get("features"), list):
        problem("not a FeatureCollection with a features array")
        return doc
    no_crs_member(doc, "map")
    for i, feature in enumerate(doc["features"]):
        where = f"feature {i}"
        if feature.get("type") != "Feature" or "geometry" not in feature:
            problem(f"{where}: not a Feature with a geometry")
            continue
        if not isinstance(feature.get("properties"), (dict, type(None))):
            problem(f"{where}: properties are an object or null")
        check_geometry(feature["geometry"], where)
    return doc


def run(county, *options):
    r = subprocess.run([args.binary, "--map", "--crs", CRS, *options, county],
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"the run failed: {r.stderr}")


def check_geopandas(path, county):
    try:
        import geopandas
    except ImportError:
        sys.exit("geopandas is missing (Debian: apt-get install python3-geopandas)")
    frame = geopandas.read_file(path)
    if frame.crs is None or frame.crs.to_epsg() != 4326:
        problem(f"geopandas reads the system {frame.crs}, not WGS 84")
    kinds = frame["kind"].value_counts().to_dict()
    expected = {"monument": 10, "profile_line": 10, "erosion_limit": 10, "erosion_limit_line": 1,
                "erosion_zone": 1}
    for kind, n in expected.items():
        if kinds.get(kind) != n:
            problem(f"{kinds.get(kind)} features of kind {kind}, expected {n}")

    # Every profile has its erosion limit within its survey: the line runs the whole county.
    limit = frame[frame["kind"] == "erosion_limit_line"].iloc[0]
    if (limit["from_range"], limit["to_range"], len(limit.geometry.coords)) != ("R-1", "R-101", 10):
        problem(f"erosion-limit line {limit['from_range']} to {limit['to_range']}, "
                f"{len(limit.geometry.coords)} points; expected R-1 to R-101, 10")
    zone = frame[frame["kind"] == "erosion_zone"].iloc[0]
    if not (zone.geometry.is_valid and zone.geometry.area > 0 and
            (zone["from_range"], zone["to_range"]) == ("R-1", "R-101")):
        problem(f"erosion zone {zone['from_range']} to {zone['to_range']}: "
                f"valid {zone.geometry.is_valid}, area {zone.geometry.area}")
    # R-9's washover flat has no +8 ft contour: the +8 ft lines break there.
    plus8 = frame[(frame["kind"] == "contour_line") & (frame["elevation_ft"] == 8)]
    spans = sorted(zip(plus8["storm"], plus8["from_range"], plus8["to_range"]))
    if spans != [("post", "R-1", "R-4"), ("post", "R-17", "R-101"),
                 ("pre", "R-1", "R-4"), ("pre", "R-17", "R-101")]:
        problem(f"+8 ft lines {spans}")

    monuments = frame[frame["kind"] == "monument"].set_index("range")
    if not monuments.loc["R-9", "overtopped"] or monuments.loc["R-4", "overtopped"]:
        problem("R-9 is overtopped and R-4 is not")
    with open(os.path.join(county, "profiles.csv"), newline="") as f:
        rows = {row["range"]: row for row in csv.DictReader(f)}
    with open(path, encoding="utf-8") as f:
        raw = {feat["properties"]["range"]: feat["properties"]
               for feat in json.load(f)["features"] if feat["properties"]["kind"] == "monument"}
    for name, props in raw.items():
        for key, value in props.items():
            if key not in rows[name]:
                continue
            shown = "" if value is None else str(int(value)) if isinstance(value, bool) else str(value)
            if key != "range" and shown != rows[name][key]:
                problem(f"{name}: {key} is {shown} on the map, {rows[name][key]} in profiles.csv")
        if props.get("plot") != f"plots/{int(props['profile']):03d}-{name}.svg":
            problem(f"{name}: plot {props.get('plot')}")
        elif not os.path.exists(os.path.join(county, props["plot"])):
            problem(f"{name}: {props['plot']} is not written")

    with open(os.path.join(ROOT, "doc", "map.md"), encoding="utf-8") as f:
        documented = f.read()
    for column in frame.columns:
        if column != "geometry" and f"`{column}`" not in documented:
            problem(f"property {column} is not in doc/map.md")


parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--binary", required=True)
args = parser.parse_args()

with tempfile.TemporaryDirectory() as work:
    county = os.path.join(work, "county")
    shutil.copytree(EXAMPLE, county)
    run(county, "--csv", "--plot")
    path = os.path.join(county, "map.geojson")
    check_rfc7946(path)
    check_geopandas(path, county)
    with open(path, encoding="utf-8") as f:
        from_table = f.read()
    os.remove(os.path.join(county, "monuments.csv"))
    run(county, "--monuments-from-header", "--plot")
    with open(path, encoding="utf-8") as f:
        if f.read() != from_table:
            problem("the header lines' monuments give another map than monuments.csv")

for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)

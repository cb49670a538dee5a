#!/usr/bin/env python3
"""Checks what headless Chromium made of a county run with --plot.

usage: check_page.py RUN_DIR SHOTS_DIR

RUN_DIR holds the run (its VOLUME.OUT, profiles.csv and plots/); SHOTS_DIR
holds what the browser wrote: index.dom (the page after its script ran),
sorted.dom (the page opened as index.html#sort=volume-desc), filtered.dom
(opened as index.html#flag=overtopped), index.png and profile.png
(screenshots of the page and of the first profile's plot), tall.png (the
page down to its plan view), index.pdf (the page printed), index.txt (its
text, pages apart by form feeds) and page-N.png (an image of each printed
page). The plan
view's checks are in plan_view.py.

Prints one line per check and a closing "N passed, N failed" line; the exit
status is 1 when any check failed.
"""
import html.parser
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

import plan_view

SVG = "{http://www.w3.org/2000/svg}"


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print("ok     " + what)
        else:
            self.failed += 1
            print("FAILED " + what + (": " + detail if detail else ""))
        return ok


class ProfileTable(html.parser.HTMLParser):
    """The rows of table#profiles' body: each row's cells (text, data-v) and links."""

    def __init__(self):
        super().__init__()
        self.in_table = self.in_body = False
        self.rows = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "table" and a.get("id") == "profiles":
            self.in_table = True
        elif self.in_table and tag == "tbody":
            self.in_body = True
        elif self.in_body and tag == "tr":
            self.rows.append({"cells": [], "links": [], "flags": a.get("data-flags", ""),
                              "hidden": "hidden" in a, "badges": []})
        elif self.in_body and tag == "span" and self.rows and "badge" in a.get("class", ""):
            self.rows[-1]["badges"].append(a.get("class", "").split()[-1])
        elif self.in_body and tag == "td" and self.rows:
            self.cell = [a.get("data-v"), ""]
            self.rows[-1]["cells"].append(self.cell)
        elif self.in_body and tag == "a" and self.rows:
            self.rows[-1]["links"].append(a.get("href", ""))

    def handle_endtag(self, tag):
        if tag == "tbody":
            self.in_body = False
        elif tag == "table":
            self.in_table = False
        elif tag == "td":
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell[1] += data


def table_rows(path):
    p = ProfileTable()
    with open(path, encoding="utf-8") as f:
        p.feed(f.read())
    return p.rows


def png_pixels(path):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("unsupported PNG: depth %d colour type %d" % (depth, colour))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            left = line[x - bpp] if x >= bpp else 0
            up = prev[x]
            corner = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + pred) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def csv_rows(path):
    import csv
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


FLAG_COLUMNS = [("overtopped", "overtopped"), ("cut_through", "cut-through"),
                ("erosion_at_survey_end", "survey-end"), ("shallow_survey", "shallow-survey"),
                ("no_storm", "no-storm"), ("volume_invalid", "invalid")]


def ink(path, colour=None, tolerance=40):
    """Fraction of pixels that are not white, and the number near `colour`."""
    width, height, rows = png_pixels(path)
    dark = near = 0
    for row in rows:
        for r, g, b in row:
            if r < 235 or g < 235 or b < 235:
                dark += 1
            if colour and all(abs(c - k) <= tolerance for c, k in zip((r, g, b), colour)):
                near += 1
    return dark / float(width * height), near


# The headings of the page's sections, as the printed text shows them.
HEADINGS = ["Parameters", "Totals", "Flags: profiles carrying each", "Made from",
            "Along the shore", "Profiles", "Plan view"]


def check_print(c, shots, plots):
    """The printed pages: the provenance on the first beside the totals, no
    heading alone at the foot of a page, no blank page."""
    with open(os.path.join(shots, "index.txt"), encoding="utf-8") as f:
        pages = f.read().split("\f")
    pages = [p for p in pages if p.strip()]
    first = pages[0] if pages else ""
    c.check(all(w in first for w in ("Totals", "Made from", "dune-erosion", "Inputs (SHA-256)",
                                     "COUNTY.IN", "Options", "Warnings")),
            "the first printed page holds the totals and what the results were made from",
            first[:400])
    orphans = []
    for n, text in enumerate(pages, 1):
        lines = [l.strip() for l in text.split("\n") if l.strip()]
        if lines and lines[-1] in HEADINGS:
            orphans.append("page %d ends with %r" % (n, lines[-1]))
    c.check(not orphans, "no heading stands alone at the foot of a printed page", "; ".join(orphans))
    # A row of the table split between two pages leaves the end of a cell
    # ("advanced 94.3 | seaward") on the next page.
    # The pages holding the table repeat its heading row ("Deposited").
    split = [n for n, text in enumerate(pages, 1)
             if "Deposited" in text and text.count("advanced") != text.count("seaward")]
    c.check(not split, "no row of the table of profiles is split between printed pages",
            "pages %r" % split)
    c.check("Plan view" not in "\f".join(pages), "the plan view is left out of print")
    images = sorted(f for f in os.listdir(shots) if f.startswith("page") and f.endswith(".png"))
    blank = [f for f in images if ink(os.path.join(shots, f))[0] < 0.005]
    c.check(len(images) == len(pages) and not blank and len(images) >= plots + 1,
            "every printed page's image holds something", "%d images, blank: %r" % (len(images), blank))


def main():
    run_dir, shots = sys.argv[1], sys.argv[2]
    plots = os.path.join(run_dir, "plots")
    c = Checks()
    with open(os.path.join(run_dir, "VOLUME.OUT"), encoding="latin-1") as f:
        volume = [line for line in f.read().split("\n") if line.strip()]
    names = [line[:8].rstrip() for line in volume]

    rows = table_rows(os.path.join(shots, "index.dom"))
    c.check(len(rows) == len(names), "the page's table has one row per profile",
            "%d rows for %d profiles" % (len(rows), len(names)))
    shown = [r["cells"][1][1].strip() if len(r["cells"]) > 1 else None for r in rows]
    c.check(shown == names, "its rows are the profiles in survey order", repr(shown))
    links = [r["links"][0] if r["links"] else "" for r in rows]
    missing = [h for h in links if not os.path.isfile(os.path.join(plots, h))]
    c.check(links and not missing, "every row links to its plot", "missing: %r" % missing)

    sorted_rows = table_rows(os.path.join(shots, "sorted.dom"))
    volumes = [float(r["cells"][6][0]) for r in sorted_rows]
    c.check(len(volumes) == len(names) and volumes == sorted(volumes, reverse=True),
            "#sort=volume-desc orders the rows by eroded volume", repr(volumes))

    bad = []
    for h in links:
        try:
            root = ET.parse(os.path.join(plots, h)).getroot()
            ids = {e.get("id") for e in root.iter(SVG + "polyline")}
            if not {"surveyed", "initial", "eroded"} <= ids:
                bad.append(h + ": polylines " + repr(sorted(i for i in ids if i)))
        except (ET.ParseError, OSError) as e:
            bad.append("%s: %s" % (h, e))
    c.check(links and not bad, "every SVG is well-formed XML with the three profiles", "; ".join(bad))

    # The flags: each row's badges are the flags profiles.csv gives the
    # profile, and the filter shows only the profiles that carry the flag.
    table = csv_rows(os.path.join(run_dir, "profiles.csv"))
    expected = [[key for column, key in FLAG_COLUMNS if t[column] == "1"] for t in table]
    badges = [[b.replace("badge-", "") for b in r["badges"]] for r in rows]
    marked = [r["flags"].split() for r in rows]
    c.check(len(expected) == len(rows) and all(sorted(e) == sorted(b) == sorted(m)
                                                for e, b, m in zip(expected, badges, marked)),
            "every row carries the flags of profiles.csv as badges", repr(badges))
    c.check(any(expected), "the example county has flags to show", repr(expected))
    filtered = table_rows(os.path.join(shots, "filtered.dom"))
    visible = [r["cells"][1][1].strip() for r in filtered if not r["hidden"]]
    overtopped = [t["range"] for t in table if t["overtopped"] == "1"]
    c.check(visible == overtopped and overtopped, "#flag=overtopped shows the overtopped profiles only",
            repr(visible))

    # The chart: a line of each figure and a mark of every flag.
    with open(os.path.join(shots, "index.dom"), encoding="utf-8") as f:
        dom = f.read()
    lines = [i for i in ("chart-volume", "chart-limit", "chart-plus8") if 'id="%s"' % i in dom]
    c.check(len(lines) == 3 and 'id="alongshore"' in dom, "the page draws the alongshore chart",
            repr(lines))
    marks = dom.count('class="flag-mark ')
    c.check(marks == sum(len(e) for e in expected), "the chart marks every flag of every profile",
            "%d marks" % marks)

    page_ink, _ = ink(os.path.join(shots, "index.png"))
    c.check(page_ink > 0.01, "the page's screenshot is not blank", "%.4f of pixels inked" % page_ink)
    plot_ink, eroded = ink(os.path.join(shots, "profile.png"), colour=(0xD5, 0x5E, 0x00))
    c.check(plot_ink > 0.02 and eroded > 300, "the plot's screenshot shows the eroded profile",
            "%.4f of pixels inked, %d in the eroded profile's colour" % (plot_ink, eroded))
    # The shading: orange (#e69f00) and sky blue (#56b4e9) at 55 % on white.
    _, taken = ink(os.path.join(shots, "profile.png"), colour=(240, 197, 115), tolerance=12)
    _, laid = ink(os.path.join(shots, "profile.png"), colour=(158, 214, 243), tolerance=12)
    c.check(taken > 2000 and laid > 2000, "the plot shades the areas eroded and deposited",
            "%d eroded, %d deposited pixels" % (taken, laid))
    with open(os.path.join(shots, "index.pdf"), "rb") as f:
        pdf = f.read()
    pages = pdf.count(b"/Type /Page") - pdf.count(b"/Type /Pages")
    # The table and chart take a page or a few; each plot exactly one.
    c.check(len(names) + 1 <= pages <= len(names) + 4,
            "the page prints with every plot on a page of its own",
            "%d pages for %d plots" % (pages, len(names)))

    check_print(c, shots, len(names))

    plan_view.check(c, run_dir, shots, ink)

    print("browser: %d passed, %d failed" % (c.passed, c.failed))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())

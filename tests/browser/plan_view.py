"""The page's plan view as the browser built it (check_page.py calls it).

A monument for every profile of the map, each a link to a plot that exists;
the profile lines, the erosion-limit line and the +8 ft and datum contours
before and after the storm drawn; a scale bar and a north arrow; the lines'
colours on the screenshot; and the page opened as index.html#zoom=R-26
(zoomed.dom) zoomed to that monument with a shorter scale bar.
"""
import html.parser
import json
import os


class PlanView(html.parser.HTMLParser):
    """What svg#plan-view holds: its monuments with their links, and the ids and classes drawn."""

    def __init__(self):
        super().__init__()
        self.depth = 0  # inside svg#plan-view when above 0
        self.link = None
        self.monuments = []  # (range, href)
        self.drawn = set()  # ids and classes of its elements
        self.lines = {}  # class of each polyline: count
        self.area = None  # the viewBox of #plan-area, as numbers
        self.bar = None  # the scale bar's length

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "svg" and a.get("id") == "plan-view":
            self.depth = 1
            return
        if not self.depth:
            return
        self.depth += tag not in ("circle", "line", "rect", "path", "polyline")
        self.drawn.update(v for v in (a.get("id"), a.get("class")) if v)
        if a.get("id") == "plan-area":
            self.area = [float(v) for v in a.get("viewbox", "").split()]
        if a.get("id") == "scale-bar":
            self.bar = float(a.get("data-length"))
        if tag == "a":
            self.link = a.get("href")
        elif tag == "circle" and a.get("class") == "monument":
            self.monuments.append((a.get("data-range"), self.link))
        elif tag == "polyline":
            self.lines[a.get("class")] = self.lines.get(a.get("class"), 0) + 1

    def handle_endtag(self, tag):
        if not self.depth or tag in ("circle", "line", "rect", "path", "polyline"):
            return
        self.depth -= 1
        if tag == "a":
            self.link = None


def plan_view(path):
    with open(path, encoding="utf-8") as f:
        view = PlanView()
        view.feed(f.read())
    return view


def check(c, run_dir, shots, ink):
    view = plan_view(os.path.join(shots, "index.dom"))
    with open(os.path.join(run_dir, "map.geojson"), encoding="utf-8") as f:
        placed = [feature["properties"]["range"] for feature in json.load(f)["features"]
                  if feature["properties"]["kind"] == "monument"]
    ranges = [r for r, _ in view.monuments]
    c.check(placed and sorted(ranges) == sorted(placed),
            "the plan view shows a monument for every profile of the map", repr(ranges))
    missing = [h for _, h in view.monuments
               if not h or not os.path.isfile(os.path.join(run_dir, "plots", h))]
    c.check(view.monuments and not missing, "every monument opens its profile's plot",
            "without a plot: %r" % missing)
    wanted = {"profile-lines", "erosion-limits", "erosion-zone", "scale-bar", "north-arrow"}
    c.check(wanted <= view.drawn, "the plan view draws the profile lines, the erosion limits, "
            "the erosion zone, a scale bar and a north arrow", repr(sorted(wanted - view.drawn)))
    kinds = {"limit-line", "plus8-pre", "plus8-post", "datum-pre", "datum-post"}
    c.check(kinds <= set(view.lines), "it draws the erosion limit and the +8 ft and datum "
            "contours before and after the storm along the county", repr(view.lines))
    # The erosion-limit line (#c2410c) and the datum contours (#0f766e) on the screen.
    _, limit = ink(os.path.join(shots, "tall.png"), colour=(0xC2, 0x41, 0x0C), tolerance=20)
    _, datum = ink(os.path.join(shots, "tall.png"), colour=(0x0F, 0x76, 0x6E), tolerance=20)
    c.check(limit > 30 and datum > 30, "the screenshot shows the plan view's lines",
            "%d pixels of the erosion limit's colour, %d of the datum's" % (limit, datum))
    zoomed = plan_view(os.path.join(shots, "zoomed.dom"))
    c.check(view.area and zoomed.area and zoomed.area[2] < view.area[2] / 5 and
            zoomed.bar and view.bar and zoomed.bar < view.bar,
            "#zoom=R-26 zooms the plan view to the monument, with a shorter scale bar",
            "viewBox %r, bar %r; whole: %r, %r" % (zoomed.area, zoomed.bar, view.area, view.bar))

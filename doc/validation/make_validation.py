#!/usr/bin/env python3
"""The storm model against Kriebel and Dean (1993) and against the exact sand
balance of its own geometry: builds idealised counties, runs dune-erosion on
them (legacy and conserving placement), reads COUNTY.dn1, VOLUME.OUT and
fort.2, and writes the tables of doc/validation.md and its five SVG plots.

    python3 doc/validation/make_validation.py [--binary build/Release/dune-erosion]
    python3 doc/validation/make_validation.py --check   # the page against a fresh run

Python 3 standard library only; runs in a few seconds. `make test` runs the
check, so a change to the model that changes a table is noticed.
"""
import argparse
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

G = 32.174          # ft/s^2
XMD = 0.05          # beach-face slope of every case
BERM_EDGE = 1000.0  # ft from the monument
T_D = 36.0          # h, duration of a "real" storm


def f32(v):
    """v rounded to single precision, as the program stores it."""
    return struct.unpack("f", struct.pack("f", v))[0]


# --- the model's equilibrium shape -------------------------------------------

def shape(A, hb):
    HSTAR = (f32(0.667) * A ** 1.5 / XMD) ** 2
    XSTAR = (HSTAR / A) ** 1.5
    XBRK = (hb / A) ** 1.5
    return HSTAR, XSTAR, XBRK


def face_x(d, A, hb):
    """Distance of depth d (below the water level) from the Dean origin:
    the planar face down to HSTAR, then the Dean curve."""
    HSTAR, XSTAR, _ = shape(A, hb)
    return (d - HSTAR) / XMD + XSTAR if d <= HSTAR else (d / A) ** 1.5


class Case:
    """One idealised profile and its storm."""

    def __init__(self, A=0.15, S=3, B=3.5, HBW=8.0, K=10.0, DT=1.0, storm="held", TD=T_D,
                 dune=False, steps=None, label=""):
        self.A, self.S, self.B, self.HBW, self.K, self.DT = A, S, B, HBW, K, DT
        self.storm, self.TD, self.dune, self.label = storm, TD, dune, label
        self.steps = steps  # a real storm cut after this many steps (its first part)
        self.hb = 1.25 * HBW

    # Offset of the initial profile: the equilibrium profile at the datum,
    # its face reaching the berm at BERM_EDGE.
    def offset(self):
        return BERM_EDGE - face_x(-self.B, self.A, self.hb)

    def points(self):
        """(distance, elevation) of the survey, a point on every whole foot."""
        B0 = self.offset()
        bottom = -(math.trunc(self.hb) + 15)
        pts = []
        if self.dune:
            crest, toe = 15.0, BERM_EDGE - 50.0
            rise = crest - self.B
            seaward_top = toe - 3.0 * rise
            landward_top = seaward_top - 40.0
            land_toe = landward_top - 3.0 * rise
            pts.append((land_toe - 100.0, self.B))
            pts.append((land_toe, self.B))
            for z in range(math.ceil(self.B), 15):
                pts.append((land_toe + 3.0 * (z - self.B), float(z)))
            pts += [(landward_top, crest), (seaward_top, crest)]
            for z in range(14, math.floor(self.B), -1):
                pts.append((toe - 3.0 * (z - self.B), float(z)))
            pts.append((toe, self.B))
        else:
            pts.append((0.0, self.B))
        pts.append((BERM_EDGE, self.B))
        for z in range(math.floor(self.B), bottom - 1, -1):
            pts.append((B0 + face_x(-z, self.A, self.hb), float(z)))
        return pts

    def ordinates(self):
        if self.storm == "held":
            return [1.0] * 40
        if self.storm == "gauss":
            n = int(round(self.TD / self.DT))
            return [round(gauss(i * self.DT, self.TD), 2) for i in range(1, n + 1)]
        n = int(round(self.TD / self.DT)) if self.steps is None else self.steps
        return [round(math.sin(math.pi * i * self.DT / self.TD) ** 2, 2) for i in range(1, n + 1)]

    def county_in(self):
        pts = self.points()
        s = "VAL idealised county\n"
        s += "%-8s06/2024 %2d%12.3f%12.3f%7.2f\n" % ("R-1", 1, 0.0, 0.0, 0.0)
        s += "%-8s%-8s%-8s%3d%3d%3d%3d\n" % ("MSL", "FT", "SEAWARD", len(pts), 0, 0, 0)
        s += "idealised: berm, face, Dean curve\n"
        for i, (x, z) in enumerate(pts):
            s += "%7.1f %7.2f" % (x, z)
            if i % 5 == 4 or i + 1 == len(pts):
                s += "\n"
        return s

    def county_100(self):
        s = "VALIDATION CASE          \n%-25s\n" % self.label[:25]
        real = lambda label, v: "%-20s%10.4f\n" % (label, v)
        integer = lambda label, v: "%-20s%10d\n" % (label, v)
        s += real("A", self.A) + real("K", self.K) + real("XMD", XMD) + real("EFACT", 1.0)
        s += integer("IAFIT", 0) + real("HBW", self.HBW) + real("DT", self.DT)
        s += real("SPARE", 0.0) + integer("NSURGE", 1) + integer("NHYD", 1)
        s += "GROUP BOUNDS                 1   2\n"
        ords = self.ordinates()
        # The program scales the hydrograph to its largest ordinate: a storm
        # cut before its peak has its own peak level, written with all its
        # decimals (an explicit decimal point overrides the field's one).
        s += "%7.1f\n" % self.S if max(ords) == 1.0 else "%7.4f\n" % (self.S * max(ords))
        s += "%3d\n" % len(ords)
        for i, h in enumerate(ords):
            s += "HOUR %4d %10.2f\n" % (i + 1, h)
        return s

    def write(self, folder):
        os.makedirs(folder, exist_ok=True)
        for name, text in (("COUNTY.IN", self.county_in()), ("COUNTY.100", self.county_100()),
                           ("efact5.dat", "   0\n\n")):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)


# --- Kriebel and Dean (1993), with x_b measured along the model's shape -------

def x_b(A, hb):
    """Distance from the still-water shoreline to the breaking depth."""
    return face_x(hb, A, hb) - face_x(0.0, A, hb)


def r_inf(A, S, B, hb):
    """Eq. 22: equilibrium recession of a berm."""
    return S * (x_b(A, hb) - hb / XMD) / (B + hb - S / 2)


def v_inf(A, S, B, hb, R):
    """Eq. 24: volume above the datum, ft^3/ft, for a recession R."""
    return R * B + S * S / (2 * XMD) - 0.4 * S ** 2.5 / A ** 1.5


def r_dune(A, S, B, hb, D, W):
    """Eq. 26: recession of a dune face W behind the berm edge."""
    return (S * (x_b(A, hb) - hb / XMD) - W * (B + hb - S / 2)) / (B + D + hb - S / 2)


def v_dune(A, S, B, hb, D, W, Rd):
    """Eq. 28."""
    return Rd * D + (Rd + W) * B + S * S / (2 * XMD) - 0.4 * S ** 2.5 / A ** 1.5


def time_scale(A, HBW, B, hb):
    """Eq. 31, hours."""
    Hb = HBW
    seconds = 320 * Hb ** 1.5 / (G ** 0.5 * A ** 3) / (1 + hb / B + XMD * x_b(A, hb) / hb)
    return seconds / 3600.0


def peak_ratio(beta):
    """Eq. 10-13: R_max / R_inf for a storm level S sin^2(pi t / T_D) and a
    response time T, beta = 2 pi T / T_D."""
    f = lambda s: math.exp(-2 * s / beta) - (math.cos(2 * s) - math.sin(2 * s) / beta)
    lo, hi = math.pi / 2, math.pi
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if (f(mid) > 0) == (f(lo) > 0):
            lo = mid
        else:
            hi = mid
    return 0.5 * (1 - math.cos(lo + hi))


def gauss(t, TD):
    """A Gaussian surge of duration TD: its peak at TD/2, TD/6 its standard
    deviation, so that the level is 1 % of the peak at either end."""
    return math.exp(-0.5 * ((t - TD / 2) / (TD / 6)) ** 2)


def kd_gauss_ratio(K, TD, dt=0.01):
    """R_max / R_inf of the first-order response dR/dt = K (R_inf g(t) - R)
    to a Gaussian surge g (Kriebel and Dean's convolution, with the forcing
    taken proportional to the level as for their sin^2 storm)."""
    R, t, peak = 0.0, 0.0, 0.0
    f = lambda t, R: K * (gauss(t, TD) - R)
    while t < 2 * TD:
        k1 = f(t, R)
        k2 = f(t + dt / 2, R + dt / 2 * k1)
        k3 = f(t + dt / 2, R + dt / 2 * k2)
        k4 = f(t + dt, R + dt * k3)
        R += dt / 6 * (k1 + 2 * k2 + 2 * k3 + k4)
        t += dt
        peak = max(peak, R)
    return peak


# --- running the program and reading its files -------------------------------

CONTOUR = re.compile(r"^\s+(-?\d+\.\d) FT\. CONTOUR:\s+(-?\d+\.\d)\s+(-?\d+\.\d)\s*$")
VOLUME = re.compile(r"VOLUME ERODED:\s+(-?\d+\.\d+)")
RATIO24 = re.compile(r"area2/area4=\s*(-?\d+\.\d+)")


class Result:
    """What the program's files say about a case's profile."""

    def __init__(self, folder, case):
        with open(os.path.join(folder, "COUNTY.dn1")) as f:
            report = f.read()
        self.moved = {}  # elevation (ft) -> (position, distance eroded) of every moved contour
        for line in report.splitlines():
            m = CONTOUR.match(line)
            if m:
                depth, x, dist = (float(v) for v in m.groups())
                self.moved[round(-depth)] = (x, dist)
        self.volume = float(VOLUME.search(report).group(1))
        with open(os.path.join(folder, "VOLUME.OUT")) as f:
            self.volume_out = float(f.read().split()[-1])
        with open(os.path.join(folder, "fort.2")) as f:
            self.ratio24 = float(RATIO24.search(f.read()).group(1))
        # The contours cut through: those of the initial profile above the
        # highest one still standing, where ERODED.DAT begins.
        crest = max(z for _, z in eroded_profile(folder, "INITIAL.DAT"))
        top = eroded_profile(folder)[0][1]
        self.cut = set(range(math.floor(top) + 1, math.floor(crest) + 1))
        # The beach-face contours from the peak level up to the berm.
        face = [z for z in range(math.ceil(case.S), math.floor(case.B) + 1)]
        self.recession = sum(-self.moved.get(z, (0.0, 0.0))[1] for z in face) / len(face)


def run(binary, cases, placement, workdir):
    """Runs every case in its own folder in one call; returns their Results."""
    folders = []
    for i, case in enumerate(cases):
        folder = os.path.join(workdir, "%s-%04d" % (placement, i))
        case.write(folder)
        folders.append(folder)
    # The program's warnings about these beaches (a storm tide of 0 ft) are
    # expected; they are shown only when a run fails.
    done = subprocess.run([binary, "--placement=" + placement] + folders,
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit("%s failed:\n%s" % (binary, done.stderr))
    return [Result(folder, case) for folder, case in zip(folders, cases)]


# --- the exact sand balance of the model's geometry ---------------------------

def exact_balance(A, S, B, hb, steps=4000):
    """Recession of the face and volume above the datum (yd^3/ft) of the
    shifted equilibrium profile at level S that holds as much sand as the
    initial profile: planar face, Dean curve, vertical step at the breaking
    depth, the berm flat at B."""
    _, _, XBRK = shape(A, hb)
    B0 = BERM_EDGE - face_x(-B, A, hb)
    x_old = lambda z: B0 + face_x(-z, A, hb)
    bottom = S - hb - 40.0

    def moved(B1, z):
        if z >= S - hb:
            return B1 + face_x(S - z, A, hb) - x_old(z)
        return max(0.0, B1 + XBRK - x_old(z))

    def sand(B1):
        dz = (B - bottom) / steps
        return sum(moved(B1, bottom + (i + 0.5) * dz) for i in range(steps)) * dz

    lo, hi = B0 - S / XMD - 1000.0, B0 - S / XMD
    for _ in range(40):
        mid = 0.5 * (lo + hi)
        if sand(mid) > 0:
            hi = mid
        else:
            lo = mid
    B1 = 0.5 * (lo + hi)
    dz = B / steps
    volume = sum(max(0.0, -moved(B1, (i + 0.5) * dz)) for i in range(steps)) * dz / 27.0
    return B0 - B1 - S / XMD, volume


def eroded_profile(folder, file="ERODED.DAT"):
    """(distance, elevation) points of the first profile of ERODED.DAT (or
    INITIAL.DAT, of the same layout)."""
    with open(os.path.join(folder, file)) as f:
        lines = f.read().splitlines()
    count = int(lines[2][24:27])
    pts = []
    for line in lines[4:]:
        for k in range(0, len(line), 15):
            field = line[k:k + 15]
            if len(field.strip()) == 0:
                continue
            pts.append((float(field[:7]), float(field[8:15])))
        if len(pts) >= count:
            break
    return pts[:count]


# --- SVG, drawn as the program draws its profile plots -----------------------

FONT = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif"
GRID = "#e3e3e3"
BLUE, VERMILLION, GREEN, GREY, PURPLE, ORANGE = ("#0072b2", "#d55e00", "#009e73", "#4d4d4d",
                                                 "#cc79a7", "#e69f00")
MINUS = "\u2212"


def px(v):
    return "%.1f" % v


def label(v, decimals):
    text = "%.*f" % (decimals, v)
    if text.startswith("-"):
        text = MINUS + text[1:]
    return "0" if text in ("0", MINUS + "0") else text


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def nice_step(raw):
    mag = 10 ** math.floor(math.log10(raw))
    for f in (1, 2, 5):
        if f * mag >= raw * (1 - 1e-9):
            return f * mag
    return 10 * mag


def ticks(lo, hi, target):
    step = nice_step((hi - lo) / target)
    decimals = 0 if step >= 1 else int(math.ceil(-math.log10(step) - 1e-9))
    k = math.ceil(lo / step - 1e-9)
    out = []
    while k * step <= hi + 1e-9 * step:
        out.append(k * step)
        k += 1
    return out, decimals


class Panel:
    """A plot frame mapping data to pixels, with a linear or log x axis."""

    def __init__(self, left, top, width, height, x0, x1, y0, y1, logx=False):
        self.left, self.top, self.width, self.height = left, top, width, height
        self.x0, self.x1, self.y0, self.y1, self.logx = x0, x1, y0, y1, logx

    def X(self, x):
        if self.logx:
            return self.left + (math.log10(x) - math.log10(self.x0)) / (
                math.log10(self.x1) - math.log10(self.x0)) * self.width
        return self.left + (x - self.x0) / (self.x1 - self.x0) * self.width

    def Y(self, y):
        return self.top + (self.y1 - y) / (self.y1 - self.y0) * self.height


class Svg:
    def __init__(self, width, height, title):
        self.width, self.height = width, height
        self.parts = ['<?xml version="1.0" encoding="UTF-8"?>\n',
                      '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" '
                      'viewBox="0 0 %s %s" font-family="%s" font-size="13">\n'
                      % (px(width), px(height), px(width), px(height), FONT),
                      "<title>%s</title>\n" % esc(title),
                      '<rect width="100%" height="100%" fill="#ffffff"/>\n']
        self.clips = 0

    def text(self, x, y, content, attrs=""):
        self.parts.append('<text x="%s" y="%s"%s>%s</text>\n'
                          % (px(x), px(y), " " + attrs if attrs else "", esc(content)))

    def line(self, x1, y1, x2, y2, colour, width=1.0, dash=None):
        self.parts.append('<line x1="%s" y1="%s" x2="%s" y2="%s" fill="none" stroke="%s" '
                          'stroke-width="%.1f"%s/>\n'
                          % (px(x1), px(y1), px(x2), px(y2), colour, width,
                             ' stroke-dasharray="%s"' % dash if dash else ""))

    def polyline(self, panel, pts, colour, width, dash=None, ident=None):
        coords = " ".join("%s,%s" % (px(panel.X(x)), px(panel.Y(y))) for x, y in pts)
        self.parts.append('<polyline%s fill="none" stroke="%s" stroke-width="%.1f"%s '
                          'stroke-linejoin="round" stroke-linecap="round" points="%s"/>\n'
                          % (' id="%s"' % ident if ident else "", colour, width,
                             ' stroke-dasharray="%s"' % dash if dash else "", coords))

    def polygon(self, panel, pts, fill, opacity):
        coords = " ".join("%s,%s" % (px(panel.X(x)), px(panel.Y(y))) for x, y in pts)
        self.parts.append('<polygon fill="%s" fill-opacity="%.2f" stroke="none" points="%s"/>\n'
                          % (fill, opacity, coords))

    def marker(self, X, Y, kind, colour):
        """Open markers, told apart by shape on a grey print."""
        r = 4.2
        style = 'fill="#ffffff" stroke="%s" stroke-width="1.4"' % colour
        if kind == "circle":
            self.parts.append('<circle cx="%s" cy="%s" r="%s" %s/>\n' % (px(X), px(Y), px(r), style))
        elif kind == "square":
            self.parts.append('<rect x="%s" y="%s" width="%s" height="%s" %s/>\n'
                              % (px(X - r), px(Y - r), px(2 * r), px(2 * r), style))
        elif kind == "triangle":
            self.parts.append('<path d="M%s,%s l%s,%s h%s z" %s/>\n'
                              % (px(X), px(Y - r * 1.2), px(r * 1.1), px(r * 2), px(-r * 2.2), style))
        else:  # diamond
            self.parts.append('<path d="M%s,%s l%s,%s l%s,%s l%s,%s z" %s/>\n'
                              % (px(X), px(Y - r * 1.3), px(r * 1.3), px(r * 1.3), px(-r * 1.3),
                                 px(r * 1.3), px(-r * 1.3), px(-r * 1.3), style))

    def begin_clip(self, panel):
        self.clips += 1
        ident = "clip-%d" % self.clips
        self.parts.append('<clipPath id="%s"><rect x="%s" y="%s" width="%s" height="%s"/></clipPath>\n'
                          '<g clip-path="url(#%s)">\n'
                          % (ident, px(panel.left), px(panel.top), px(panel.width),
                             px(panel.height), ident))

    def end_clip(self):
        self.parts.append("</g>\n")

    def axes(self, panel, x_title, y_title, x_ticks=None, y_target=6):
        xt, xd = (x_ticks, None) if x_ticks else ticks(panel.x0, panel.x1, 8)
        yt, yd = ticks(panel.y0, panel.y1, y_target)
        bottom = panel.top + panel.height
        for x in xt:
            self.line(panel.X(x), panel.top, panel.X(x), bottom, GRID)
        for y in yt:
            self.line(panel.left, panel.Y(y), panel.left + panel.width, panel.Y(y), GRID)
        for x in xt:
            self.line(panel.X(x), bottom, panel.X(x), bottom + 5, "#000000")
            decimals = xd if xd is not None else (
                0 if x == 0 or x >= 1 else int(math.ceil(-math.log10(x) - 1e-9)))
            self.text(panel.X(x), bottom + 18, label(x, decimals), 'text-anchor="middle"')
        for y in yt:
            self.line(panel.left - 5, panel.Y(y), panel.left, panel.Y(y), "#000000")
            self.text(panel.left - 8, panel.Y(y) + 4.5, label(y, yd), 'text-anchor="end"')
        self.text(panel.left + panel.width / 2, bottom + 38, x_title, 'text-anchor="middle"')
        cy = panel.top + panel.height / 2
        cx = panel.left - 52
        self.text(cx, cy, y_title, 'text-anchor="middle" transform="rotate(-90 %s %s)"'
                  % (px(cx), px(cy)))

    def border(self, panel):
        self.parts.append('<rect x="%s" y="%s" width="%s" height="%s" fill="none" '
                          'stroke="#000000" stroke-width="1"/>\n'
                          % (px(panel.left), px(panel.top), px(panel.width), px(panel.height)))

    def heading(self, title, subtitle):
        self.text(78, 30, title, 'font-size="19" font-weight="bold"')
        self.text(78, 53, subtitle, 'font-size="15"')

    def legend_line(self, x, y, text, colour, width=2.0, dash=None):
        self.line(x, y - 4, x + 30, y - 4, colour, width, dash)
        self.text(x + 38, y, text)

    def legend_marker(self, x, y, text, kind, colour):
        self.marker(x + 15, y - 4, kind, colour)
        self.text(x + 38, y, text)

    def save(self, path):
        with open(path, "w") as f:
            f.write("".join(self.parts) + "</svg>\n")


# --- the cases ----------------------------------------------------------------

SWEEP = dict(S=4, B=6.5)        # the berm of the K, time-step and duration sweeps
DUNE = dict(A=0.15, S=5, B=6.5)  # the dune case: crest 15 ft, 40 ft wide, faces 1:3
BASELINE = [dict(A=0.15, S=3, B=5.5), dict(A=0.10, S=5, B=7.5), dict(A=0.20, S=2, B=4.5),
            dict(A=0.15, S=3, B=5.5, HBW=9.6), dict(A=0.15, S=4, B=6.5)]
PLACEMENTS = ("legacy", "conserving")
A_MARKERS = {0.08: "circle", 0.10: "square", 0.15: "triangle", 0.20: "diamond"}


def grid_cases():
    """1080 berm storms: every A, peak level, berm, K and time step."""
    cases = []
    for A in (0.08, 0.10, 0.15, 0.20):
        for S in (2, 3, 4, 5, 6):
            for B in (S + 0.5, S + 2.5, S + 4.5):
                for K in (0.02, 0.05, 0.1, 0.2, 0.5, 1.0):
                    for DT in (0.5, 1.0, 2.0):
                        cases.append(Case(A=A, S=S, B=B, K=K, DT=DT, storm="real"))
    return cases


def kd_peak(case):
    return r_inf(case.A, case.S, case.B, case.hb) * peak_ratio(2 * math.pi / case.K / case.TD)


def rfac(K, DT):
    return 1.0 - f32(math.exp(f32(-DT * K)))


def g_value(case):
    """G = RFAC R_inf XMD / 0.5: the first step's move against the largest
    offset of the legacy beach-face line."""
    return rfac(case.K, case.DT) * r_inf(case.A, case.S, case.B, case.hb) * XMD / 0.5


def dune_K(fast):
    if fast:
        return 1.0
    c = Case(**DUNE)
    return round(1.0 / time_scale(c.A, c.HBW, c.B + (15.0 - c.B), c.hb), 4)


def kd_response(K, TD, t_end, dt=0.01):
    """R(t)/R_inf of the first-order response dR/dt = K (R_inf sin^2(pi t/T_D) - R)."""
    out, R, t = [(0.0, 0.0)], 0.0, 0.0
    f = lambda t, R: K * (math.sin(math.pi * t / TD) ** 2 - R)
    while t < t_end - 1e-9:
        k1 = f(t, R)
        k2 = f(t + dt / 2, R + dt / 2 * k1)
        k3 = f(t + dt / 2, R + dt / 2 * k2)
        k4 = f(t + dt, R + dt * k3)
        R += dt / 6 * (k1 + 2 * k2 + 2 * k3 + k4)
        t += dt
        out.append((t, R))
    return out


class Runs:
    """Every case of the page, run once per placement in one call each."""

    def __init__(self, binary, workdir):
        self.binary, self.workdir = binary, workdir
        self.cases, self.keys = [], {}

    def add(self, key, case):
        self.keys[key] = len(self.cases)
        self.cases.append(case)

    def run(self):
        self.results = {}
        for p in PLACEMENTS:
            self.results[p] = run(self.binary, self.cases, p, self.workdir)

    def __call__(self, key, placement):
        return self.results[placement][self.keys[key]]

    def folder(self, key, placement):
        return os.path.join(self.workdir, "%s-%04d" % (placement, self.keys[key]))


def collect(runs):
    for i, b in enumerate(BASELINE):
        runs.add(("baseline", i), Case(K=10.0, **b))
    runs.add(("datum",), Case(A=0.15, S=0, B=2.5, K=10.0))
    for K in (0.014, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0):
        runs.add(("K", 0.15, K), Case(A=0.15, K=K, storm="real", **SWEEP))
    runs.add(("K", 0.20, 0.05), Case(A=0.20, K=0.05, storm="real", **SWEEP))
    a08 = Case(A=0.08, **SWEEP)
    K08 = round(1.0 / time_scale(0.08, a08.HBW, a08.B, a08.hb), 3)
    runs.add(("K", 0.08, K08), Case(A=0.08, K=K08, storm="real", **SWEEP))
    runs.add(("held", 0.05), Case(A=0.15, K=0.05, **SWEEP))
    for DT in (0.3, 0.5, 1.0, 2.0, 3.0):
        runs.add(("DT", DT), Case(A=0.15, K=0.05, DT=DT, storm="real", **SWEEP))
    for TD in (12.0, 24.0, 36.0, 72.0, 108.0):
        runs.add(("TD", TD), Case(A=0.15, K=0.05, TD=TD, storm="real", **SWEEP))
    for K in (0.05, 0.2, 1.0):
        for n in range(1, 37):
            runs.add(("t", K, n), Case(A=0.15, K=K, storm="real", steps=n, **SWEEP))
    for fast in (False, True):
        runs.add(("dune", fast), Case(K=dune_K(fast), storm="real", dune=True, **DUNE))
    for i, c in enumerate(grid_cases()):
        runs.add(("grid", i), c)
    for A in HELD_A:
        for S in HELD_S:
            runs.add(("held-berm", A, S), Case(A=A, S=S, B=S + 2.5, K=0.05))
    for key, c in gauss_cases():
        runs.add(key, c)
    return K08


HELD_A = (0.08, 0.10, 0.15, 0.20)
HELD_S = (2, 3, 4, 5, 6)
GAUSS_TD = (18.0, 30.0, 42.0, 54.0, 72.0)


def gauss_cases():
    """30 Gaussian surges: three A, two peak levels, five durations, each at
    the rate of Kriebel and Dean's time scale, K = 1/T_S."""
    out = []
    for A in (0.08, 0.10, 0.15):
        for S in (3, 4):
            c0 = Case(A=A, S=S, B=S + 2.5)
            K = round(1.0 / time_scale(A, c0.HBW, c0.B, c0.hb), 3)
            for TD in GAUSS_TD:
                out.append((("gauss", A, S, TD), Case(A=A, S=S, B=S + 2.5, K=K, TD=TD, storm="gauss")))
    return out


# --- tables -------------------------------------------------------------------

def table(header, rows):
    out = "| " + " | ".join(header) + " |\n|" + "---|" * len(header) + "\n"
    for r in rows:
        out += "| " + " | ".join(r) + " |\n"
    return out


def f1(v):
    return ("%.1f" % v).replace("-", MINUS)


def f2(v):
    return ("%.2f" % v).replace("-", MINUS)


def f3(v):
    return ("%.3f" % v).replace("-", MINUS)


def baseline_table(runs):
    rows, r_ratio, v_over = [], [], []
    for i, b in enumerate(BASELINE):
        c = runs.cases[runs.keys[("baseline", i)]]
        R, V = exact_balance(c.A, c.S, c.B, c.hb)
        leg, con = runs(("baseline", i), "legacy"), runs(("baseline", i), "conserving")
        r_ratio += [leg.recession / R, con.recession / R]
        v_over += [leg.volume - V, con.volume - V]
        rows.append(["%.2f" % c.A, "%g" % c.S, "%g" % c.B, "%g" % c.hb,
                     f1(r_inf(c.A, c.S, c.B, c.hb)), f1(R),
                     "%s (%s)" % (f1(leg.recession), f3(leg.recession / R)),
                     "%s (%s)" % (f1(con.recession), f3(con.recession / R)),
                     f2(V), f2(leg.volume), f2(con.volume),
                     "%s / %s" % (f2(leg.ratio24), f2(con.ratio24))])
    return (table(["A", "S", "B", "h_b", "Eq. 22 R∞", "exact R", "legacy R (/exact)",
                   "conserving R (/exact)", "exact V", "legacy V", "conserving V",
                   "area2/area4 legacy / conserving"], rows)
            + "\nThe recession of both placements is %s-%s times the exact balance's; their "
              "volume %s (not taken apart here: the grid's whole-foot contours against the exact "
              "profile's continuous face are the likely cause).\n"
            % (f3(min(r_ratio)), f3(max(r_ratio)), volume_offsets(v_over)))


def volume_offsets(over):
    """How far the volumes lie from the exact ones, in words."""
    lo, hi = min(over), max(over)
    if lo >= 0:
        return "lies %s-%s yd³/ft above the exact volume" % (f2(lo), f2(hi))
    if hi <= 0:
        return "lies %s-%s yd³/ft below the exact volume" % (f2(-hi), f2(-lo))
    return "lies from %s below to %s yd³/ft above the exact volume" % (f2(-lo), f2(hi))


def sweep_row(runs, key, first):
    c = runs.cases[runs.keys[key]]
    kd = kd_peak(c)
    leg, con = runs(key, "legacy"), runs(key, "conserving")
    return first + [f3(rfac(c.K, c.DT)), f1(kd), f1(leg.recession), f2(leg.recession / kd),
                    f1(con.recession), f2(con.recession / kd),
                    "%s / %s" % (f2(leg.ratio24), f2(con.ratio24))]


SWEEP_HEADER = ["RFAC", "K&D R_max", "legacy R", "/K&D", "conserving R", "/K&D",
                "area2/area4 legacy / conserving"]


def k_table(runs, K08):
    rows = []
    keys = [("K", 0.15, K) for K in (0.014, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0)]
    keys += [("K", 0.20, 0.05), ("K", 0.08, K08)]
    for key in keys:
        K = key[2]
        rows.append(sweep_row(runs, key, ["%.2f" % key[1], ("%g" % K) + (" (1/T_S)" if key[1] == 0.08 else "")]))
    return table(["A", "K (1/h)"] + SWEEP_HEADER, rows)


def dt_table(runs):
    rows = [sweep_row(runs, ("DT", DT), ["%g" % DT]) for DT in (0.3, 0.5, 1.0, 2.0, 3.0)]
    return table(["DT (h)"] + SWEEP_HEADER, rows)


def td_table(runs):
    rows = []
    for TD in (12.0, 24.0, 36.0, 72.0, 108.0):
        rows.append(sweep_row(runs, ("TD", TD), ["%g" % TD, f2(2 * math.pi / 0.05 / TD)]))
    return table(["T_D (h)", "β"] + SWEEP_HEADER, rows)


def dune_table(runs):
    c = runs.cases[runs.keys[("dune", False)]]
    D, W = 15.0 - c.B, 50.0
    rd = r_dune(c.A, c.S, c.B, c.hb, D, W)
    header = ["contour (ft)"]
    cols = []
    for fast in (False, True):
        K = dune_K(fast)
        for p in PLACEMENTS:
            header.append("%s, K = %g" % (p, K))
            cols.append(runs(("dune", fast), p))
    rows = []
    for z in range(15, 4, -1):
        cells = ["%+d" % z]
        for r in cols:
            x = r.moved.get(z)
            cells.append("cut through" if z in r.cut else f1(-x[1]) if x else "0.0")
        rows.append(cells)
    vol = ["volume (yd³/ft)"] + [f2(r.volume) for r in cols]
    kd = ["K&D Eq. 28 × R_max/R∞"]
    for fast in (False, True):
        K = dune_K(fast)
        v = v_dune(c.A, c.S, c.B, c.hb, D, W, rd) / 27 * peak_ratio(2 * math.pi / K / c.TD)
        kd += [f2(v), f2(v)]
    rows += [vol, kd]
    return table(header, rows), rd


G_BINS = [(0, 1), (1, 2), (2, 4), (4, 8), (8, 16), (16, 1e9)]


def g_table(runs):
    grid = [(c, runs(("grid", i), "legacy"), runs(("grid", i), "conserving"))
            for i, c in enumerate(grid_cases())]
    rows = []
    for lo, hi in G_BINS:
        sel = [(c, l, k) for c, l, k in grid if lo <= g_value(c) < hi]
        if not sel:
            continue
        cells = ["%g – %s" % (lo, "%g" % hi if hi < 1e9 else "")
                 if hi < 1e9 else "≥ %g" % lo, str(len(sel))]
        for which in (1, 2):
            ratios = [t[which].recession / kd_peak(t[0]) for t in sel]
            ratios.sort()
            inside = sum(1 for r in ratios if 0.8 <= r <= 1.2)
            a24 = [t[which].ratio24 for t in sel]
            cells += ["%s (%s – %s)" % (f2(ratios[len(ratios) // 2]), f2(ratios[0]), f2(ratios[-1])),
                      "%d %%" % round(100.0 * inside / len(sel)),
                      "%s – %s" % (f2(min(a24)), f2(max(a24)))]
        rows.append(cells)
    return table(["G", "storms", "legacy R/K&D median (range)", "legacy within ±20 %",
                  "legacy area2/area4", "conserving R/K&D median (range)",
                  "conserving within ±20 %", "conserving area2/area4"], rows), grid


def grid_summary(grid):
    out = {}
    for which, p in ((1, "legacy"), (2, "conserving")):
        ratios = [t[which].recession / kd_peak(t[0]) for t in grid]
        a24 = [t[which].ratio24 for t in grid]
        out[p] = (sum(1 for r in ratios if 0.8 <= r <= 1.2), len(grid), min(ratios), max(ratios),
                  min(a24), max(a24), sum(1 for a in a24 if abs(a - 1) <= 0.005))
    return out


# --- plots --------------------------------------------------------------------

def a_legend(svg, y, colour):
    """The marker of each A in a row; returns where the row goes on."""
    x = 78
    for A, kind in A_MARKERS.items():
        svg.legend_marker(x, y, "A = %.2f" % A, kind, colour)
        x += 150
    return x


def plot_ratio_vs_beta(grid, path):
    svg = Svg(1000, 560, "Peak recession against the response parameter beta")
    svg.heading("Peak recession of 1080 berm storms against Kriebel and Dean",
                "R / R\u221e against \u03b2 = 2\u03c0 T / T_D with T = 1/K; line: Eq. 10-13, "
                "shaded: \u00b120 %")
    betas = [0.1 * 1.05 ** i for i in range(0, 110)]
    curve = [(b, peak_ratio(b)) for b in betas if b <= 20]
    for col, (which, name) in enumerate(((1, "legacy"), (2, "conserving"))):
        panel = Panel(78 + col * 470, 110, 400, 360, 0.1, 20, 0, 1.4, logx=True)
        svg.text(panel.left, panel.top - 9, name + " placement", 'font-weight="bold"')
        svg.axes(panel, "\u03b2 = 2\u03c0/(K T_D)", "R / R\u221e",
                 x_ticks=[0.1, 0.2, 0.5, 1, 2, 5, 10, 20])
        svg.begin_clip(panel)
        band = [(b, 1.2 * r) for b, r in curve] + [(b, 0.8 * r) for b, r in reversed(curve)]
        svg.polygon(panel, band, "#000000", 0.08)
        svg.polyline(panel, curve, "#000000", 1.6)
        for c, leg, con in grid:
            r = (leg, con)[which - 1]
            beta = 2 * math.pi / c.K / c.TD
            svg.marker(panel.X(beta), panel.Y(r.recession / r_inf(c.A, c.S, c.B, c.hb)),
                       A_MARKERS[c.A], (BLUE, VERMILLION)[which - 1])
        svg.end_clip()
        svg.border(panel)
    x = a_legend(svg, 540, GREY)
    svg.legend_line(x, 540, "Kriebel and Dean", "#000000", 1.6)
    svg.save(path)


def plot_through_storm(runs, path):
    svg = Svg(1000, 600, "Recession through the storm")
    svg.heading("Recession through a 36-hour storm, A = 0.15, S = 4 ft, DT = 1 h",
                "each point a run of the storm cut after that hour; thin line: the first-order "
                "response of Kriebel and Dean")
    c0 = Case(A=0.15, **SWEEP)
    Rinf = r_inf(c0.A, c0.S, c0.B, c0.hb)
    panel = Panel(78, 110, 880, 360, 0, 36, 0, 110)
    svg.axes(panel, "hours from the start of the storm", "recession R (ft)",
             x_ticks=[0, 6, 12, 18, 24, 30, 36])
    svg.begin_clip(panel)
    colours = {0.05: BLUE, 0.2: VERMILLION, 1.0: GREEN}
    for K, colour in colours.items():
        svg.polyline(panel, [(t, Rinf * r) for t, r in kd_response(K, T_D, 36.0)], colour, 1.0)
        for p, dash, width in (("legacy", "7 4", 2.0), ("conserving", None, 2.6)):
            pts = [(n, runs(("t", K, n), p).recession) for n in range(1, 37)]
            svg.polyline(panel, [(0, 0)] + pts, colour, width, dash)
    svg.end_clip()
    svg.border(panel)
    x = 78
    for K, colour in colours.items():
        svg.legend_line(x, 540, "K = %g, conserving" % K, colour, 2.6)
        svg.legend_line(x, 560, "K = %g, legacy" % K, colour, 2.0, "7 4")
        svg.legend_line(x, 580, "K = %g, Kriebel and Dean" % K, colour, 1.0)
        x += 300
    svg.save(path)


def plot_deficit_vs_G(grid, path):
    svg = Svg(1000, 560, "Legacy deficit against G")
    svg.heading("What the legacy placement loses, against G = RFAC \u00b7 R\u221e \u00b7 XMD / 0.5",
                "(legacy R \u2212 conserving R) / R\u221e for 1080 berm storms; G < 4: the legacy "
                "face stalls")
    panel = Panel(78, 110, 880, 360, 0.05, 100, -1.0, 0.4, logx=True)
    svg.axes(panel, "G", "\u0394R / R\u221e", x_ticks=[0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100])
    svg.begin_clip(panel)
    svg.line(panel.left, panel.Y(0), panel.left + panel.width, panel.Y(0), "#000000", 1.0)
    svg.line(panel.X(4), panel.top, panel.X(4), panel.top + panel.height, GREEN, 1.6, "12 4 2 4")
    for c, leg, con in grid:
        G = g_value(c)
        svg.marker(panel.X(G), panel.Y((leg.recession - con.recession) / r_inf(c.A, c.S, c.B, c.hb)),
                   A_MARKERS[c.A], VERMILLION)
    svg.end_clip()
    svg.border(panel)
    x = a_legend(svg, 540, VERMILLION)
    svg.legend_line(x, 540, "G = 4", GREEN, 1.6, "12 4 2 4")
    svg.save(path)


def plot_dune(runs, path):
    svg = Svg(1000, 600, "A dune before and after the storm")
    c = Case(**DUNE)
    svg.heading("A dune before and after the storm, A = 0.15, S = 5 ft",
                "crest 15 ft, 40 ft wide, faces 1:3, toe 50 ft behind the berm edge; "
                "from INITIAL.DAT and ERODED.DAT")
    slow, fast = dune_K(False), dune_K(True)
    for col, p in enumerate(PLACEMENTS):
        panel = Panel(78 + col * 470, 110, 400, 380, 780, 1180, -4, 17)
        svg.text(panel.left, panel.top - 9, p + " placement", 'font-weight="bold"')
        svg.axes(panel, "distance from the monument (ft)", "elevation above the datum (ft)")
        svg.begin_clip(panel)
        svg.line(panel.left, panel.Y(0), panel.left + panel.width, panel.Y(0), "#000000", 1.0)
        svg.line(panel.left, panel.Y(c.S), panel.left + panel.width, panel.Y(c.S), GREEN, 1.6,
                 "12 4 2 4")
        initial = eroded_profile(runs.folder(("dune", False), p), "INITIAL.DAT")
        svg.polyline(panel, initial, BLUE, 2.0, "7 4")
        svg.polyline(panel, eroded_profile(runs.folder(("dune", False), p)), VERMILLION, 2.6)
        svg.polyline(panel, eroded_profile(runs.folder(("dune", True), p)), GREY, 2.0, "2 3")
        svg.end_clip()
        svg.border(panel)
    svg.legend_line(78, 560, "initial smoothed (pre-storm)", BLUE, 2.0, "7 4")
    svg.legend_line(378, 560, "eroded, K = %g (1/T_S)" % slow, VERMILLION, 2.6)
    svg.legend_line(678, 560, "eroded, K = %g" % fast, GREY, 2.0, "2 3")
    svg.legend_line(78, 580, "peak storm level", GREEN, 1.6, "12 4 2 4")
    svg.legend_line(378, 580, "datum (mean sea level)", "#000000", 1.0)
    svg.save(path)


# --- against a measured dune-erosion test --------------------------------------
#
# Løvås and Tørum (2001), Coastal Engineering 44(1), 37-63: a sand dune in a
# wave flume at scale 1:10, the tests without kelp, at full scale by Froude
# scaling (lengths x10, times x sqrt 10) as the paper gives its volumes.

M = 0.3048  # metres in a foot

FLUME = dict(
    crest_m=4.03,        # flat crest above the slope break (the datum)
    foot_m=1.03,         # dune foot; the front 1:1.5 between them
    crest_width_m=30.0,  # carried landward so that the survey does not bound the erosion
    floor_m=-6.6,        # the flume floor, 1:30 from the datum down to it
    A=0.34,              # ft^1/3: Dean's A of the model sand (D50 0.22 mm) scaled to full size
    XMD=0.1,             # the pre-test beach face, 1:10
    Hm0_m=2.0,           # HBW
    DT=0.79,             # h: a 15-minute run at full scale
)
# Still-water levels above the datum (m) and the measured volume eroded
# above still water (m^3/m, Fig. 11 read by eye, about +-0.5) after 9 runs
# (7.1 h); the same after 20 runs (15.8 h) at the highest level.
FLUME_LEVELS = ((1.10, 5.1), (0.71, 0.95), (0.34, 0.10))
FLUME_LONG = (1.10, 20, 5.7)
FLUME_FACE_M = 3.2            # the level of the measured face retreat
FLUME_FACE_MEASURED = (1.5, 3.9)  # m, the envelope of all tests (Fig. 7)
# Other choices of the two inputs the facts leave most open: A from the
# prototype beaches' sand (about 0.4 mm) or the scaled model sand, and the
# beach-face slope from the pre-test face to the dune front's foot.
FLUME_CHOICES = [(A, m) for A in (0.21, 0.34) for m in (0.1, 0.2, 0.4) if (A, m) != (0.34, 0.1)]


class FlumeCase:
    """The flume's dune at full scale as one profile: a point on every whole
    foot; the level held for `runs` steps of DT."""

    def __init__(self, level_m, runs=9, A=None, XMD=None):
        self.level_m, self.runs = level_m, runs
        self.A = FLUME["A"] if A is None else A
        self.XMD = FLUME["XMD"] if XMD is None else XMD
        self.S = level_m / M
        self.HBW = FLUME["Hm0_m"] / M
        self.hb = 1.25 * self.HBW
        crest = FLUME["crest_m"] / M
        # Eq. 31 for the dune face: B + D the crest above the datum.
        self.K = round(1.0 / flume_time_scale(crest, self.hb, self.HBW, self.A, self.XMD), 4)

    def points(self):
        crest, foot, floor = FLUME["crest_m"] / M, FLUME["foot_m"] / M, FLUME["floor_m"] / M
        top = FLUME["crest_width_m"] / M
        pts = [(0.0, crest), (top, crest)]
        pts += [(top + 1.5 * (crest - z), float(z)) for z in range(math.floor(crest), math.ceil(foot) - 1, -1)]
        x_foot = top + 1.5 * (crest - foot)
        pts.append((x_foot, foot))
        pts += [(x_foot + 10.0 * (foot - z), float(z)) for z in range(math.floor(foot), -1, -1)]
        x_datum = x_foot + 10.0 * foot
        pts += [(x_datum + 30.0 * -z, float(z)) for z in range(-1, math.ceil(floor) - 1, -1)]
        pts.append((x_datum + 30.0 * -floor, floor))
        out = []
        for x, z in pts:
            if not out or abs(out[-1][0] - x) > 1e-6 or abs(out[-1][1] - z) > 1e-6:
                out.append((x, z))
        return out

    def write(self, folder):
        os.makedirs(folder, exist_ok=True)
        pts = self.points()
        survey = "FLM flume dune at full scale\n"
        survey += "%-8s06/2024 %2d%12.3f%12.3f%7.2f\n" % ("R-1", 1, 0.0, 0.0, 0.0)
        survey += "%-8s%-8s%-8s%3d%3d%3d%3d\n" % ("BREAK", "FT", "SEAWARD", len(pts), 0, 0, 0)
        survey += "datum: the slope break of the beach\n"
        for i, (x, z) in enumerate(pts):
            survey += "%7.1f %7.2f" % (x, z)
            if i % 5 == 4 or i + 1 == len(pts):
                survey += "\n"
        real = lambda label, v: "%-20s%10.4f\n" % (label, v)
        integer = lambda label, v: "%-20s%10d\n" % (label, v)
        params = "FLUME DUNE TEST          \n%-25s\n" % ("still water %+.2f m" % self.level_m)
        params += real("A", self.A) + real("K", self.K) + real("XMD", self.XMD)
        params += real("EFACT", 1.0) + integer("IAFIT", 0) + real("HBW", self.HBW)
        params += real("DT", FLUME["DT"]) + real("SPARE", 0.0) + integer("NSURGE", 1)
        params += integer("NHYD", 1) + "GROUP BOUNDS                 1   2\n"
        params += "%7.4f\n%3d\n" % (self.S, self.runs)
        params += "".join("HOUR %4d %10.2f\n" % (i + 1, 1.0) for i in range(self.runs))
        for name, text in (("COUNTY.IN", survey), ("COUNTY.100", params), ("efact5.dat", "   0\n\n")):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)


def flume_x_b(hb, A=FLUME["A"], m=FLUME["XMD"]):
    HSTAR = (f32(0.667) * A ** 1.5 / m) ** 2
    XSTAR = (HSTAR / A) ** 1.5
    face = lambda d: (d - HSTAR) / m + XSTAR if d <= HSTAR else (d / A) ** 1.5
    return face(hb) - face(0.0)


def flume_time_scale(crest, hb, HBW, A=FLUME["A"], m=FLUME["XMD"]):
    """Eq. 31 for the dune face, hours."""
    seconds = 320 * HBW ** 1.5 / (G ** 0.5 * A ** 3) / (1 + hb / crest + m * flume_x_b(hb, A, m) / hb)
    return seconds / 3600.0


def flume_kd(case):
    """Kriebel and Dean for the flume's dune: Eq. 26 with the foot as the
    berm (W = 0, the water at the foot), approached to first order with
    T = 1/K for the test's duration, the dune face retreating as a vertical
    scarp: the volume above still water is the recession times the height
    of the crest above it, m^3/m."""
    crest, foot = FLUME["crest_m"] / M, FLUME["foot_m"] / M
    S, hb, m = case.S, case.hb, FLUME["XMD"]
    R_inf = S * (flume_x_b(hb) - hb / m) / (foot + (crest - foot) + hb - S / 2)
    R = R_inf * (1 - math.exp(-case.K * case.runs * FLUME["DT"]))
    return R * (crest - S) * M * M, R * M


def profile_at(pts, x):
    for (x0, z0), (x1, z1) in zip(pts, pts[1:]):
        if x0 <= x <= x1 and x1 > x0:
            return z0 + (z1 - z0) * (x - x0) / (x1 - x0)
    return None


def above_level(initial, eroded, level, dx=0.05):
    """Sand eroded and laid down above `level`, m^3/m, between the two
    profiles, in vertical slices of dx ft (landward of its first point the
    eroded profile is taken level with it)."""
    lost = laid = 0.0
    x, end = initial[0][0], initial[-1][0]
    while x < end:
        zi = profile_at(initial, x)
        ze = profile_at(eroded, x)
        if ze is None and x < eroded[0][0]:
            ze = eroded[0][1]
        if zi is not None and ze is not None:
            part = max(0.0, max(zi, ze) - max(min(zi, ze), level)) * dx
            if zi > ze:
                lost += part
            else:
                laid += part
        x += dx
    return lost * M * M, laid * M * M


def face_position(pts, z):
    """Where the profile first falls through elevation z, going seaward."""
    for (x0, z0), (x1, z1) in zip(pts, pts[1:]):
        if z0 >= z > z1:
            return x0 + (x1 - x0) * (z0 - z) / (z0 - z1)
    return None


def flume_runs(binary, workdir):
    """Each level (and the long test) under both placements: volume eroded
    and laid down above still water, face retreat at +3.2 m."""
    cases = [FlumeCase(level) for level, _ in FLUME_LEVELS] + [FlumeCase(FLUME_LONG[0], FLUME_LONG[1])]
    cases += [FlumeCase(FLUME_LEVELS[0][0], A=A, XMD=m) for A, m in FLUME_CHOICES]
    out = {}
    for p in PLACEMENTS:
        folders = []
        for i, c in enumerate(cases):
            folder = os.path.join(workdir, "flume-%s-%d" % (p, i))
            c.write(folder)
            folders.append(folder)
        done = subprocess.run([binary, "--placement=" + p] + folders, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit("%s failed:\n%s" % (binary, done.stderr))
        for c, folder in zip(cases, folders):
            initial, eroded = eroded_profile(folder, "INITIAL.DAT"), eroded_profile(folder)
            lost, laid = above_level(initial, eroded, c.S)
            z = FLUME_FACE_M / M
            retreat = (face_position(initial, z) - face_position(eroded, z)) * M
            out[p, c.level_m, c.runs, c.A, c.XMD] = dict(lost=lost, laid=laid, retreat=retreat,
                                             warned="survey" in done.stderr)
    return cases, out


def flume_case_text(cases):
    c = cases[0]
    crest, foot = FLUME["crest_m"] / M, FLUME["foot_m"] / M
    pts = c.points()
    return ("- Profile (COUNTY.IN, feet): a flat crest at +%.2f ft (+%.2f m) from the monument to "
            "%.1f ft, the dune front at 1:1.5 down to its foot at +%.2f ft (+%.2f m), the beach "
            "at 1:10 down to the datum, the slope break, then 1:30 to the flume floor at %.2f ft; "
            "%d points, one on every whole foot. The flume's crest was at least 5.9 m wide; here "
            "it runs %.0f m landward, so that the survey does not bound the erosion.\n"
            "- COUNTY.100: A = %.2f ft^1/3 (Dean's A of the model sand, D50 0.22 mm, scaled to "
            "full size by Froude scaling), IAFIT = 0, XMD = %.1f (the pre-test beach face), "
            "HBW = %.2f ft (Hm0 = %.1f m), K = 1/T_S = %s per hour (Eq. 31 for the dune face, "
            "T_S = %.2f h), DT = %.2f h (one 15-minute run at full scale); efact5.dat empty.\n"
            "- Storm: the still-water level held for %d steps (%.1f h) at +%.2f, +%.2f and +%.2f m "
            "above the datum, and for %d steps (%.1f h) at +%.2f m; the level is the range's "
            "peak storm tide.\n"
            "- Read from INITIAL.DAT and ERODED.DAT: the volume eroded and the volume laid down "
            "above still water (vertical slices of 0.05 ft), and the retreat of the dune face at "
            "+%.1f m.\n"
            % (crest, FLUME["crest_m"], FLUME["crest_width_m"] / M, foot, FLUME["foot_m"],
               FLUME["floor_m"] / M, len(pts), FLUME["crest_width_m"], FLUME["A"], FLUME["XMD"],
               c.HBW, FLUME["Hm0_m"], "%g" % c.K, 1.0 / c.K, FLUME["DT"], c.runs, c.runs * FLUME["DT"],
               FLUME_LEVELS[0][0], FLUME_LEVELS[1][0], FLUME_LEVELS[2][0], FLUME_LONG[1],
               FLUME_LONG[1] * FLUME["DT"], FLUME_LONG[0], FLUME_FACE_M))


def flume_key(p, c):
    return p, c.level_m, c.runs, c.A, c.XMD


def flume_table(cases, out):
    rows = []
    base = [c for c in cases if (c.A, c.XMD) == (FLUME["A"], FLUME["XMD"])]
    for c in base:
        measured = FLUME_LONG[2] if c.runs == FLUME_LONG[1] else dict(FLUME_LEVELS)[c.level_m]
        kd_v, _ = flume_kd(c)
        leg, con = out[flume_key("legacy", c)], out[flume_key("conserving", c)]
        rows.append(["+%.2f" % c.level_m, "%.1f" % (c.runs * FLUME["DT"]), f2(measured),
                     "%s (%s×)" % (f1(leg["lost"]), "%.0f" % (leg["lost"] / measured) if leg["lost"] / measured >= 10 else "%.1f" % (leg["lost"] / measured)),
                     "%s (%s×)" % (f1(con["lost"]), "%.0f" % (con["lost"] / measured) if con["lost"] / measured >= 10 else "%.1f" % (con["lost"] / measured)),
                     "%s (%.1f×)" % (f1(kd_v), kd_v / measured),
                     "%s / %s" % (f1(leg["laid"]), f1(con["laid"]))])
    head = table(["still water (m above the datum)", "hours", "measured eroded above still water "
                  "(m³/m)", "legacy", "conserving", "Kriebel-Dean", "model laid down above still "
                  "water, legacy / conserving (measured 0.7-1.3)"], rows)
    face = []
    for c in cases[:1]:
        _, kd_r = flume_kd(c)
        face.append(["+%.1f m, +%.2f m still water, %.1f h" % (FLUME_FACE_M, c.level_m, c.runs * FLUME["DT"]),
                     "%.1f-%.1f" % FLUME_FACE_MEASURED, f1(out[flume_key("legacy", c)]["retreat"]),
                     f1(out[flume_key("conserving", c)]["retreat"]), f1(kd_r)])
    choices = []
    for c in [base[0]] + [c for c in cases if (c.A, c.XMD) != (FLUME["A"], FLUME["XMD"])]:
        choices.append(["%.2f" % c.A, "%.1f" % c.XMD, "%g" % c.K,
                        f1(out[flume_key("legacy", c)]["lost"]), f1(out[flume_key("conserving", c)]["lost"])])
    return (head + "\n" + table(["retreat of the dune face (m)", "measured (all tests)", "legacy",
                                  "conserving", "Kriebel-Dean (vertical scarp)"], face)
            + "\nThe same test (+%.2f m, 7.1 h, measured %s m³/m) with other choices of A and XMD "
              "(K = 1/T_S again for each):\n\n" % (FLUME_LEVELS[0][0], f2(FLUME_LEVELS[0][1]))
            + table(["A (ft^1/3)", "XMD", "K (1/h)", "legacy eroded above still water (m³/m)",
                     "conserving"], choices))


def flume_reading(cases, out):
    """The figures the reading of the flume case rests on, from its runs:
    the ratio to the measurement at the test's level, how each falls with
    the level, the face retreat and the other choices of A and XMD."""
    base = [c for c in cases if (c.A, c.XMD) == (FLUME["A"], FLUME["XMD"]) and c.runs != FLUME_LONG[1]]
    top = base[0]
    measured = dict(FLUME_LEVELS)
    leg = [out[flume_key("legacy", c)]["lost"] for c in base]
    con = [out[flume_key("conserving", c)]["lost"] for c in base]
    kd = [flume_kd(c)[0] for c in base]
    meas = [measured[c.level_m] for c in base]
    same = all(abs(a - b) <= 0.05 * max(a, b, 1e-9) for a, b in zip(leg, con))
    drops = ["%.2f" % (top.level_m - c.level_m) for c in base[1:]]

    def share(values):
        return " and ".join("%.0f %%" % (100 * v / values[0]) for v in values[1:])

    others = [c for c in cases if (c.A, c.XMD) != (FLUME["A"], FLUME["XMD"])]
    def lost(c):
        return out[flume_key("legacy", c)]["lost"]

    own_a = sorted((c for c in others if c.A == FLUME["A"]), key=lambda c: c.XMD)
    beach_a = [c for c in others if c.A != FLUME["A"]]
    beach = [lost(c) for c in beach_a]
    return ("- At the test's own level (+%.2f m, %.1f h) the model erodes %.1f times what was "
            "measured (legacy %s, conserving %s m³/m against %s): %s. Kriebel-Dean gives %.1f times.\n"
            "- As the still water falls by %s m, the measured erosion falls to %s of it, the "
            "model's (legacy) to %s, Kriebel-Dean's to %s.\n"
            "- The dune face at +%.1f m retreats %s m in the model (legacy), %s m by Kriebel-Dean, "
            "against %.1f-%.1f m measured.\n"
            "- With the scaled model sand's A = %.2f, a beach-face slope XMD of %s erodes %s m³/m; "
            "with the prototype beaches' A = %.2f every slope from %.1f to %.1f erodes %s-%s m³/m "
            "(the last table).\n"
            % (top.level_m, top.runs * FLUME["DT"], leg[0] / meas[0], f1(leg[0]), f1(con[0]), f2(meas[0]),
               "both placements give the same within 5 %" if same else "the placements differ",
               kd[0] / meas[0],
               " and ".join(drops), share(meas), share(leg), share(kd),
               FLUME_FACE_M, f1(out[flume_key("legacy", top)]["retreat"]), f1(flume_kd(top)[1]),
               FLUME_FACE_MEASURED[0], FLUME_FACE_MEASURED[1],
               FLUME["A"], " and ".join("%.1f" % c.XMD for c in own_a),
               " and ".join(f1(lost(c)) for c in own_a),
               beach_a[0].A, min(c.XMD for c in beach_a), max(c.XMD for c in beach_a),
               f1(min(beach)), f1(max(beach))))


def plot_flume(cases, out, path):
    svg = Svg(1000, 560, "Measured and modelled dune erosion against the still-water level")
    svg.heading("A flume dune at full scale: volume eroded above still water, 7.1 h",
                "Løvås and Tørum (2001), tests without kelp; the model (both placements) and "
                "Kriebel-Dean with the same inputs")
    panel = Panel(110, 110, 560, 370, 0.2, 1.2, 0, 16)
    svg.axes(panel, "still-water level above the slope break (m)", "eroded above still water (m³/m)")
    svg.begin_clip(panel)
    levels = [c for c in cases if c.runs == 9 and (c.A, c.XMD) == (FLUME["A"], FLUME["XMD"])]
    series = [("measured", [(c.level_m, dict(FLUME_LEVELS)[c.level_m]) for c in levels], "#000000", "square", None),
              ("legacy", [(c.level_m, out[flume_key("legacy", c)]["lost"]) for c in levels], BLUE, "circle", "7 4"),
              ("conserving", [(c.level_m, out[flume_key("conserving", c)]["lost"]) for c in levels], VERMILLION, "triangle", None),
              ("Kriebel-Dean", [(c.level_m, flume_kd(c)[0]) for c in levels], GREEN, "diamond", "2 3")]
    for name, pts, colour, kind, dash in series:
        pts = sorted(pts)
        svg.polyline(panel, pts, colour, 2.0, dash)
        for x, y in pts:
            svg.marker(panel.X(x), panel.Y(y), kind, colour)
    for c in levels:  # the measurement read by eye, about +-0.5
        m = dict(FLUME_LEVELS)[c.level_m]
        svg.line(panel.X(c.level_m), panel.Y(max(m - 0.5, 0)), panel.X(c.level_m), panel.Y(m + 0.5), "#000000", 1.2)
    svg.end_clip()
    svg.border(panel)
    y = 150
    for name, _, colour, kind, dash in series:
        svg.legend_marker(700, y, name, kind, colour)
        y += 24
    svg.text(700, y + 10, "measured: read from the paper's")
    svg.text(700, y + 28, "figure by eye, about \u00b10.5 m\u00b3/m")
    svg.save(path)


# --- the response to a higher storm tide -------------------------------------

OFFSETS = [0.25 * i for i in range(13)]  # --storm-tide-offset, 0 to 3 ft
GENERATED = ((200, 1), (1000, 1))        # generated counties: profiles, seed


def offset_runs(binary, county, workdir, tag):
    """profiles.csv of the county at every offset under both placements:
    {(placement, offset): rows}."""
    import concurrent.futures
    import csv

    def one(p, o):
        folder = os.path.join(workdir, "tide-%s-%s-%g" % (tag, p, o))
        done = subprocess.run([binary, "--placement=" + p, "--storm-tide-offset", "%g" % o,
                               "--csv", "--jobs", "1", "--out", folder, county],
                              stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit("%s failed:\n%s" % (binary, done.stderr))
        with open(os.path.join(folder, "profiles.csv"), newline="") as f:
            return list(csv.DictReader(f))

    # The runs are independent: a few side by side, most of their time being
    # the file system's.
    keys = [(p, o) for p in PLACEMENTS for o in OFFSETS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return dict(zip(keys, pool.map(lambda k: one(*k), keys)))


def tide_figures(out):
    """Per placement: each profile's volumes over the offsets, the profiles
    whose volume falls by more than 5 % from one offset to the next, those
    the survey limits or the tide overtops at some offset, and the sums."""
    fig = {}
    for p in PLACEMENTS:
        rows = [out[p, o] for o in OFFSETS]
        n = len(rows[0])
        vols = [[float(r[i]["volume_cy_per_ft"]) for r in rows] for i in range(n)]
        limited = [i for i in range(n) if any(r[i]["erosion_at_survey_end"] == "1" for r in rows)]
        topped = [i for i in range(n) if any(r[i]["overtopped"] == "1" for r in rows)]
        free = [i for i in range(n) if i not in set(limited) | set(topped)]
        fig[p] = dict(n=n, vols=vols, names=[r["range"] for r in rows[0]],
                      falls=[i for i in range(n) if any(b < 0.95 * a for a, b in zip(vols[i], vols[i][1:]))],
                      limited=limited, free=free,
                      less=[i for i in free if vols[i][-1] < vols[i][0]],
                      sums=[sum(v[k] for v in vols) for k in range(len(OFFSETS))])
    return fig


def storm_tide_text(binary, root, workdir):
    lines = []
    example = tide_figures(offset_runs(binary, os.path.join(root, "examples", "county"), workdir, "ex"))
    counties = []
    for n, seed in GENERATED:
        folder = os.path.join(workdir, "generated-%d" % n)
        subprocess.run([sys.executable, os.path.join(root, "bench", "make_county.py"), "--profiles",
                        str(n), "--seed", str(seed), folder], check=True)
        counties.append((n, seed, tide_figures(offset_runs(binary, folder, workdir, "g%d" % n))))
    big_n, big_seed, big = counties[-1]
    leg = big["legacy"]
    # The legacy profile of the largest county, free of the survey and of
    # overtopping, whose volume moves up and down the most over the offsets.
    def variation(v):
        return sum(abs(b - a) for a, b in zip(v, v[1:])) / max(max(v), 1e-9)
    pick = max(leg["free"] or range(leg["n"]), key=lambda i: variation(leg["vols"][i]))
    lines.append("- Measured with `--storm-tide-offset` 0 to 3 ft by 0.25 ft on the example county and "
                 "on counties generated by `bench/make_county.py` (%s).\n"
                 % ", ".join("%d profiles, seed %d" % (n, seed) for n, seed, _ in counties))
    lines.append("- Under the legacy placement a profile's volume jumps from one step to the next: %s "
                 "of the %d-profile county goes %s yd³/ft for 0 to 3 ft.\n"
                 % (leg["names"][pick], big_n, ", ".join("%.1f" % v for v in leg["vols"][pick])))
    lines.append("- Profiles whose volume falls by more than 5 %% from one offset to the next somewhere: "
                 "under the legacy placement %s, under the conserving one %s.\n"
                 % ("; ".join("%d of %d" % (len(f["legacy"]["falls"]), n) for n, _, f in counties),
                    "; ".join("%d of %d" % (len(f["conserving"]["falls"]), n) for n, _, f in counties)))
    cells = []
    for n, _, f in counties:
        cells.append("%d-profile county: legacy %d of %d, conserving %d of %d"
                     % (n, len(f["legacy"]["less"]), len(f["legacy"]["free"]),
                        len(f["conserving"]["less"]), len(f["conserving"]["free"])))
    lines.append("- Among the profiles neither overtopped nor limited by the survey at any offset, those "
                 "that erode less at +3 ft than at 0: %s.\n" % "; ".join(cells))
    def limited_less(f):
        return sum(1 for i in f["limited"] if f["vols"][i][-1] < f["vols"][i][0])

    def falls_limited(f):
        return sum(1 for i in f["falls"] if i in set(f["limited"]))
    lines.append("- Where the erosion reaches the landward end of the survey, the survey, not the storm, "
                 "bounds the volume, which can then fall as the level rises. Profiles the survey limits "
                 "at some offset, and of them those that erode less at +3 ft than at 0: %s.\n"
                 % "; ".join("%d-profile county: legacy %d (%d less), conserving %d (%d less)"
                             % (n, len(f["legacy"]["limited"]), limited_less(f["legacy"]),
                                len(f["conserving"]["limited"]), limited_less(f["conserving"]))
                             for n, _, f in counties))
    lines.append("- Of the conserving placement's profiles whose volume falls by more than 5 %% somewhere, "
                 "those the survey limits: %s.\n"
                 % "; ".join("%d of %d (%d-profile county)"
                             % (falls_limited(f["conserving"]), len(f["conserving"]["falls"]), n)
                             for n, _, f in counties))
    for p in PLACEMENTS:
        sums = example[p]["sums"]
        dips = [OFFSETS[k + 1] for k in range(len(sums) - 1) if sums[k + 1] < sums[k]]
        lines.append("- The example county's sum of volumes, %s: %s yd³/ft for 0 to 3 ft%s.\n"
                     % (p, ", ".join("%.1f" % v for v in sums),
                        "; it dips at " + ", ".join("+%g ft" % d for d in dips) if dips else "; it rises at every step"))
    lines.append("- Kriebel and Dean's recession grows with the level: Eq. 22 rises with S wherever "
                 "S < 2 (B + h_b), as on every beach of this page.\n")
    return "".join(lines)


# --- what the page claims, measured ------------------------------------------

def within(r):
    return 0.8 <= r <= 1.2


def claims(runs, grid):
    """The figures behind the page's claims about the legacy and the
    conserving placement, from the grid of berm storms, the held levels and
    the time-step sweep."""
    lines = []
    held = [(A, S, runs(("held-berm", A, S), "legacy").recession) for A in HELD_A for S in HELD_S]
    none = [(A, S) for A, S, R in held if R == 0.0]
    lines.append("- A level held at its peak for 40 steps at K = 0.05 per hour, DT = 1 h, erodes "
                 "nothing at all under the legacy placement for %d of %d berms of the page's kind "
                 "(A %s, S %s ft, B = S + 2.5 ft): %s. Whether it does depends on where HSTAR "
                 "(set by A and XMD) falls between the whole-foot contours below the water level, "
                 "not on the storm's height.\n"
                 % (len(none), len(held), "/".join("%g" % a for a in HELD_A),
                    "/".join("%g" % v for v in HELD_S),
                    "; ".join("A = %g at S = %s ft" % (A, ", ".join("%g" % S for a, S in none if a == A))
                              for A in sorted({a for a, _ in none})) or "none"))
    fast = [t for t in grid if t[0].K == 1.0]
    lines.append("- Fast response (K = 1 per hour, RFAC 0.39-0.86): legacy %d of %d storms within "
                 "±20 %% of Kriebel and Dean, conserving %d of %d.\n"
                 % (sum(within(l.recession / kd_peak(c)) for c, l, _ in fast), len(fast),
                    sum(within(k.recession / kd_peak(c)) for c, _, k in fast), len(fast)))
    dts = [runs(("DT", DT), "conserving").recession for DT in (0.3, 0.5, 1.0, 2.0, 3.0)]
    lines.append("- The conserving placement's recession whatever the time step: %s-%s ft for DT "
                 "0.3-3 h (A = 0.15, K = 0.05 per hour), the largest %.1f %% above the smallest.\n"
                 % (f1(min(dts)), f1(max(dts)), 100 * (max(dts) / min(dts) - 1)))
    cells = []
    for A in HELD_A:
        slow = [t for t in grid if t[0].A == A and t[0].K <= 0.05]
        cells.append("A = %.2f: %d of %d" % (A, sum(within(l.recession / kd_peak(c)) for c, l, _ in slow),
                                             len(slow)))
    lines.append("- Slow response (K = 0.02 and 0.05 per hour), legacy storms within ±20 %% of "
                 "Kriebel and Dean by A: %s. The legacy deficit depends on A as much as on K.\n"
                 % "; ".join(cells))
    misses = [c for c, _, k in grid if not within(k.recession / kd_peak(c))]
    if misses:
        ratios = {}
        for c in misses:
            key = (c.A, c.S, c.B)
            if key not in ratios:
                ratios[key] = exact_balance(c.A, c.S, c.B, c.hb, steps=1000)[0] / r_inf(c.A, c.S, c.B, c.hb)
        lines.append("- The conserving placement's %d misses of %d: K %s per hour, storm tides of "
                     "%s ft, where the model's own exact equilibrium is %s-%s of Eq. 22 (the closed "
                     "form has no step at the breaking depth).\n"
                     % (len(misses), len(grid),
                        "/".join("%g" % k for k in sorted({c.K for c in misses})),
                        "/".join("%g" % v for v in sorted({c.S for c in misses})),
                        f2(min(ratios.values())), f2(max(ratios.values()))))
    return "".join(lines)


def gauss_table(runs):
    rows, counts = [], {}
    for p in PLACEMENTS:
        ratios = []
        for (key, c) in gauss_cases():
            ratios.append(runs(key, p).recession / (r_inf(c.A, c.S, c.B, c.hb) * kd_gauss_ratio(c.K, c.TD)))
        counts[p] = (sum(within(r) for r in ratios), len(ratios), min(ratios), max(ratios))
    Ks = sorted({c.K for _, c in gauss_cases()})
    rows.append(["Gaussian surge, T_D %g-%g h, K = 1/T_S (%g-%g per hour)"
                 % (GAUSS_TD[0], GAUSS_TD[-1], Ks[0], Ks[-1]), str(counts["legacy"][1])]
                + ["%d (%s – %s)" % (counts[p][0], f2(counts[p][2]), f2(counts[p][3])) for p in PLACEMENTS])
    return rows


def storm_shape_table(runs, grid):
    """The sin² grid beside the Gaussian surges."""
    rows = []
    cells = ["sin², T_D 36 h, K 0.02-1 per hour (the grid)", str(len(grid))]
    for which in (1, 2):
        ratios = [t[which].recession / kd_peak(t[0]) for t in grid]
        cells.append("%d (%s – %s)" % (sum(within(r) for r in ratios), f2(min(ratios)), f2(max(ratios))))
    rows.append(cells)
    rows += gauss_table(runs)
    return table(["storms", "count", "legacy within ±20 % (R/K&D range)",
                  "conserving within ±20 % (R/K&D range)"], rows)


# --- the page -----------------------------------------------------------------

def fill(page, name, content):
    start, end = "<!-- %s -->\n" % name, "<!-- end %s -->" % name
    i, j = page.index(start) + len(start), page.index(end)
    return page[:i] + content + page[j:]


def commit_of(root):
    try:
        head = subprocess.run(["git", "-C", root, "rev-parse", "--short=12", "HEAD"],
                              capture_output=True, text=True, check=True).stdout.strip()
        dirty = subprocess.run(["git", "-C", root, "status", "--porcelain", "--", "src"],
                               capture_output=True, text=True, check=True).stdout.strip()
        return head + (" with uncommitted changes to src/" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown (not a git checkout)"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=os.path.join(root, "build", "Release", "dune-erosion"))
    ap.add_argument("--page", default=os.path.join(root, "doc", "validation.md"))
    ap.add_argument("--plots", default=here, help="folder of the five SVG plots")
    ap.add_argument("--check", action="store_true",
                    help="write nothing; exit 1 when the page's tables or plots differ from a fresh run")
    args = ap.parse_args()
    version = subprocess.run([args.binary, "--version"], capture_output=True, text=True,
                             check=True).stdout.strip()

    with tempfile.TemporaryDirectory() as work:
        runs = Runs(args.binary, work)
        K08 = collect(runs)
        runs.run()
        g_md, grid = g_table(runs)
        dune_md, rd = dune_table(runs)
        summary = grid_summary(grid)
        # A check draws the plots aside and compares them with the page's.
        plots = os.path.join(work, "plots") if args.check else args.plots
        os.makedirs(plots, exist_ok=True)
        plot_ratio_vs_beta(grid, os.path.join(plots, "ratio_vs_beta.svg"))
        plot_through_storm(runs, os.path.join(plots, "through_storm.svg"))
        plot_deficit_vs_G(grid, os.path.join(plots, "deficit_vs_G.svg"))
        plot_dune(runs, os.path.join(plots, "dune.svg"))

        with open(args.page) as f:
            page = original = f.read()
        page = fill(page, "made-from", "Made from commit %s (%s) by `doc/validation/make_validation.py`.\n"
                    % (commit_of(root), version))
        page = fill(page, "baseline", baseline_table(runs))
        page = fill(page, "k-sweep", k_table(runs, K08))
        page = fill(page, "dt-sweep", dt_table(runs))
        page = fill(page, "duration-sweep", td_table(runs))
        page = fill(page, "dune", dune_md)
        page = fill(page, "g-table", g_md)
        held = runs(("held", 0.05), "legacy"), runs(("held", 0.05), "conserving")
        datum = runs(("datum",), "legacy"), runs(("datum",), "conserving")
        lines = []
        for p in PLACEMENTS:
            inside, n, lo, hi, a_lo, a_hi, kept = summary[p]
            lines.append("- %s: %d of %d storms within ±20 %% of Kriebel and Dean (R/K&D %s – %s); "
                         "area2/area4 %s – %s, 1.00 ± 0.005 in %d of %d.\n"
                         % (p, inside, n, f2(lo), f2(hi), f2(a_lo), f2(a_hi), kept, n))
        exact = exact_balance(0.15, 4, 6.5, 10.0)[0]
        lines.append("- A level held for 40 steps at K = 0.05 per hour, DT = 1 h (A = 0.15, S = 4 ft): "
                     "legacy %s ft, conserving %s ft of recession; the exact balance is %s ft, and "
                     "40 steps of RFAC %s go 1 − (1 − RFAC)^40 = %s of the way to it.\n"
                     % (f1(held[0].recession), f1(held[1].recession), f1(exact),
                        f3(rfac(0.05, 1.0)), f2(1 - (1 - rfac(0.05, 1.0)) ** 40)))
        above = [sorted(z for z in r.moved if z >= 0) for r in datum]
        lines.append("- Storm level at the datum: volume %s (legacy) and %s (conserving); contours "
                     "at or above the datum that moved: %s (legacy), %s (conserving).\n"
                     % (f2(datum[0].volume), f2(datum[1].volume),
                        ", ".join("%+d ft" % z for z in above[0]) or "none",
                        ", ".join("%+d ft" % z for z in above[1]) or "none"))
        lines.append("- Dune case: Eq. 26 gives R_d = %s ft.\n" % f1(rd))
        page = fill(page, "summary", "".join(lines))
        page = fill(page, "claims", claims(runs, grid))
        page = fill(page, "storm-tide", storm_tide_text(args.binary, root, work))
        flume_cases, flume = flume_runs(args.binary, work)
        page = fill(page, "flume-case", flume_case_text(flume_cases))
        page = fill(page, "flume", flume_table(flume_cases, flume))
        page = fill(page, "flume-reading", flume_reading(flume_cases, flume))
        plot_flume(flume_cases, flume, os.path.join(plots, "flume_levels.svg"))
        page = fill(page, "storm-shapes", storm_shape_table(runs, grid))
        if args.check:
            # The commit the page names is always an earlier one: only the
            # measurements must agree.
            stale = fill(page, "made-from", "") != fill(original, "made-from", "")
            if stale:
                sys.exit("%s: the tables differ from a fresh run; run %s and commit the page"
                         % (args.page, os.path.relpath(__file__, root)))
            for name in sorted(os.listdir(plots)):
                with open(os.path.join(plots, name), "rb") as fresh:
                    drawn = fresh.read()
                try:
                    with open(os.path.join(args.plots, name), "rb") as kept:
                        same = kept.read() == drawn
                except FileNotFoundError:
                    same = False
                if not same:
                    sys.exit("%s: differs from a fresh run; run %s and commit the plots"
                             % (os.path.join(args.plots, name), os.path.relpath(__file__, root)))
            print("%s: the tables and plots agree with a fresh run" % args.page)
            return
    with open(args.page, "w") as f:
        f.write(page)
    print("wrote %s and 5 plots in %s" % (args.page, args.plots))


if __name__ == "__main__":
    main()

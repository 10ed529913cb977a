#!/usr/bin/env python3
"""Generates the parking mode: "SampleScene 2" and its forty level files.

    python3 scripts/gen_parking.py            # writes into content/ of this checkout
    python3 scripts/gen_parking.py --out DIR  # writes the same files under DIR/content/

One seeded random generator per level, so a run always writes the same bytes; the test suite
regenerates into a temporary folder and compares. Edit this script, not its output.

Written files (all under content/):
  scenes/SampleScene 2.json     the parking scene: buses, cameras, the level manager, panels, HUD
  scenes/parking/LevelNN.json   one level root each (included by the scene), hidden until chosen
  prefabs/ParkingBus0..2.json   the three player buses with the parking rules, made from the city's
                                bus prefabs (same models, same shared paint materials)

Every level is laid out around the bus's start: the bus stands at the origin facing +z. A level is
first a drive: legs (straight or arc, forward or reverse) that the bus's rear axle follows
exactly, with arcs no tighter than the bus can turn. The swept body along that drive is the space
kept free; obstacles are then placed along both sides of it at the level's clearance (which
shrinks as the levels go on) and rejected when they come closer. So each level is winnable by
construction, and the route hint the autopilot follows is that same drive.
"""
import argparse
import copy
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_city import (box_collider, box_mesh, button, call, define_materials, icon, image, obj,  # noqa: E402
                      panel, plane_mesh, renderer, rounded, text, ui)
from scenejson import r2, write  # noqa: E402

SEED = 40_2612
LEVELS = 40
MANAGER = "GameManager"
MORE_GAMES = "https://parvolo.example.org/games"

# --- the bus, as the city's prefabs build it --------------------------------------------------------
HALF_W = 1.25        # half the body's width
BODY_FRONT = 6.0     # body ends, from the bus's origin (between the axles)
BODY_REAR = 6.0
REAR_AXLE = 3.4      # the rear axle is this far behind the origin
WHEELBASE = 7.0
MIN_RADIUS = WHEELBASE / math.tan(math.radians(31))  # rear axle at full lock, about 11.65 m
START_Y = 0.05

# --- materials --------------------------------------------------------------------------------------
MATERIALS = {
    "ParkingGrass": {"color": "#ffffff", "mainTexture": {"texture": "grass", "color": "#5c9442", "seed": 4}},
    "ParkingAsphalt": {"color": "#ffffff", "mainTexture": {"texture": "asphalt", "color": "#44464a", "seed": 9}},
    "ParkingLine": {"color": "#f4f4ec"},
    "ParkingBay": {"color": "#ffd21e"},
    "ParkingCone": {"color": "#ffffff"},
    "ParkingBarrier": {"color": "#ffffff"},
    "ParkingCar": {"color": "#ffffff"},
    "ParkingConcrete": {"color": "#b9b5ac"},
    "ParkingFence": {"color": "#8c9298"},
    "ParkingCrate": {"color": "#b07a3c"},
    "ParkingBollard": {"color": "#f0c020"},
    "ParkingGatePost": {"color": "#50565c"},
    "ParkingBoom": {"mainTexture": {"texture": "stripes", "colors": ["#e02a20", "#f4f4f4"], "band": 16,
                                    "vertical": True}},
    "ParkingTree": {"color": "#ffffff"},
    "ParkingLamp": {"color": "#ffffff"},
    "ParkingCoin": {"color": "#ffc81e", "unlit": True},
}
CAR_PAINTS = ["#c03030", "#2a5db0", "#f0f0f0", "#202428", "#e0b020", "#3a8a4a", "#9aa3ad", "#7a2a8a",
              "#e06a20", "#30a0b0"]
CAR_LENGTHS = [4.3, 3.8, 4.8, 4.9]


# --- plane geometry (x, z) --------------------------------------------------------------------------

def heading(psi):
    """Unit vector of a yaw in degrees: 0 is +z, 90 is +x (the engine's Euler y)."""
    a = math.radians(psi)
    return (math.sin(a), math.cos(a))


def local_to_world(cx, cz, psi, x, z):
    a = math.radians(psi)
    return (cx + x * math.cos(a) + z * math.sin(a), cz - x * math.sin(a) + z * math.cos(a))


def rect(cx, cz, psi, half_x, half_z):
    """Corners of a rectangle centred at (cx, cz), turned by psi, half sizes along its own x and z."""
    return [local_to_world(cx, cz, psi, sx * half_x, sz * half_z) for sx, sz in ((-1, -1), (1, -1), (1, 1), (-1, 1))]


def _project(poly, ax, az):
    d = [p[0] * ax + p[1] * az for p in poly]
    return min(d), max(d)


def _overlap(a, b):
    for poly in (a, b):
        for i in range(len(poly)):
            x0, z0 = poly[i]
            x1, z1 = poly[(i + 1) % len(poly)]
            ax, az = z0 - z1, x1 - x0
            amin, amax = _project(a, ax, az)
            bmin, bmax = _project(b, ax, az)
            if amax < bmin or bmax < amin:
                return False
    return True


def poly_distance(a, b):
    """Distance between two convex polygons; 0 when they overlap."""
    if _overlap(a, b):
        return 0.0
    best = float("inf")
    for p, q in ((a, b), (b, a)):
        n = len(q)
        for i in range(n):
            ax, az = q[i]
            bx, bz = q[(i + 1) % n]
            dx, dz = bx - ax, bz - az
            ll = dx * dx + dz * dz
            for vx, vz in p:
                t = ((vx - ax) * dx + (vz - az) * dz) / ll if ll else 0.0
                t = 0.0 if t < 0 else 1.0 if t > 1 else t
                ex, ez = vx - ax - t * dx, vz - az - t * dz
                d = ex * ex + ez * ez
                if d < best:
                    best = d
    return math.sqrt(best)


# --- the drive ----------------------------------------------------------------------------------------

class Pose:
    __slots__ = ("x", "z", "psi", "reverse")

    def __init__(self, x, z, psi, reverse):
        self.x, self.z, self.psi, self.reverse = x, z, psi, reverse

    def origin(self):
        hx, hz = heading(self.psi)
        return (self.x + hx * REAR_AXLE, self.z + hz * REAR_AXLE)

    def body(self, grow=0.0):
        ox, oz = self.origin()
        return rect(ox, oz, self.psi, HALF_W + grow, (BODY_FRONT + BODY_REAR) / 2 + grow)


def straight(length, reverse=False):
    return ("S", length, 0.0, reverse)


def arc(turn, radius, reverse=False):
    """A turn of `turn` degrees of heading (+ toward +x) on a circle of `radius` for the rear axle."""
    assert radius >= MIN_RADIUS + 1.5, radius
    return ("T", radius * math.radians(abs(turn)), turn, reverse)


def drive(legs, step=0.25):
    """Rear-axle poses along the legs, from the start, every `step` metres; and each leg's end index."""
    pose = Pose(0.0, -REAR_AXLE, 0.0, False)
    poses = [pose]
    ends = []
    for kind, length, turn, reverse in legs:
        n = max(1, int(math.ceil(length / step)))
        ds, dpsi = length / n, turn / n
        sign = -1.0 if reverse else 1.0
        x, z, psi = pose.x, pose.z, pose.psi
        for _ in range(n):
            hx, hz = heading(psi + dpsi / 2)
            x += sign * hx * ds
            z += sign * hz * ds
            psi += dpsi
            poses.append(Pose(x, z, psi, reverse))
        pose = poses[-1]
        ends.append(len(poses) - 1)
    return poses, ends


class Swept:
    """The bus's body at every pose of the drive, for clearance tests. Bodies are grouped in chunks
    with a bounding circle each, so a far obstacle is dismissed without touching its bodies."""

    CHUNK = 8

    def __init__(self, poses):
        self.rects = [p.body() for p in poses[::4] + [poses[-1]]]
        self.chunks = []
        for k in range(0, len(self.rects), self.CHUNK):
            part = self.rects[k:k + self.CHUNK]
            pts = [c for r in part for c in r]
            cx = sum(p[0] for p in pts) / len(pts)
            cz = sum(p[1] for p in pts) / len(pts)
            radius = max(math.hypot(p[0] - cx, p[1] - cz) for p in pts)
            self.chunks.append((cx, cz, radius, part))
        xs = [c[0] for r in self.rects for c in r]
        zs = [c[1] for r in self.rects for c in r]
        self.bounds = (min(xs), min(zs), max(xs), max(zs))

    BODY_RADIUS = math.hypot(HALF_W, (BODY_FRONT + BODY_REAR) / 2)

    def clearance(self, poly, limit):
        """Distance from poly to the swept body, or `limit` when it is at least that far."""
        cx = sum(p[0] for p in poly) / len(poly)
        cz = sum(p[1] for p in poly) / len(poly)
        own = max(math.hypot(p[0] - cx, p[1] - cz) for p in poly)
        near = sorted((math.hypot(kx - cx, kz - cz) - radius - own, part) for kx, kz, radius, part in self.chunks
                      if math.hypot(kx - cx, kz - cz) - radius - own < limit)
        best = limit
        for bound, part in near:
            if bound >= best:
                break
            for r in part:
                rx = (r[0][0] + r[2][0]) / 2
                rz = (r[0][1] + r[2][1]) / 2
                if math.hypot(rx - cx, rz - cz) - self.BODY_RADIUS - own >= best:
                    continue
                best = min(best, poly_distance(poly, r))
                if best <= 0:
                    return 0.0
        return best

    def within(self, poly, reach):
        """Roughly whether poly lies within `reach` of the drive (by the chunks' circles)."""
        cx = sum(p[0] for p in poly) / len(poly)
        cz = sum(p[1] for p in poly) / len(poly)
        return any(math.hypot(kx - cx, kz - cz) - radius < reach for kx, kz, radius, _ in self.chunks)


# --- level plans -------------------------------------------------------------------------------------

class Plan:
    def __init__(self, n, rng):
        self.n = n
        self.rng = rng
        self.legs = []
        self.kind = ""
        self.margin = 2.0
        self.lining = "cones"
        self.scatter = 0
        self.lift = False
        self.midbreaker = False
        self.coins = 3
        self.title = ""
        self.bay_margin = None   # the parked cars beside the bay: at `margin` unless narrower
        self.spacing = None      # of the obstacles lining the drive: the lining's own unless set


# Levels 1 to 8: a straight drive; then a narrower bay (parked cars nearer beside it), kept from
# there on; a gentle bend; a lane change between dense cone lines; bends that grow from 35 to 70
# degrees on tighter arcs, leading to level 9's 90 degree corner on a 16 m arc. Odd levels bend
# right, even ones left; the clearance shrinks from 3.2 m to 2.3 m (level 9: 2.2 m).
EARLY_LEVELS = [
    {"title": "Straight in", "legs": lambda s: [straight(22)], "margin": 3.2, "lining": "cones"},
    {"title": "Straight into a narrow bay", "legs": lambda s: [straight(26)], "margin": 3.0, "bay": 2.3,
     "lining": "barriers"},
    {"title": "A gentle bend {side}", "legs": lambda s: [straight(10), arc(s * 20, 40), straight(16)],
     "margin": 2.9, "bay": 2.3, "lining": "cones"},
    {"title": "Between cone lines", "legs": lambda s: [straight(8), arc(s * 20, 30), arc(-s * 20, 30), straight(12)],
     "margin": 2.75, "bay": 2.3, "lining": "cones", "spacing": 1.5},
    {"title": "A bend {side}", "legs": lambda s: [straight(12), arc(s * 35, 26), straight(14)],
     "margin": 2.6, "bay": 2.3, "lining": "barriers"},
    {"title": "An S-bend", "legs": lambda s: [straight(8), arc(s * 30, 22), straight(5), arc(-s * 30, 22),
                                               straight(12)],
     "margin": 2.5, "bay": 2.3, "lining": "cars"},
    {"title": "A long bend {side}", "legs": lambda s: [straight(12), arc(s * 50, 20), straight(14)],
     "margin": 2.4, "bay": 2.3, "lining": "mixed"},
    {"title": "Nearly a corner {side}", "legs": lambda s: [straight(14), arc(s * 70, 18), straight(14)],
     "margin": 2.3, "lining": "cars"},
]


def turn_sign(rng):
    return rng.choice((-1, 1))


def plan_level(n):
    rng = random.Random(SEED * 1000 + n)
    p = Plan(n, rng)
    if n <= 8:
        # Up to the first full corner of level 9 a step at a time, each level adding one thing.
        early = EARLY_LEVELS[n - 1]
        side = 1 if n % 2 == 1 else -1
        p.kind = "straight" if n <= 2 else "bend"
        p.title = early["title"].replace("{side}", "right" if side > 0 else "left")
        p.legs = early["legs"](side)
        p.margin = early["margin"]
        p.bay_margin = early.get("bay", p.margin)
        p.lining = early["lining"]
        p.spacing = early.get("spacing")
        p.scatter = n // 2
        p.coins = 3
    elif n <= 18:
        # One turn, left or right.
        p.kind = "turn"
        k = n - 9
        side = 1 if k % 2 == 0 else -1
        a = 14 + rng.uniform(0, 8)
        b = 12 + rng.uniform(0, 10)
        radius = 16 - 0.2 * k
        p.legs = [straight(a), arc(side * 90, radius), straight(b)]
        p.margin = 2.2 - 0.06 * k
        p.lining = ["cones", "barriers", "mixed", "cars", "walls"][k % 5]
        p.scatter = 2 + k // 2
        p.coins = 4
        p.title = "One turn " + ("right" if side > 0 else "left")
    elif n <= 30:
        # Tight turns between obstacles, with moving barriers.
        p.kind = "turns"
        k = n - 19
        side = turn_sign(rng)
        legs = [straight(10 + rng.uniform(0, 6))]
        turns = 2 + (k % 2)
        for t in range(turns):
            angle = rng.choice((60, 75, 90)) * side
            legs.append(arc(angle, 14.0 - 0.05 * k))
            legs.append(straight(9 + rng.uniform(0, 7)))
            side = -side
        # Room for a gate on the first straight.
        legs[0] = straight(max(legs[0][1], 30.0)) if (n % 2 == 1 and n >= 21) else legs[0]
        p.legs = legs
        p.margin = 1.7 - 0.035 * k
        p.lining = ["barriers", "mixed", "walls", "cars"][k % 4]
        p.scatter = 4 + k // 2
        p.lift = n >= 21 and n % 2 == 1
        p.midbreaker = n >= 22 and n % 2 == 0
        if p.midbreaker:
            legs[-1] = straight(max(legs[-1][1], 26.0))
        p.coins = 5
        p.title = "%d tight turns" % turns
    elif n % 2 == 1:
        # Reversing into the bay: drive past the slot, pull away, then back in.
        p.kind = "reverse"
        k = (n - 31) // 2
        slot = turn_sign(rng)             # the slot opens on this side (+1: toward +x)
        pull = 35 + rng.uniform(0, 10)    # degrees of pulling away before reversing
        legs = []
        if k >= 2:
            side = turn_sign(rng)
            legs += [straight(14 + rng.uniform(0, 6)), arc(side * 90, 15.0)]
            slot = -side if k % 2 == 0 else side
        legs += [straight(16 + rng.uniform(0, 8)), arc(-slot * pull, 14.5),
                 straight(4 + rng.uniform(0, 3)), arc(-slot * (90 - pull), 14.5, reverse=True),
                 straight(5 + rng.uniform(0, 4), reverse=True)]
        p.legs = legs
        p.margin = 1.45 - 0.05 * k
        p.lining = ["mixed", "cars", "walls", "barriers", "mixed"][k]
        p.scatter = 4
        p.lift = k == 3
        p.coins = 4
        p.title = "Back into the bay"
    else:
        # A maze of turns between walls.
        p.kind = "maze"
        k = (n - 32) // 2
        p.legs = maze_legs(rng, 4 + k // 2)
        p.margin = 1.45 - 0.05 * k
        p.lining = "walls" if k % 2 == 0 else "mixed"
        p.scatter = 6
        p.midbreaker = k in (1, 3)
        p.lift = k in (2, 4)
        p.coins = 6
        p.title = "Maze of %d turns" % (sum(1 for leg in p.legs if leg[0] == "T"))
    return p


def maze_legs(rng, turns):
    """A drive of `turns` right-angle turns that keeps clear of itself."""
    for _ in range(3000):
        legs = [straight(12 + rng.uniform(0, 6))]
        for t in range(turns):
            legs.append(arc(rng.choice((-90, 90)), 14.0))
            legs.append(straight(8 + rng.uniform(0, 10) if t < turns - 1 else 18 + rng.uniform(0, 6)))
        poses, ends = drive(legs, step=1.0)
        if self_clear(poses, ends) and max(abs(q.x) for q in poses) < 100 and max(abs(q.z) for q in poses) < 120:
            return legs
    raise RuntimeError("no maze found")


def self_clear(poses, ends, gap=15.0):
    """True when parts of the drive two legs or more apart stay `gap` metres from each other."""
    leg_of = [0]
    start = 0
    for i, e in enumerate(ends):
        leg_of += [i] * (e - start)
        start = e
    pts = [q.origin() for q in poses]
    for i in range(0, len(pts), 2):
        for j in range(i + 1, len(pts), 2):
            if leg_of[j] - leg_of[i] < 2:
                continue
            if math.hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]) < gap:
                return False
    return True


# --- building a level -----------------------------------------------------------------------------

class Level:
    def __init__(self, plan):
        self.plan = plan
        self.rng = plan.rng
        self.name = "Level%02d" % plan.n
        self.poses, self.ends = drive(plan.legs)
        self.swept = Swept(self.poses)
        self.placed = []        # footprints of the obstacles placed so far
        self.placed_circles = []  # and a bounding circle of each
        self.keepout = []       # footprints obstacles must stay out of (gates, bay surround)
        self.obstacles = []
        self.counts = {}
        final = self.poses[-1]
        self.final = final
        self.bay_centre = final.origin()

    # obstacles -------------------------------------------------------------------------------------
    def _place(self, poly):
        cx = sum(p[0] for p in poly) / len(poly)
        cz = sum(p[1] for p in poly) / len(poly)
        self.placed.append(poly)
        self.placed_circles.append((cx, cz, max(math.hypot(p[0] - cx, p[1] - cz) for p in poly)))

    def _near_placed(self, poly, gap):
        """Whether poly comes within `gap` of an obstacle already placed."""
        cx = sum(p[0] for p in poly) / len(poly)
        cz = sum(p[1] for p in poly) / len(poly)
        own = max(math.hypot(p[0] - cx, p[1] - cz) for p in poly)
        for (qx, qz, qr), q in zip(self.placed_circles, self.placed):
            if math.hypot(qx - cx, qz - cz) - qr - own < gap and poly_distance(poly, q) < gap:
                return True
        return False

    def _fits(self, poly, margin, gap=0.25):
        if self._near_placed(poly, gap):
            return False
        if any(poly_distance(poly, q) < 0.1 for q in self.keepout):
            return False
        return self.swept.clearance(poly, margin) >= margin

    def _next(self, kind):
        self.counts[kind] = self.counts.get(kind, 0) + 1
        return "%s%d" % (kind, self.counts[kind])

    def obstacle(self, kind, x, z, psi, margin, spec=None, fence=False, gap=0.25, **opts):
        """Places one obstacle if it keeps `margin` from the drive; returns whether it did."""
        half_x, half_z, make = spec or OBSTACLES[kind](self, **opts)
        poly = rect(x, z, psi, half_x, half_z)
        if fence:
            # The yard's fence joins end to end; it only has to keep off the drive.
            if self.swept.clearance(poly, 1.0) < 1.0:
                return False
        elif not self._fits(poly, margin, gap):
            return False
        self._place(poly)
        o = make(self._next(kind.capitalize()), x, z, psi)
        self.obstacles.append(o)
        return True

    def line_sides(self):
        """Obstacles along both sides of the drive, at the level's clearance."""
        p = self.plan
        spacing = p.spacing or {"cones": 3.0, "barriers": 2.3, "walls": 3.05, "cars": 5.8, "mixed": 3.2}[p.lining]
        kinds = {"cones": ["cone"], "barriers": ["barrier"], "walls": ["wall"], "cars": ["car"],
                 "mixed": ["cone", "barrier", "car", "crate", "bollard"]}[p.lining]
        travelled = 0.0
        last = None
        for i, q in enumerate(self.poses):
            o = q.origin()
            if last is not None:
                travelled += math.hypot(o[0] - last[0], o[1] - last[1])
            last = o
            if i % 4 or travelled < spacing:
                continue
            travelled = 0.0
            for side in (-1, 1):
                kind = self.rng.choice(kinds)
                spec = OBSTACLES[kind](self)
                jitter = self.rng.uniform(0.05, 0.3)
                psi = q.psi + (self.rng.uniform(-8, 8) if kind in ("cone", "crate", "bollard") else 0)
                rx, rz = local_to_world(0, 0, q.psi, side, 0)
                # On the inside of a bend the body cuts the corner: step out until it fits.
                for extra in (0.0, 0.4, 0.9, 1.5, 2.2, 3.0):
                    off = HALF_W + p.margin + spec[0] + jitter + extra
                    if self.obstacle(kind, o[0] + rx * off, o[1] + rz * off, psi, p.margin, spec, gap=0.05):
                        break

    def scatter(self):
        """A few obstacles standing nearer the drive: the corners to mind."""
        x0, z0, x1, z1 = self.swept.bounds
        placed = 0
        for _ in range(400):
            if placed >= self.plan.scatter:
                break
            kind = self.rng.choice(["cone", "barrier", "car", "crate", "bollard"])
            x = self.rng.uniform(x0 - 4, x1 + 4)
            z = self.rng.uniform(z0 - 4, z1 + 4)
            if self.obstacle(kind, x, z, self.rng.uniform(0, 180), self.plan.margin):
                placed += 1

    def around_bay(self):
        """Parked cars beside the bay and a kerb line beyond its end, like a real car park."""
        f = self.final
        ox, oz = f.origin()
        forward = -1 if f.reverse else 1
        beside = self.plan.margin if self.plan.bay_margin is None else self.plan.bay_margin
        for side in (-1, 1):
            off = HALF_W + beside + 1.0
            x, z = local_to_world(ox, oz, f.psi, side * (off + 0.1), 0)
            self.obstacle("car", x, z, f.psi, beside)
        # Beyond the stop block: a row of bollards closing the bay.
        for lateral in (-1.8, 0, 1.8):
            x, z = local_to_world(ox, oz, f.psi, lateral, forward * (BODY_FRONT + 2.2 + self.plan.margin))
            self.obstacle("bollard", x, z, f.psi, self.plan.margin)

    def fill_yard(self):
        """Rows of parked cars in marked slots where the yard is free, as in any car park: they keep
        well off the drive, so they frame it without narrowing it."""
        x0, z0, x1, z1 = self.yard
        slots = []
        z = z0 + 2.0
        while z + 11 < z1 - 1:
            for back, facing in ((2.75, 180), (8.25, 0)):
                x = x0 + 2.0
                while x + 2.8 < x1 - 1:
                    slots.append((x + 1.4, z + back, facing))
                    x += 2.8
            z += 11 + 7.5
        self.rng.shuffle(slots)
        cars = 0
        self.slot_lines = []
        for sx, sz, facing in slots:
            slot = rect(sx, sz, 0, 1.4, 2.75)
            if not self.swept.within(slot, 22.0):
                continue
            if self.swept.clearance(slot, self.plan.margin + 1.2) < self.plan.margin + 1.2:
                continue
            if self._near_placed(slot, 0.3) or any(poly_distance(slot, q) < 0.3 for q in self.keepout):
                continue
            self.slot_lines.append((sx, sz))
            if cars < 45 and self.rng.random() < 0.6:
                spec = OBSTACLES["car"](self)
                if self.obstacle("car", sx, sz, facing + self.rng.uniform(-3, 3), self.plan.margin + 1.2, spec):
                    cars += 1

    def behind_start(self):
        """A barrier line behind the bus at the start, closing the yard there."""
        for lateral in (-3.0, -1.0, 1.0, 3.0):
            self.obstacle("barrier", lateral, -BODY_REAR - 2.0 - self.plan.margin, 0, self.plan.margin)

    def boundary(self):
        """A fence round the whole yard, well outside the drive."""
        x0, z0, x1, z1 = self.swept.bounds
        pad = 9.0
        x0, z0, x1, z1 = x0 - pad, z0 - pad, x1 + pad, z1 + pad
        self.yard = (x0, z0, x1, z1)
        for (ax, az, bx, bz) in ((x0, z0, x1, z0), (x1, z0, x1, z1), (x1, z1, x0, z1), (x0, z1, x0, z0)):
            length = math.hypot(bx - ax, bz - az)
            n = max(1, int(math.ceil(length / 12.0)))
            psi = math.degrees(math.atan2(bx - ax, bz - az))
            for k in range(n):
                t = (k + 0.5) / n
                seg = length / n
                self.obstacle("fence", ax + (bx - ax) * t, az + (bz - az) * t, psi + 90, 0.0, fence=True, length=seg)

    # moving barriers ---------------------------------------------------------------------------------
    def travel(self):
        """Distance driven by the bus's origin up to each pose."""
        out = [0.0]
        for a, b in zip(self.poses, self.poses[1:]):
            (ax, az), (bx, bz) = a.origin(), b.origin()
            out.append(out[-1] + math.hypot(bx - ax, bz - az))
        return out

    def gate_spots(self, before=12.0):
        """Poses on straight forward legs where a gate fits, with the pose `before` metres earlier."""
        travel = self.travel()
        spots = []
        start = 0
        for leg, end in zip(self.plan.legs, self.ends):
            if leg[0] == "S" and not leg[3]:
                for i in range(start + 12, end - 12, 4):
                    if travel[i] < before + 10:
                        continue
                    j = max(k for k in range(i) if travel[i] - travel[k] >= before)
                    spots.append((i, j))
            start = end
        return spots

    def gate_frame(self, i, j, depth):
        """The gate's position and heading at pose i, and its trigger's centre (local) at pose j."""
        q = self.poses[i]
        gx, gz = q.origin()
        tx, tz = self.poses[j].origin()
        a = math.radians(q.psi)
        dx, dz = tx - gx, tz - gz
        local = (dx * math.cos(a) - dz * math.sin(a), dx * math.sin(a) + dz * math.cos(a) - depth / 2)
        return gx, gz, q.psi, local

    def place_gate(self, make):
        """Tries the gate spots in a shuffled order until `make` fits one; keeps gates 20 m apart."""
        spots = self.gate_spots()
        self.rng.shuffle(spots)
        for i, j in spots:
            gx, gz = self.poses[i].origin()
            if any(math.hypot(gx - ox, gz - oz) < 20 for ox, oz in self.gate_points):
                continue
            if make(i, j):
                self.gate_points.append((gx, gz))
                return True
        raise RuntimeError("%s: no room for a gate" % self.name)

    def lift_gate(self, i, j):
        """A boom across the drive that lifts when the bus drives into the "lift" volume before it."""
        gx, gz, psi, trig = self.gate_frame(i, j, 2.5)
        width = 2 * (HALF_W + self.plan.margin) + 0.6
        post_x = -(width / 2 + 0.35)
        post = rect(*local_to_world(gx, gz, psi, post_x, 0), psi, 0.3, 0.3)
        raised = rect(*local_to_world(gx, gz, psi, post_x, 0), psi, 0.3, 0.3)
        if not self._fits(post, self.plan.margin) or not self._fits(raised, self.plan.margin):
            return False
        self._place(post)
        self.keepout.append(rect(gx, gz, psi, width / 2 + 1.0, 1.0))
        clip = {"name": "LiftOpen%02d" % self.plan.n, "length": 1.4, "wrap": "ClampForever", "curves": [
            {"path": "Hinge", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.4, [0, 0, 84]]]}]}
        arm = width + 0.3
        self.gates.append(obj("Lift", tag="lift", position=[gx, 0, gz], rotation=[0, psi, 0], components=[
            box_collider([width + 4, 3.0, 2.5], [trig[0], 1.5, trig[1]], trigger=True),
            {"component": "Animation", "enabled": False, "clip": clip, "playAutomatically": True}],
            children=[
                obj("Post", position=[post_x, 0, 0], components=[
                    renderer(box_mesh([0.5, 1.3, 0.5], [0, 0.65, 0]), "ParkingGatePost"),
                    box_collider([0.5, 1.3, 0.5], [0, 0.65, 0])]),
                obj("Hinge", position=[post_x, 1.1, 0], children=[
                    obj("Arm", position=[arm / 2 + 0.25, 0, 0], components=[
                        renderer(box_mesh([arm, 0.16, 0.16]), "ParkingBoom"),
                        box_collider([arm, 0.3, 0.3]),
                        {"component": "RigidBody", "kinematic": True, "useGravity": False}])]),
            ]))
        return True

    def midbreaker_gate(self, i, j):
        """A barrier panel across the drive that slides aside when the bus reaches its volume."""
        gx, gz, psi, trig = self.gate_frame(i, j, 2.5)
        width = 2 * (HALF_W + self.plan.margin) + 0.4
        slide = width + 1.2
        side = 1 if self.rng.random() < 0.5 else -1
        opened = rect(*local_to_world(gx, gz, psi, side * slide, 0), psi, width / 2, 0.2)
        if self.swept.clearance(opened, self.plan.margin) < self.plan.margin:
            return False
        if self._near_placed(opened, 0.25):
            return False
        self.keepout.append(rect(*local_to_world(gx, gz, psi, side * slide / 2, 0), psi,
                                 slide / 2 + width / 2 + 0.6, 0.8))
        clip = {"name": "BarrierSlide%02d" % self.plan.n, "length": 1.6, "wrap": "ClampForever", "curves": [
            {"path": "Panel", "property": "position",
             "keys": [[0, [0, 0, 0]], [1.6, [r2(side * slide), 0, 0]]]}]}
        self.gates.append(obj("Breaker", tag="midbreaker", position=[gx, 0, gz], rotation=[0, psi, 0],
                              components=[
                                  box_collider([width + 4, 3.0, 2.5], [trig[0], 1.5, trig[1]], trigger=True),
                                  {"component": "Animation", "enabled": False, "clip": clip,
                                   "playAutomatically": True}],
                              children=[obj("Panel", components=[
                                  renderer({"mesh": "barrier", "length": r2(width)}, "ParkingBarrier"),
                                  box_collider([width, 1.0, 0.3], [0, 0.5, 0]),
                                  {"component": "RigidBody", "kinematic": True, "useGravity": False}])]))
        return True

    # the rest -------------------------------------------------------------------------------------------
    def bay(self):
        f = self.final
        ox, oz = f.origin()
        forward = -1 if f.reverse else 1
        w, l = 2 * HALF_W + 1.2, BODY_FRONT + BODY_REAR + 1.6
        line = 0.16
        parts = [
            {"mesh": {"mesh": "box", "size": [line, 0.02, l]}, "position": [-w / 2, 0.05, 0]},
            {"mesh": {"mesh": "box", "size": [line, 0.02, l]}, "position": [w / 2, 0.05, 0]},
            {"mesh": {"mesh": "box", "size": [w + line, 0.02, line]}, "position": [0, 0.05, forward * l / 2]},
            {"mesh": {"mesh": "box", "size": [w + line, 0.02, line]}, "position": [0, 0.05, -forward * l / 2]},
            {"mesh": {"mesh": "box", "size": [w - 0.6, 0.02, 0.5]}, "position": [0, 0.05, 0]},
            # The stop block at the bay's end: touching it parks the bus.
            {"mesh": {"mesh": "box", "size": [w - 0.8, 0.5, 0.6]}, "position": [0, 0.25, forward * (l / 2 - 0.3)]},
        ]
        for part in parts:
            part["position"] = r2(part["position"])
        self.keepout.append(rect(ox, oz, f.psi, w / 2 + 0.3, l / 2 + 0.3))
        return obj("Bay", tag="Destination", layer="Ignore Raycast", position=[ox, 0, oz],
                   rotation=[0, f.psi, 0], components=[
                       renderer({"mesh": "group", "parts": parts}, "ParkingBay", shadows=False),
                       box_collider([w - 0.8, 0.6, 0.6], [0, 0.3, forward * (l / 2 - 0.3)])])

    def coins(self):
        """Coins on the drive itself, so the way to the bay passes them: from well ahead of the bus's nose
        at the start to the bay."""
        n = self.plan.coins
        travel = self.travel()
        first, last = 14.0, travel[-1] - 2.0
        out = []
        for k in range(n):
            want = first + (last - first) * (k / max(1, n - 1))
            i = min(range(len(travel)), key=lambda m: abs(travel[m] - want))
            ox, oz = self.poses[i].origin()
            out.append(obj("Coin%d" % (k + 1), tag="star", layer="Ignore Raycast", position=[ox, 1.6, oz],
                           components=[
                               {"component": "SphereCollider", "radius": 1.3, "isTrigger": True},
                               {"component": "Animation", "clip": "ParkingCoinSpin", "playAutomatically": True},
                               renderer({"mesh": "cylinder", "radius": 0.7, "height": 0.16, "segments": 28,
                                         "axis": "z"}, "ParkingCoin", shadows=False)]))
        return out

    def route(self):
        """The route hint: the bus's origin along the drive, a point every few metres and at every leg's end,
        ending at the stop block; a flag per segment for the reversed ones."""
        points, reverse = [], []
        last = None
        ends = set(self.ends)
        for i, q in enumerate(self.poses):
            o = q.origin()
            if i == 0 or i in ends or (last and math.hypot(o[0] - last[0], o[1] - last[1]) >= 4.0):
                if i > 0:
                    reverse.append(q.reverse)
                points.append(r2([o[0], 0, o[1]]))
                last = o
        # On to the stop block, so a driver who follows the points touches it.
        f = self.final
        hx, hz = heading(f.psi)
        sign = -1 if f.reverse else 1
        o = f.origin()
        points.append(r2([o[0] + sign * hx * 1.5, 0, o[1] + sign * hz * 1.5]))
        reverse.append(f.reverse)
        return {"component": "RouteHint", "points": points, "reverse": reverse}

    def flyby(self):
        """The intro flight: from high behind the start, over the yard, down toward the bay."""
        x0, z0, x1, z1 = self.yard
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        bx, bz = self.bay_centre
        dx, dz = cx, cz + REAR_AXLE
        if math.hypot(dx, dz) < 5:
            dx, dz = 0, 1
        yaw = math.degrees(math.atan2(dx, dz))
        hx, hz = heading(yaw)
        extent = max(x1 - x0, z1 - z0)
        p0 = [-hx * 22, 30, -hz * 22]
        p1 = [cx - hx * 18, 26, cz - hz * 18]
        p2 = [bx - hx * 20, 18, bz - hz * 20]
        pts = [p0, p1, p2]
        length = sum(math.dist(pts[i], pts[i + 1]) for i in range(2))
        speed = max(9.0, length / 6.5)
        targets = [obj("Point%d" % (i + 1), position=pt) for i, pt in enumerate(pts)]
        del extent
        return obj("FlyBy", children=[
            obj("FlyCam", position=p0, rotation=[34, yaw, 0], components=[
                {"component": "Camera", "fieldOfView": 60, "depth": 2, "farClip": 600, "nearClip": 0.3},
                {"component": "Cam_Move_Anim", "speed": r2(speed),
                 "targets": ["/Levels/%s/FlyBy/%s" % (self.name, t["name"]) for t in targets]}]),
        ] + targets)

    def ground(self):
        x0, z0, x1, z1 = self.yard
        sx, sz = x1 - x0, z1 - z0
        marks = []
        # Dashed centre line along the drive.
        for i in range(0, len(self.poses) - 20, 24):
            q = self.poses[i]
            if q.reverse:
                continue
            ox, oz = q.origin()
            marks.append({"mesh": {"mesh": "box", "size": [0.14, 0.02, 2.0]},
                          "position": r2([ox, 0.035, oz]), "rotation": r2([0, q.psi, 0])})
        for lx, lz in sorted(self.slot_lines):
            for dx in (-1.4, 1.4):
                marks.append({"mesh": {"mesh": "box", "size": [0.12, 0.02, 5.0]}, "position": r2([lx + dx, 0.035, lz])})
        children = [obj("Yard", tag="Ground", position=[(x0 + x1) / 2, 0.02, (z0 + z1) / 2], components=[
            renderer(plane_mesh(sx, sz, 8.0), "ParkingAsphalt", shadows=False)])]
        if marks:
            children.append(obj("Markings", tag="Ground", components=[
                renderer({"mesh": "group", "parts": marks}, "ParkingLine", shadows=False)]))
        return children

    def decor(self):
        """Trees and lamps outside the fence (nothing the bus can reach)."""
        x0, z0, x1, z1 = self.yard
        out = []
        k = 0
        for (ax, az, bx, bz, nx, nz) in ((x0, z0, x1, z0, 0, -1), (x1, z0, x1, z1, 1, 0),
                                         (x1, z1, x0, z1, 0, 1), (x0, z1, x0, z0, -1, 0)):
            length = math.hypot(bx - ax, bz - az)
            for i in range(int(length // 14)):
                t = (i + 0.5 + self.rng.uniform(-0.2, 0.2)) / max(1, int(length // 14))
                off = self.rng.uniform(3.5, 7)
                x, z = ax + (bx - ax) * t + nx * off, az + (bz - az) * t + nz * off
                k += 1
                if k % 3 == 0:
                    out.append(obj("Lamp%d" % k, position=[x, 0, z], rotation=[0, math.degrees(math.atan2(-nx, -nz)), 0],
                                   components=[renderer({"mesh": "streetlight", "height": 6}, "ParkingLamp")]))
                else:
                    out.append(obj("Tree%d" % k, position=[x, 0, z], components=[
                        renderer({"mesh": "tree", "variant": k % 2, "height": r2(self.rng.uniform(4.5, 7.5))},
                                 "ParkingTree")]))
        return out

    def build(self):
        p = self.plan
        self.gates = []
        self.gate_points = []
        bay = self.bay()
        if p.lift:
            self.place_gate(self.lift_gate)
        if p.midbreaker:
            self.place_gate(self.midbreaker_gate)
        self.behind_start()
        self.around_bay()
        self.line_sides()
        self.scatter()
        self.boundary()
        self.fill_yard()
        children = self.ground() + [
            bay,
            obj("Obstacles", children=self.obstacles),
        ]
        if self.gates:
            children.append(obj("Gates", children=self.gates))
        children += [obj("Coins", children=self.coins()), obj("Scenery", children=self.decor()), self.flyby()]
        root = obj(self.name, active=False, components=[self.route()], children=children)
        root["//"] = ("Parking level %d (%s): generated by scripts/gen_parking.py, do not edit by hand. "
                      "docs/levels.md describes it." % (p.n, p.title))
        # The coin spin clip, defined once per file.
        tree = {"objects": [root]}
        for c in root["children"]:
            if c["name"] == "Coins" and c.get("children"):
                anim = c["children"][0]["components"][1]
                anim["clip"] = {"name": "ParkingCoinSpin", "length": 2, "wrap": "Loop", "curves": [
                    {"path": "", "property": "rotation",
                     "keys": [[0, [0, 0, 0]], [1, [0, 180, 0]], [2, [0, 360, 0]]]}]}
        return define_materials(tree, MATERIALS)

    def summary(self):
        length = sum(leg[1] for leg in self.plan.legs)
        rev = sum(leg[1] for leg in self.plan.legs if leg[3])
        turns = sum(1 for leg in self.plan.legs if leg[0] == "T")
        return {"n": self.plan.n, "title": self.plan.title, "length": length, "reverse": rev, "turns": turns,
                "margin": self.plan.margin, "obstacles": len(self.placed), "coins": self.plan.coins,
                "lift": self.plan.lift, "midbreaker": self.plan.midbreaker}


# --- obstacle kinds: (half size along own x, along own z, maker(name, x, z, psi)) ---------------------

def _solid(name, x, z, psi, mesh, material, size, center, y=0.0):
    return obj(name, position=[x, y, z], rotation=[0, psi, 0], components=[
        renderer(mesh, material), box_collider(size, center)])


def _cone(level):
    return 0.23, 0.23, lambda n, x, z, psi: _solid(n, x, z, psi, {"mesh": "trafficcone"}, "ParkingCone",
                                                    [0.45, 0.75, 0.45], [0, 0.375, 0])


def _barrier(level):
    # Its board runs along the drive (own z), so a row of them makes a fence.
    def make(n, x, z, psi):
        return _solid(n, x, z, psi + 90, {"mesh": "barrier", "length": 2}, "ParkingBarrier",
                      [2.0, 1.0, 0.3], [0, 0.5, 0])
    return 0.3, 1.0, make


def _wall(level):
    def make(n, x, z, psi):
        return _solid(n, x, z, psi, box_mesh([0.6, 1.1, 2.9], [0, 0.55, 0]), "ParkingConcrete",
                      [0.6, 1.1, 2.9], [0, 0.55, 0])
    return 0.3, 1.45, make


def _car(level):
    variant = level.rng.randrange(4)
    paint = level.rng.choice(CAR_PAINTS)
    length = CAR_LENGTHS[variant]

    def make(n, x, z, psi):
        height = 2.0 if variant == 2 else 1.5
        return _solid(n, x, z, psi, {"mesh": "car", "variant": variant, "paint": paint, "wheels": True},
                      "ParkingCar", [1.9, height, length], [0, height / 2, 0])
    return 0.95, length / 2, make


def _crate(level):
    s = 1.2

    def make(n, x, z, psi):
        return _solid(n, x, z, psi, box_mesh([s, s, s], [0, s / 2, 0]), "ParkingCrate", [s, s, s], [0, s / 2, 0])
    return s / 2, s / 2, make


def _bollard(level):
    def make(n, x, z, psi):
        return _solid(n, x, z, psi, {"mesh": "cylinder", "radius": 0.16, "height": 1.0, "segments": 12},
                      "ParkingBollard", [0.32, 1.0, 0.32], [0, 0, 0], y=0.5)
    return 0.16, 0.16, make


def _fence(level, length=12.0):
    def make(n, x, z, psi):
        return _solid(n, x, z, psi, box_mesh([length, 1.6, 0.3], [0, 0.8, 0]), "ParkingFence",
                      [length, 1.6, 0.3], [0, 0.8, 0])
    return length / 2, 0.15, make


OBSTACLES = {"cone": _cone, "barrier": _barrier, "wall": _wall, "car": _car, "crate": _crate,
             "bollard": _bollard, "fence": _fence}


# --- the buses --------------------------------------------------------------------------------------------

def parking_bus(content, variant):
    """The city's bus prefab with the parking rules in place of the free-ride ones."""
    with open(os.path.join(content, "prefabs", "CityBus%d.json" % variant), encoding="utf-8") as f:
        bus = json.load(f)
    bus = copy.deepcopy(bus)
    bus["components"] = [c for c in bus["components"] if c["component"] != "Player"] + [
        {"component": "AudioSource", "clip": {"sound": "crash", "duration": 1, "seed": 3 + variant},
         "playOnAwake": False},
        {"component": "playerScript", "s1": "ParkSound"},
    ]
    bus["children"].append(obj("ParkSound", components=[
        {"component": "AudioSource", "clip": {"sound": "chord", "notes": [72, 76, 79, 84], "duration": 0.9,
                                              "arpeggio": 0.08}, "playOnAwake": False}]))
    bus["//"] = ("Player bus %d of the parking levels (scripts/gen_parking.py, made from CityBus%d.json): "
                 "the same model and paint material, with the parking rules (playerScript) and its sounds."
                 % (variant, variant))
    return bus


# --- the scene -------------------------------------------------------------------------------------------

def gm_call(op, arg=None):
    return call(op, arg, MANAGER, "Gamemanager")


def gm_button(name, label, pos, size, op, color, icon_name=None, arg=None, anchor=(0.5, 0.5), font=30):
    return button(name, label, anchor, pos, size, op, color, icon_name, font, MANAGER, "Gamemanager", arg)


def scene(levels):
    objects = [{"prefab": "AdCanvas"}]
    objects.append(obj("Environment", children=[
        obj("Sun", rotation=[50, -30, 0], components=[
            {"component": "Light", "color": "#fff6e8", "intensity": 1.05, "shadows": True}]),
        obj("Sky", components=[
            {"component": "RenderSettings", "ambientLight": "#8a96a8", "fog": True, "fogColor": "#c4d4e4",
             "fogStart": 140, "fogEnd": 420}]),
        obj("Ground", tag="Ground", components=[
            renderer(plane_mesh(600, 600, 24.0), "ParkingGrass", shadows=False),
            box_collider([600, 2, 600], [0, -1, 0])]),
    ]))
    for v in range(3):
        objects.append({"prefab": "ParkingBus%d" % v, "name": "Bus%d" % v, "active": False,
                        "transform": {"position": [0, START_Y, 0]}})
    objects.append(obj("Main Camera", tag="MainCamera", position=[0, 6, -15], components=[
        {"component": "Camera", "fieldOfView": 58, "farClip": 600, "nearClip": 0.3},
        {"component": "ChaseCamera", "distance": 14, "height": 6, "lookHeight": 2.0, "lookAhead": 3},
        {"component": "AudioListener"}]))
    objects.append(obj(MANAGER, components=[
        {"component": "Gamemanager",
         "panelGameCompleat": "Panels/Complete", "panelGamePaus": "Panels/Pause", "panelGamefail": "Panels/Fail",
         "panelGamePlay": "GamePlay", "SkipPanel": "Panels/SkipPanel", "skipbtn": "Panels/Fail/Card/Skip",
         "nextbtn50": "Panels/Complete/Card/Next", "NoInternet": "Panels/NoInternet",
         "levelGameobj": ["Levels/" + lv.name for lv in levels],
         "player": ["Bus0", "Bus1", "Bus2"],
         "RACam": "Main Camera", "VicoCam": "Main Camera",
         "fireWork": "FireWork", "fireWork2": "FireWork2",
         "leverNum": "GamePlay/HUD/LevelBox/Number", "cointext": "GamePlay/HUD/CoinBox/Count",
         "coincmpletetext": "Panels/Complete/Card/Coins/Count", "failReason": "Panels/Fail/Card/Subtitle",
         "music": "GameManager/Music", "s2": "GameManager/Jingle", "audioS": "GameManager/Sfx",
         "collectionSound": {"sound": "coin"}, "hornn": "GameManager/Horn", "height": 9},
        {"component": "breaklights", "lights": "Bus0/BrakeLights", "lights_2": "Bus2/BrakeLights",
         "lights_3": "Bus1/BrakeLights"},
    ], children=[
        obj("Music", components=[{"component": "AudioSource", "clip": {"sound": "music", "style": "gameplay",
                                                                       "seed": 22},
                                  "loop": True, "playOnAwake": True, "volume": 1}]),
        obj("Jingle", components=[{"component": "AudioSource", "clip": {"sound": "jingle", "root": 72},
                                   "playOnAwake": False}]),
        obj("Sfx", components=[{"component": "AudioSource", "playOnAwake": False}]),
        obj("Horn", components=[{"component": "AudioSource", "clip": {"sound": "horn", "duration": 0.8},
                                 "loop": True, "playOnAwake": False}]),
    ]))
    for name, seed, colour in (("FireWork", 7, "#ffd040"), ("FireWork2", 11, "#ff5a8a")):
        objects.append(obj(name, active=False, rotation=[-90, 0, 0], components=[
            {"component": "ParticleSystem", "duration": 1.6, "looping": True, "startLifetime": 1.4,
             "startSpeed": 11, "startSize": 0.45, "endSize": 0.1, "startColor": colour, "endColor": "#ffffff00",
             "gravityModifier": 0.6, "rateOverTime": 0, "bursts": [[0, 60], [0.8, 40]], "shape": "Cone",
             "angle": 35, "radius": 0.3, "maxParticles": 400, "randomSeed": seed},
            {"component": "AudioSource", "clip": {"sound": "pop", "seed": seed}, "playOnAwake": True}]))
    objects.append(obj("Levels", children=[{"include": "parking/%s.json" % lv.name} for lv in levels]))

    # The in-play panel: HUD and the driving controls, shown when the intro flight ends.
    hud = {"name": "HUD", "layer": "UI", "components": [
        {"component": "RectTransform"}, {"component": "Canvas", "screenMatchMode": "Expand", "sortingOrder": 10}], "children": [
        ui("LevelBox", (0, 1), (130, -52), (200, 76), components=[image("#101820c0", rounded((200, 76)))],
           children=[
               ui("Caption", pos=(-32, 0), size=(110, 60), components=[text("LEVEL", 24, "#c8d2dc", "MiddleCenter", True)]),
               ui("Number", pos=(52, 0), size=(80, 60), components=[text("1", 40, "#ffd21e", "MiddleCenter", True)])]),
        ui("CoinBox", (0, 1), (360, -52), (220, 76), components=[image("#101820c0", rounded((220, 76)))], children=[
            ui("Icon", pos=(-62, 0), size=(54, 54), components=[image("#ffc81e", icon("coin"), raycast=False)]),
            ui("Count", pos=(32, 0), size=(120, 60), components=[text("0", 40, "#ffffff", "MiddleLeft", True)])]),
        gm_button("Pause", "", (-56, -52), (84, 84), "ClickPause", "#101820c0", "pause", anchor=(1, 1)),
        ui("Horn", (1, 0), (-110, 370), (104, 104), components=[
            image("#e0a020", {"type": "circle"}),
            {"component": "HoldButton", "onPress": [gm_call("horn")], "onRelease": [gm_call("horn2")]}],
            children=[ui("Icon", size=(64, 64), components=[image("#ffffff", icon("horn"), raycast=False)])]),
    ]}
    controls = {"prefab": "BusControls", "name": "vico_Canvas", "overrides": {
        "Brake": {"components": {"HoldButton": {
            "onPress": [{"target": MANAGER, "component": "breaklights", "op": "bbreak"}],
            "onRelease": [{"target": MANAGER, "component": "breaklights", "op": "bbreak_off"}]}}}}}
    objects.append(obj("GamePlay", active=False, children=[hud, controls]))

    skip = ui("SkipPanel", (1, 0), (-150, 70), (240, 80), components=[image("#00000000", raycast=False)], children=[
        gm_button("Skip", "Skip", (0, 0), (220, 76), "SkipCameraAnim", "#101820d0", "play", font=30)])
    pause = panel("Pause", "Paused", "#ffffff", [
        gm_button("Resume", "Resume", (0, 40), (380, 84), "clickResume", "#27ae60", "play"),
        gm_button("Restart", "Restart", (0, -60), (380, 84), "clickRestare", "#2f80ed", "restart"),
        gm_button("Home", "Menu", (0, -160), (380, 84), "clickHome", "#56606b", "home"),
    ])
    complete = panel("Complete", "Parked!", "#ffd21e", [
        ui("Coins", pos=(0, 70), size=(300, 70), components=[image("#101820c0", rounded((300, 70)))], children=[
            ui("Icon", pos=(-80, 0), size=(50, 50), components=[image("#ffc81e", icon("coin"), raycast=False)]),
            ui("Count", pos=(30, 0), size=(150, 60), components=[text("0", 40, "#ffffff", "MiddleLeft", True)])]),
        gm_button("Next", "Next level", (0, -30), (380, 80), "clickNext", "#27ae60", "play"),
        gm_button("Replay", "Replay", (-100, -130), (180, 76), "clickReset", "#2f80ed", "restart", font=26),
        gm_button("Home", "Menu", (100, -130), (180, 76), "clickHome", "#56606b", "home", font=26),
        gm_button("MoreGames", "More games", (0, -208), (260, 52), "openurl", "#3a4654", arg=MORE_GAMES, font=22),
    ], size=(620, 480))
    fail = panel("Fail", "Crashed!", "#ff6a5a", [
        gm_button("Restart", "Try again", (0, -20), (380, 80), "clickRestare", "#27ae60", "restart"),
        gm_button("Home", "Menu", (0, -110), (380, 76), "clickHome", "#56606b", "home"),
        dict(gm_button("Skip", "Skip level", (0, -195), (380, 70), "skipLevel", "#d08a1a", "play", font=26),
             active=False),
    ], subtitle="Touch only the yellow bay.", size=(620, 470))
    no_internet = ui("NoInternet", (0.5, 0), (0, 150), (520, 80), active=False, components=[
        image("#c0392bf0", rounded((520, 80)))], children=[ui("Label", size=(500, 70), components=[
            text("No internet connection", 30, bold=True)])])
    skip_children = skip
    objects.append({"name": "Panels", "layer": "UI", "components": [
        {"component": "RectTransform"}, {"component": "Canvas", "screenMatchMode": "Expand", "sortingOrder": 30}],
        "children": [skip_children, pause, complete, fail, no_internet]})
    return define_materials({"//": ("The parking mode: forty levels around one start, the chosen bus, the intro flight, HUD, "
                   "driving controls and panels. Generated by scripts/gen_parking.py; docs/levels.md "
                   "describes the levels."),
            "objects": objects}, MATERIALS)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the folder that holds content/ (default: this checkout)")
    parser.add_argument("--summary", action="store_true",
                        help="print the levels as the Markdown table of docs/levels.md")
    args = parser.parse_args(argv)
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    content = os.path.join(args.out, "content")
    levels = []
    for n in range(1, LEVELS + 1):
        level = Level(plan_level(n))
        write(os.path.join(content, "scenes", "parking", level.name + ".json"), level.build())
        levels.append(level)
        if args.summary:
            s = level.summary()
            if s["n"] == 1:
                print("| level | what | drive (m) | reversing (m) | turns | clearance (m) | obstacles | coins | "
                      "moving barriers |")
                print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
            gates = ", ".join(g for g, on in (("lift", s["lift"]), ("sliding barrier", s["midbreaker"])) if on)
            print("| %d | %s | %.0f | %s | %d | %.2f | %d | %d | %s |" % (
                s["n"], s["title"], s["length"], "%.0f" % s["reverse"] if s["reverse"] else "-", s["turns"],
                s["margin"], s["obstacles"], s["coins"], gates or "-"))
    for v in range(3):
        write(os.path.join(content, "prefabs", "ParkingBus%d.json" % v), parking_bus(here, v))
    write(os.path.join(content, "scenes", "SampleScene 2.json"), scene(levels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

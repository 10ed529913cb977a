#!/usr/bin/env python3
"""Generates the city that free ride and the career missions are played in, and the free-ride scene.

    python3 scripts/gen_city.py            # writes into content/ of this checkout
    python3 scripts/gen_city.py --out DIR  # writes the same files under DIR/content/

Everything comes from one seeded random generator, so a run always writes the same bytes; the
test suite regenerates into a temporary folder and compares. Edit this script, not its output.

Written files (all under content/):
  prefabs/City.json         ground, roads, pavements, buildings, trees, street lights, the river
                            and the named landmarks (docs/city.md lists their object paths)
  prefabs/CityTraffic.json  traffic cars on looping lane routes, with TrafficAI and spinning wheels
  prefabs/CityPeople.json   pedestrians ("Man") walking round the pavements
  prefabs/CityBus0..2.json  the three player buses (the garage's paint materials carry over)
  scenes/SampleScene 3.json the free ride: the city, traffic, people, coins, HUD, panels, mini-map
"""
import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenejson import finish, r2, write  # noqa: E402

SEED = 20261223

# --- the street grid ------------------------------------------------------------------------------
# Road centre lines run north-south at x = LINES[i] and east-west at z = LINES[j]. Block (c, r)
# lies between lines c and c+1 in x and r and r+1 in z; column 0 is the west, row 0 the south
# (next to the river).
BLOCKS = 6
PITCH = 72.0
LINES = [-216.0 + PITCH * i for i in range(BLOCKS + 1)]
ROAD_W = 11.0               # two lanes of 5.5 m
LANE = ROAD_W / 4           # lane centre from the road's centre line
HALF = ROAD_W / 2
WALK_W = 4.0                # pavement width
KERB_H = 0.15
CITY_MIN, CITY_MAX = LINES[0], LINES[-1]
EDGE = 262.0                # boundary walls on the west, east and north

# The river runs east-west south of the city.
QUAY_Z = -232.0             # the quay edge: land north of it
FAR_BANK_Z = -292.0         # the far bank
FAR_EDGE_Z = -330.0
WATER_Y = -0.6              # the surface drawn
WATER_TOP = -0.9            # the top of the water's solid volume (the bus hits it half sunk)
RIVER_X = (-330.0, 330.0)
# The slipway: the north-south road at x = LINES[4] runs on over the promenade to the quay edge.
SLIP_X = LINES[4]

# Free ride starts on that road facing south, the slipway and the river straight ahead.
START = {"position": [SLIP_X - LANE, 0.05, -168.0], "rotation": [0, 180, 0]}

PALETTE_WALLS = ["#d9c7a7", "#c9a27e", "#b5694a", "#8e9aa6", "#e4ddd0", "#9fb8c9", "#c96f53", "#7d8b6a",
                 "#d8b07a", "#a8a39a", "#e8d9b5", "#6f7f91", "#b98e6e", "#cfd6dc"]
PALETTE_GLASS = ["#27384a", "#2f4858", "#3b5b6e", "#26323c", "#40607a"]
CAR_PAINTS = ["#c03030", "#2a5db0", "#f0f0f0", "#202428", "#e0b020", "#3a8a4a", "#9aa3ad", "#7a2a8a",
              "#e06a20", "#30a0b0"]
SHIRTS = ["#3a78c2", "#c23a3a", "#3aa25a", "#e0b030", "#8a4ac2", "#e07a30", "#f0f0f0", "#303840"]
SKIN = ["#e2b48c", "#c68e62", "#8d5a3b", "#f0c8a0"]
HAIR = ["#3b2a1e", "#1a1a1a", "#a0702a", "#d0b070", "#6a3a1a"]
TROUSERS = ["#2b2f3a", "#3a3a3a", "#4a3a2a", "#24406a", "#5a5a60"]

# The paint materials the garage sets: the garage writes a chosen paint into these, and every
# scene's buses draw with them, so a paint bought in the menu shows in the ride.
BUS_PAINTS = [
    {"name": "BusPaint0", "mainTexture": {"texture": "paint", "base": "#1f5fc8", "stripe": "#f0f0f0",
                                           "pattern": "stripe"}},
    {"name": "BusPaint1", "mainTexture": {"texture": "paint", "base": "#2f9a48", "stripe": "#f0f0f0",
                                           "pattern": "wave"}},
    {"name": "BusPaint2", "mainTexture": {"texture": "paint", "base": "#c8302a", "stripe": "#f0d040",
                                           "pattern": "split"}},
]


def obj(name, position=None, rotation=None, scale=None, tag=None, layer=None, active=None,
        components=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    t = {}
    if position is not None:
        t["position"] = r2(position)
    if rotation is not None and any(rotation):
        t["rotation"] = r2(rotation)
    if scale is not None:
        t["scale"] = r2(scale)
    return finish(o, t, components, children)


def renderer(mesh, material=None, shadows=True):
    c = {"component": "MeshRenderer", "mesh": mesh}
    if material is not None:
        c["sharedMaterial"] = material
    if not shadows:
        c["castShadows"] = False
    return c


def block_groups(name, parts, material, block=64.0):
    """One "group" mesh of `parts` per block of `block` metres, each object at its block's centre,
    under an object `name`. A group is one mesh, drawn and culled as a whole: a row of railings or
    trees the length of the city in one would be drawn whole wherever one of its pieces is in view."""
    blocks = {}
    for p in parts:
        x, _, z = p["position"]
        blocks.setdefault((math.floor(x / block), math.floor(z / block)), []).append(p)
    first_name = material if isinstance(material, str) else material["name"]
    children = []
    for k, ((bx, bz), ps) in enumerate(sorted(blocks.items())):
        ox, oz = (bx + 0.5) * block, (bz + 0.5) * block
        local = [dict(p, position=r2([p["position"][0] - ox, p["position"][1], p["position"][2] - oz])) for p in ps]
        children.append(obj("%s%d" % (name, k), position=[ox, 0, oz], components=[
            renderer({"mesh": "group", "parts": local}, material if k == 0 else first_name)]))
    return obj(name, children=children)


def box_collider(size, center=None, trigger=False):
    c = {"component": "BoxCollider", "size": r2(size)}
    if center is not None:
        c["center"] = r2(center)
    if trigger:
        c["isTrigger"] = True
    return c


def box_mesh(size, center=None):
    m = {"mesh": "box", "size": r2(size)}
    if center is not None:
        m["center"] = r2(center)
    return m


def plane_mesh(sx, sz, tile):
    """A flat piece with its texture repeating every `tile` metres."""
    return {"mesh": "plane", "size": r2([sx, sz]), "uvScale": r2([sx / tile, sz / tile])}


class Materials:
    """Named materials, written by name; define_materials() later puts the whole description at the
    first use in file order (the order the loader meets them)."""

    def __init__(self, defs):
        self.defs = defs

    def __call__(self, name):
        assert name in self.defs, name
        return name


def define_materials(tree, defs):
    """Replaces the first mention of each named material in document order by its description."""
    seen = set()

    def walk(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if key == "sharedMaterial":
                    if isinstance(value, str) and value in defs and value not in seen:
                        node[key] = dict(defs[value], name=value)
                    name = value if isinstance(value, str) else value.get("name")
                    seen.add(name)
                else:
                    walk(value)
        elif isinstance(node, list):
            for item in node:
                walk(item)
    walk(tree)
    return tree


CITY_MATERIALS = {
    "CityGrass": {"color": "#ffffff", "mainTexture": {"texture": "grass", "color": "#5f9a45", "seed": 3}},
    "CityPavement": {"mainTexture": {"texture": "pavement", "color": "#c9c4b8", "joint": "#a9a397",
                                     "seed": 5}},
    "CityKerb": {"color": "#b3afa6"},
    "CityQuay": {"color": "#8d8a84"},
    "CityAsphalt": {"mainTexture": {"texture": "asphalt", "color": "#3c3d40", "seed": 7}},
    "CityRoad": {"mainTexture": {"texture": "lanes", "lanes": 2, "dashes": 1, "asphalt": "#3c3d40",
                                 "seed": 7}},
    "CityCrossing": {"mainTexture": {"texture": "stripes", "colors": ["#e8e8e2", "#3c3d40"], "band": 16,
                                     "vertical": True}},
    "CityWater": {"color": "#ffffff", "mainTexture": {"texture": "water", "color": "#2d6f8f",
                                                      "highlight": "#7fb8d0", "seed": 11}},
    "CityHedge": {"color": "#3d6e35"},
    "CityYardLine": {"color": "#f2f2ea", "unlit": False},
    "CityBusBay": {"color": "#e0b020"},
    "CitySign": {"color": "#ffffff", "unlit": True},
    "CityDepotRed": {"color": "#b8322a"},
    "CityDepotWall": {"color": "#d8d4cc"},
    "CityRoof": {"color": "#6b6e72"},
    "CityMetal": {"color": "#9aa0a6"},
    "CityRedCross": {"color": "#d02020", "unlit": True},
    "CityFireRed": {"color": "#c0281e"},
    "CityPrisonWall": {"color": "#8f8c86"},
    "CityPrisonTower": {"color": "#6f6c66"},
    "CityWood": {"color": "#7a5533"},
    "CityBoatHull": {"color": "#f2f2f2"},
    "CityBoatDeck": {"color": "#a06a3a"},
    "CityFountain": {"color": "#c8c4bc"},
    "CityPetrolCanopy": {"color": "#f4f4f4"},
    "CityPetrolStripe": {"color": "#18a048", "unlit": True},
    "CityPump": {"color": "#e8e8e8"},
    "CityGlass": {"color": "#3b5b6e"},
}


# --- rectangles -----------------------------------------------------------------------------------

def rect_sub(r, hole):
    """The parts of axis-aligned rectangle r = (x0, z0, x1, z1) outside `hole`."""
    x0, z0, x1, z1 = r
    hx0, hz0, hx1, hz1 = max(hole[0], x0), max(hole[1], z0), min(hole[2], x1), min(hole[3], z1)
    if hx0 >= hx1 or hz0 >= hz1:
        return [r]
    out = []
    if hz0 > z0:
        out.append((x0, z0, x1, hz0))
    if hz1 < z1:
        out.append((x0, hz1, x1, z1))
    if hx0 > x0:
        out.append((x0, hz0, hx0, hz1))
    if hx1 < x1:
        out.append((hx1, hz0, x1, hz1))
    return out


def rects_sub(rects, hole):
    out = []
    for r in rects:
        out.extend(rect_sub(r, hole))
    return out


def block_rect(c, r):
    return (LINES[c] + HALF, LINES[r] + HALF, LINES[c + 1] - HALF, LINES[r + 1] - HALF)


# --- the city -------------------------------------------------------------------------------------

class City:
    def __init__(self, rng):
        self.rng = rng
        self.mat = Materials(CITY_MATERIALS)
        self.landmarks = []
        self.blocks = []
        self.stop_bays = []
        self.coin_spots = []

    # Pavement slabs (kerb-high boxes the bus can climb) with a paved top.
    def pavement(self, name, rect, top="CityPavement"):
        x0, z0, x1, z1 = rect
        w, d = x1 - x0, z1 - z0
        return obj(name, position=[(x0 + x1) / 2, 0, (z0 + z1) / 2], tag="Ground", components=[
            box_collider([w, KERB_H, d], [0, KERB_H / 2, 0]),
            renderer(box_mesh([w, KERB_H, d], [0, KERB_H / 2, 0]), self.mat("CityKerb"), shadows=False),
        ], children=[obj("Top", position=[0, KERB_H + 0.005, 0], components=[
            renderer(plane_mesh(w - 0.3, d - 0.3, 4.0 if top == "CityPavement" else 12.0), self.mat(top),
                     shadows=False)])])

    def building(self, name, x, z, w, d, h, wall=None, glass=None, y=KERB_H, seed=None):
        rng = self.rng
        wall = wall or rng.choice(PALETTE_WALLS)
        glass = glass or rng.choice(PALETTE_GLASS)
        mesh = {"mesh": "building", "size": r2([w, h, d]), "wall": wall, "glass": glass,
                "floorHeight": 3.2, "bayWidth": 3.2, "litFraction": 0.18,
                "seed": seed if seed is not None else rng.randrange(1000)}
        children = []
        # A parapet and some roof plant break up the skyline.
        children.append(obj("Parapet", position=[0, h, 0], components=[
            renderer(box_mesh([w + 0.4, 0.6, d + 0.4], [0, 0.3, 0]), self.mat("CityRoof"))]))
        if rng.random() < 0.6:
            pw, pd = min(w * 0.35, 8), min(d * 0.3, 6)
            children.append(obj("Plant", position=[rng.uniform(-w / 4, w / 4), h + 0.6, rng.uniform(-d / 4, d / 4)],
                                components=[renderer(box_mesh([pw, 2.0, pd], [0, 1.0, 0]), self.mat("CityMetal"))]))
        return obj(name, position=[x, y, z], components=[
            renderer(mesh), box_collider([w, h, d], [0, h / 2, 0])], children=children)

    def tree(self, name, x, z, y=KERB_H):
        rng = self.rng
        h = rng.uniform(5.0, 8.0)
        return obj(name, position=[x, y, z], rotation=[0, rng.randrange(360), 0], components=[
            renderer({"mesh": "tree", "variant": 1 if rng.random() < 0.75 else 0, "height": r2(h)}),
            box_collider([0.5, 2.5, 0.5], [0, 1.25, 0])])

    def streetlight(self, name, x, z, facing):
        return obj(name, position=[x, KERB_H, z], rotation=[0, facing, 0], components=[
            renderer({"mesh": "streetlight", "height": 7}), box_collider([0.35, 7, 0.35], [0, 3.5, 0])])

    def street_furniture(self, rect, skip):
        """Trees and lights along the four kerbs of a block; `skip` rects are left clear."""
        x0, z0, x1, z1 = rect
        out = []
        n = 0
        # (start, end, fixed, axis, facing toward the road)
        sides = [((x0, z0), (x1, z0), 180), ((x1, z0), (x1, z1), 90), ((x1, z1), (x0, z1), 0),
                 ((x0, z1), (x0, z0), 270)]
        for (ax, az), (bx, bz), face in sides:
            length = math.hypot(bx - ax, bz - az)
            ux, uz = (bx - ax) / length, (bz - az) / length
            nx, nz = math.sin(math.radians(face)), math.cos(math.radians(face))  # toward the road
            steps = int(length // 12)
            for k in range(1, steps):
                s = k * length / steps
                if s < 15 or s > length - 15:
                    continue  # corners stay clear: a turning bus sweeps over the pavement there
                px, pz = ax + ux * s, az + uz * s
                if any(h[0] - 2 <= px <= h[2] + 2 and h[1] - 2 <= pz <= h[3] + 2 for h in skip):
                    continue
                if k % 2 == 0:
                    out.append(self.streetlight("Light%d" % n, px + nx * -0.6, pz + nz * -0.6, face))
                else:
                    out.append(self.tree("Tree%d" % n, px - nx * 1.7, pz - nz * 1.7))
                n += 1
        return out

    def ordinary_block(self, c, r):
        rng = self.rng
        rect = block_rect(c, r)
        x0, z0, x1, z1 = rect
        central = 2 <= c <= 3 and 2 <= r <= 3
        near_centre = 1 <= c <= 4 and 1 <= r <= 4
        lo, hi = (24, 58) if central else ((12, 34) if near_centre else (9, 22))
        plot = (x0 + WALK_W, z0 + WALK_W, x1 - WALK_W, z1 - WALK_W)
        children = [self.pavement("Pavement", rect)]
        # Two to three lots a side, an alley between them.
        nx = rng.choice([2, 2, 3])
        nz = rng.choice([2, 3])
        gap = 3.0
        lw = (plot[2] - plot[0] - gap * (nx - 1)) / nx
        ld = (plot[3] - plot[1] - gap * (nz - 1)) / nz
        b = 0
        for i in range(nx):
            for j in range(nz):
                if nx * nz > 4 and rng.random() < 0.12:
                    continue  # a courtyard
                bx0 = plot[0] + i * (lw + gap)
                bz0 = plot[1] + j * (ld + gap)
                w = lw - rng.uniform(0, 2.5)
                d = ld - rng.uniform(0, 2.5)
                # Keep the street front: push each building toward the outside of the block.
                cx = bx0 + lw / 2 + (lw - w) / 2 * (-1 if i == 0 else (1 if i == nx - 1 else 0))
                cz = bz0 + ld / 2 + (ld - d) / 2 * (-1 if j == 0 else (1 if j == nz - 1 else 0))
                h = rng.uniform(lo, hi)
                h = round(h / 3.2) * 3.2 + 0.8
                children.append(self.building("Building%d" % b, cx, cz, w, d, h))
                b += 1
        children.extend(self.street_furniture(rect, []))
        return children

    def park_block(self, c, r):
        rng = self.rng
        rect = block_rect(c, r)
        x0, z0, x1, z1 = rect
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        inner = (x0 + WALK_W, z0 + WALK_W, x1 - WALK_W, z1 - WALK_W)
        pieces = rect_sub(rect, inner)
        children = [self.pavement("Pavement%d" % i, p) for i, p in enumerate(pieces)]
        # The lawn, a little raised like the pavement, with paths crossing to a fountain.
        children.append(self.pavement("Lawn", inner, top="CityGrass"))
        w = inner[2] - inner[0]
        for i, (sx, sz) in enumerate([(w, 3.0), (3.0, w)]):
            children.append(obj("Path%d" % i, position=[cx, KERB_H + 0.01, cz], components=[
                renderer(plane_mesh(sx, sz, 4.0), self.mat("CityPavement"), shadows=False)]))
        children.append(obj("Fountain", position=[cx, KERB_H, cz], components=[
            renderer({"mesh": "cylinder", "radius": 5, "height": 0.8, "segments": 32, "axis": "y"},
                     self.mat("CityFountain")),
            box_collider([9, 1.6, 9])],
            children=[
                obj("Pool", position=[0, 0.41, 0], components=[
                    renderer({"mesh": "cylinder", "radius": 4.6, "height": 0.05, "segments": 32},
                             self.mat("CityWater"), shadows=False)]),
                obj("Column", position=[0, 1.5, 0], components=[
                    renderer({"mesh": "cylinder", "radius": 0.5, "height": 3.0, "segments": 16},
                             self.mat("CityFountain"))]),
                obj("Bowl", position=[0, 2.9, 0], components=[
                    renderer({"mesh": "cylinder", "radius": 1.6, "height": 0.3, "segments": 24},
                             self.mat("CityFountain"))])]))
        n = 0
        for _ in range(18):
            px = rng.uniform(inner[0] + 3, inner[2] - 3)
            pz = rng.uniform(inner[1] + 3, inner[3] - 3)
            if abs(px - cx) < 4 or abs(pz - cz) < 4 or math.hypot(px - cx, pz - cz) < 9:
                continue
            children.append(self.tree("ParkTree%d" % n, px, pz, y=KERB_H))
            n += 1
        for i, (bx, bz, face) in enumerate([(cx + 8, cz + 3, 180), (cx - 8, cz - 3, 0), (cx + 3, cz - 8, 270),
                                            (cx - 3, cz + 8, 90)]):
            children.append(obj("Bench%d" % i, position=[bx, KERB_H, bz], rotation=[0, face, 0],
                                components=[renderer({"mesh": "bench"})]))
        children.extend(self.street_furniture(rect, []))
        return children

    # --- landmarks ------------------------------------------------------------------------------

    def marker(self, name, x, z, facing=0.0, y=0.0):
        """An empty object the missions hang their triggers and markers on."""
        return obj(name, position=[x, y, z], rotation=[0, facing, 0])

    def depot(self, c, r):
        """The bus depot: an open yard off the north road with four painted bays and a shed."""
        rect = block_rect(c, r)
        x0, z0, x1, z1 = rect
        yard = (x0 + 2, z0 + 8, x0 + 44, z1)
        children = [self.pavement("Pavement%d" % i, p) for i, p in enumerate(rect_sub(rect, yard))]
        yx, yz = (yard[0] + yard[2]) / 2, (yard[1] + yard[3]) / 2
        children.append(obj("Yard", position=[yx, 0.012, yz], components=[
            renderer(plane_mesh(yard[2] - yard[0], yard[3] - yard[1], 8.0), self.mat("CityAsphalt"),
                     shadows=False)]))
        bays = []
        for k in range(4):
            bx = yard[0] + 5.5 + k * 5.2
            bays.append(self.marker("Bay%d" % (k + 1), bx, yard[1] + 9, 0))
            for side in (-1, 1):
                children.append(obj("BayLine%d%s" % (k, "L" if side < 0 else "R"),
                                    position=[bx + side * 2.5, 0.02, yard[1] + 9], components=[
                                        renderer(box_mesh([0.15, 0.01, 13]), self.mat("CityYardLine"),
                                                 shadows=False)]))
        # The shed: three walls and a roof, open toward the yard, big enough to drive into.
        sx0, sx1, sz0, sz1, sh = x0 + 46, x1 - 2, z0 + 4, z1 - 8, 9.0
        scx, scz = (sx0 + sx1) / 2, (sz0 + sz1) / 2
        sw, sd = sx1 - sx0, sz1 - sz0
        shed = obj("Shed", position=[scx, KERB_H, scz], children=[
            obj("Back", position=[sw / 2 - 0.3, 0, 0], components=[
                renderer(box_mesh([0.6, sh, sd], [0, sh / 2, 0]), self.mat("CityDepotWall")),
                box_collider([0.6, sh, sd], [0, sh / 2, 0])]),
            obj("North", position=[0, 0, sd / 2 - 0.3], components=[
                renderer(box_mesh([sw, sh, 0.6], [0, sh / 2, 0]), self.mat("CityDepotWall")),
                box_collider([sw, sh, 0.6], [0, sh / 2, 0])]),
            obj("South", position=[0, 0, -sd / 2 + 0.3], components=[
                renderer(box_mesh([sw, sh, 0.6], [0, sh / 2, 0]), self.mat("CityDepotWall")),
                box_collider([sw, sh, 0.6], [0, sh / 2, 0])]),
            obj("Roof", position=[0, sh, 0], components=[
                renderer(box_mesh([sw + 1, 0.5, sd + 1], [0, 0.25, 0]), self.mat("CityDepotRed")),
                box_collider([sw + 1, 0.5, sd + 1], [0, 0.25, 0])]),
            obj("Sign", position=[-sw / 2 - 0.2, sh - 1.6, 0], components=[
                renderer(box_mesh([0.2, 1.8, sd * 0.6]), self.mat("CityDepotRed"))],
                children=[obj("Stripe", position=[-0.12, 0, 0], components=[
                    renderer(box_mesh([0.05, 0.4, sd * 0.55]), self.mat("CitySign"))])]),
        ])
        # Two buses parked in the shed, clear of the "Shed" marker between them.
        for k, (bz, paint) in enumerate([(sz0 + 7, "#f0b400"), (sz1 - 7, "#e8e8e8")]):
            shed["children"].append(obj("ParkedBus%d" % k, position=[1, 0, bz - scz], rotation=[0, 270, 0], components=[
                renderer({"mesh": "bus", "variant": 0, "paint": paint, "pattern": "stripe"}),
                box_collider([2.5, 3.1, 12], [0, 1.75, 0])]))
        children.append(shed)
        children.extend(self.street_furniture(rect, [yard]))
        landmark = obj("Depot", children=[
            self.marker("Entrance", yx, z1 + HALF + LANE, 180),
            self.marker("Yard", yx, yz, 180),
        ] + bays + [self.marker("Shed", scx - 2, scz, 90)])
        return children, landmark

    def petrol_station(self, c, r):
        rect = block_rect(c, r)
        x0, z0, x1, z1 = rect
        court = (x0 + 10, z0, x0 + 50, z0 + 26)
        children = [self.pavement("Pavement%d" % i, p) for i, p in enumerate(rect_sub(rect, court))]
        cx, cz = (court[0] + court[2]) / 2, (court[1] + court[3]) / 2
        children.append(obj("Forecourt", position=[cx, 0.012, cz], components=[
            renderer(plane_mesh(court[2] - court[0], court[3] - court[1], 8.0), self.mat("CityAsphalt"),
                     shadows=False)]))
        # Canopy over two pump islands with a bus-wide lane between them.
        canopy_h = 6.0
        parts = [obj("Roof", position=[0, canopy_h, 0], components=[
            renderer(box_mesh([30, 0.8, 14], [0, 0.4, 0]), self.mat("CityPetrolCanopy"))],
            children=[obj("Band", position=[0, 0.4, 7.02], components=[
                renderer(box_mesh([30, 0.5, 0.05]), self.mat("CityPetrolStripe"), shadows=False)]),
                obj("BandBack", position=[0, 0.4, -7.02], components=[
                    renderer(box_mesh([30, 0.5, 0.05]), self.mat("CityPetrolStripe"), shadows=False)])])]
        for i, (px, pz) in enumerate([(-13, -5), (13, -5), (-13, 5), (13, 5)]):
            parts.append(obj("Pillar%d" % i, position=[px, 0, pz], components=[
                renderer(box_mesh([0.5, canopy_h, 0.5], [0, canopy_h / 2, 0]), self.mat("CityMetal")),
                box_collider([0.5, canopy_h, 0.5], [0, canopy_h / 2, 0])]))
        for i, px in enumerate([-9, 9]):
            parts.append(obj("Island%d" % i, position=[px, 0, 0], components=[
                renderer(box_mesh([1.6, 0.2, 9], [0, 0.1, 0]), self.mat("CityKerb")),
                box_collider([1.6, 0.2, 9], [0, 0.1, 0])], children=[
                obj("Pump%d" % k, position=[0, 0.2, pz], components=[
                    renderer(box_mesh([0.9, 1.7, 0.6], [0, 0.85, 0]), self.mat("CityPump")),
                    box_collider([0.9, 1.7, 0.6], [0, 0.85, 0])],
                    children=[obj("Stripe", position=[0, 1.3, 0.31], components=[
                        renderer(box_mesh([0.9, 0.25, 0.02]), self.mat("CityPetrolStripe"), shadows=False)])])
                for k, pz in enumerate([-2.5, 2.5])]))
        children.append(obj("Canopy", position=[cx, 0, cz], children=parts))
        shop = self.building("Shop", cx, court[3] + 8, 24, 12, 4.8, wall="#e8e8e8", glass="#4a6a80", seed=1)
        children.append(shop)
        children.append(self.building("Office", x1 - 12, z1 - 14, 16, 20, 16.8))
        children.append(obj("Totem", position=[court[0] + 1.5, KERB_H, court[1] + 2], components=[
            renderer(box_mesh([0.6, 7, 2.2], [0, 3.5, 0]), self.mat("CityPetrolStripe")),
            box_collider([0.6, 7, 2.2], [0, 3.5, 0])]))
        children.extend(self.street_furniture(rect, [court]))
        landmark = obj("PetrolStation", children=[
            self.marker("Entrance", cx, z0 - HALF + LANE, 0),
            self.marker("Pump", cx, cz, 90),
        ])
        return children, landmark

    def fire_station(self, c, r):
        rect = block_rect(c, r)
        x0, z0, x1, z1 = rect
        apron = (x0 + 6, z0, x0 + 42, z0 + 18)
        children = [self.pavement("Pavement%d" % i, p) for i, p in enumerate(rect_sub(rect, apron))]
        ax, az = (apron[0] + apron[2]) / 2, (apron[1] + apron[3]) / 2
        children.append(obj("Apron", position=[ax, 0.012, az], components=[
            renderer(plane_mesh(apron[2] - apron[0], apron[3] - apron[1], 8.0), self.mat("CityAsphalt"),
                     shadows=False)]))
        bw, bd, bh = 36.0, 22.0, 10.4
        bz = apron[3] + bd / 2
        station = self.building("Station", ax, bz, bw, bd, bh, wall="#a8402e", glass="#2a3440", seed=2)
        for k in range(3):
            station["children"].append(obj("Door%d" % k, position=[-bw / 3 + k * bw / 3, 0, -bd / 2 - 0.05],
                                           components=[renderer(box_mesh([8, 5.5, 0.1], [0, 2.75, 0]),
                                                                self.mat("CityFireRed"))]))
        children.append(station)
        children.append(obj("HoseTower", position=[ax + bw / 2 - 3, KERB_H, bz + 4], components=[
            renderer(box_mesh([5, 18, 5], [0, 9, 0]), self.mat("CityFireRed")),
            box_collider([5, 18, 5], [0, 9, 0])]))
        children.append(obj("Hydrant", position=[apron[2] + 2, KERB_H, apron[1] + 2],
                            components=[renderer({"mesh": "hydrant"})]))
        children.append(self.building("Annex", x1 - 9, z1 - 14, 12, 22, 13.6))
        children.extend(self.street_furniture(rect, [apron]))
        landmark = obj("FireStation", children=[
            self.marker("Entrance", ax, z0 - HALF + LANE, 0),
            self.marker("Apron", ax, az, 180),
        ])
        return children, landmark

    def prison(self, c, r):
        rect = block_rect(c, r)
        x0, z0, x1, z1 = rect
        gate_bay = (x1 - 10, (z0 + z1) / 2 - 8, x1, (z0 + z1) / 2 + 8)
        children = [self.pavement("Pavement%d" % i, p) for i, p in enumerate(rect_sub(rect, gate_bay))]
        gx, gz = (gate_bay[0] + gate_bay[2]) / 2, (gate_bay[1] + gate_bay[3]) / 2
        children.append(obj("GateBay", position=[gx, 0.012, gz], components=[
            renderer(plane_mesh(gate_bay[2] - gate_bay[0], 16, 8.0), self.mat("CityAsphalt"), shadows=False)]))
        # High walls round a yard, watchtowers at the corners, the gate facing the east road.
        wx0, wz0, wx1, wz1 = x0 + 5, z0 + 5, gate_bay[0], z1 - 5
        wh = 6.0
        walls = []

        def wall(name, ax_, az_, bx_, bz_):
            w_, d_ = max(abs(bx_ - ax_), 0.8), max(abs(bz_ - az_), 0.8)
            walls.append(obj(name, position=[(ax_ + bx_) / 2, KERB_H, (az_ + bz_) / 2], components=[
                renderer(box_mesh([w_, wh, d_], [0, wh / 2, 0]), self.mat("CityPrisonWall")),
                box_collider([w_, wh, d_], [0, wh / 2, 0])]))
        wall("WallSouth", wx0, wz0, wx1, wz0)
        wall("WallNorth", wx0, wz1, wx1, wz1)
        wall("WallWest", wx0, wz0, wx0, wz1)
        wall("WallEastS", wx1, wz0, wx1, gz - 5)
        wall("WallEastN", wx1, gz + 5, wx1, wz1)
        for i, (tx, tz) in enumerate([(wx0, wz0), (wx1, wz0), (wx0, wz1), (wx1, wz1)]):
            walls.append(obj("Tower%d" % i, position=[tx, KERB_H, tz], components=[
                renderer(box_mesh([3.2, 11, 3.2], [0, 5.5, 0]), self.mat("CityPrisonTower")),
                box_collider([3.2, 11, 3.2], [0, 5.5, 0])], children=[
                obj("Cabin", position=[0, 11, 0], components=[
                    renderer(box_mesh([4.2, 2.4, 4.2], [0, 1.2, 0]), self.mat("CityGlass"))]),
                obj("Cap", position=[0, 13.4, 0], components=[
                    renderer(box_mesh([4.8, 0.4, 4.8], [0, 0.2, 0]), self.mat("CityRoof"))])]))
        walls.append(obj("Gate", position=[wx1, KERB_H, gz], rotation=[0, 90, 0], components=[
            renderer({"mesh": "gate", "width": 10, "height": 6})]))
        walls.append(obj("Barrier", position=[wx1 + 0.8, KERB_H, gz], rotation=[0, 90, 0],
                         components=[renderer({"mesh": "barrier", "length": 9})]))
        children.extend(walls)
        children.append(self.building("CellBlock", (wx0 + wx1) / 2 - 4, (wz0 + wz1) / 2 + 6, 26, 18, 13.6,
                                      wall="#b0aca2", glass="#303438", seed=4))
        children.append(self.building("Guardhouse", wx1 - 9, gz - 12, 8, 8, 4.8, wall="#c8c4ba", seed=6))
        children.extend(self.street_furniture(rect, [gate_bay]))
        landmark = obj("Prison", children=[
            self.marker("Entrance", x1 + HALF - LANE, gz, 270),
            self.marker("Gate", gx, gz, 270),
            self.marker("Yard", wx1 - 8, gz, 270),
        ])
        return children, landmark

    def hospital(self, c, r):
        rect = block_rect(c, r)
        x0, z0, x1, z1 = rect
        bay = (x0, z0 + 14, x0 + 18, z0 + 44)
        children = [self.pavement("Pavement%d" % i, p) for i, p in enumerate(rect_sub(rect, bay))]
        bx, bz = (bay[0] + bay[2]) / 2, (bay[1] + bay[3]) / 2
        children.append(obj("AmbulanceBay", position=[bx, 0.012, bz], components=[
            renderer(plane_mesh(18, 30, 8.0), self.mat("CityAsphalt"), shadows=False)]))
        main = self.building("Main", x0 + 38, (z0 + z1) / 2, 30, 46, 25.6, wall="#eef0f2", glass="#5a86a8", seed=8)
        # A red cross on the west front and on the roof.
        for k, (pos, size) in enumerate([([-15.06, 17, 0], [0.1, 1.6, 5.5]), ([-15.06, 17, 0], [0.1, 5.5, 1.6])]):
            main["children"].append(obj("Cross%d" % k, position=pos, components=[
                renderer(box_mesh(size), self.mat("CityRedCross"), shadows=False)]))
        for k, size in enumerate([[10, 0.1, 3], [3, 0.1, 10]]):
            main["children"].append(obj("RoofCross%d" % k, position=[0, 25.7, 6], components=[
                renderer(box_mesh(size), self.mat("CityRedCross"), shadows=False)]))
        children.append(main)
        children.append(obj("Canopy", position=[bx + 6, 4.6, bz], components=[
            renderer(box_mesh([8, 0.4, 16]), self.mat("CityPetrolCanopy"))]))
        children.append(self.building("Wing", x1 - 8, z1 - 10, 12, 16, 13.6, wall="#dfe6ea", glass="#5a86a8"))
        children.extend(self.street_furniture(rect, [bay]))
        landmark = obj("Hospital", children=[
            self.marker("Entrance", x0 - HALF + LANE, bz, 90),
            self.marker("Bay", bx, bz, 90),
        ])
        return children, landmark

    def factory(self, c, r):
        rect = block_rect(c, r)
        x0, z0, x1, z1 = rect
        yard = (x0 + 8, z0, x0 + 36, z0 + 20)
        children = [self.pavement("Pavement%d" % i, p) for i, p in enumerate(rect_sub(rect, yard))]
        yx, yz = (yard[0] + yard[2]) / 2, (yard[1] + yard[3]) / 2
        children.append(obj("Yard", position=[yx, 0.012, yz], components=[
            renderer(plane_mesh(28, 20, 8.0), self.mat("CityAsphalt"), shadows=False)]))
        children.append(self.building("Hall", (x0 + x1) / 2, z1 - 20, 48, 28, 12, wall="#9a8f80", glass="#30383e"))
        children.append(obj("WaterTower", position=[x1 - 9, KERB_H, z0 + 12], components=[
            renderer({"mesh": "watertank", "height": 16, "radius": 3}),
            box_collider([4.4, 16, 4.4], [0, 8, 0])]))
        children.append(obj("Chimney", position=[x0 + 10, KERB_H + 15, z1 - 10], components=[
            renderer({"mesh": "cylinder", "radius": 1.4, "height": 30, "segments": 16}, self.mat("CityDepotRed")),
            box_collider([2.8, 30, 2.8], [0, 0, 0])]))
        for i in range(4):
            children.append(obj("Cone%d" % i, position=[yard[0] + 4 + i * 2.5, 0, yard[1] + 3],
                                components=[renderer({"mesh": "trafficcone"})]))
        children.extend(self.street_furniture(rect, [yard]))
        landmark = obj("Factory", children=[
            self.marker("Entrance", yx, z0 - HALF + LANE, 0),
            self.marker("Yard", yx, yz, 180),
        ])
        return children, landmark

    # --- roads ----------------------------------------------------------------------------------

    def roads(self):
        seg = PITCH - ROAD_W
        parts_ns, parts_ew, junctions, crossings = [], [], [], []
        for i, x in enumerate(LINES):
            for j in range(BLOCKS):
                zc = (LINES[j] + LINES[j + 1]) / 2
                parts_ns.append({"mesh": {"type": "road", "length": seg, "width": ROAD_W, "lanes": 2},
                                 "position": r2([x, 0.01, zc])})
        for j, z in enumerate(LINES):
            for i in range(BLOCKS):
                xc = (LINES[i] + LINES[i + 1]) / 2
                parts_ew.append({"mesh": {"type": "road", "length": seg, "width": ROAD_W, "lanes": 2},
                                 "position": r2([xc, 0.01, z]), "rotation": [0, 90, 0]})
        for x in LINES:
            for z in LINES:
                junctions.append({"mesh": {"type": "junction", "size": ROAD_W}, "position": r2([x, 0.011, z])})
                # Zebra crossings on each approach that leads into the grid.
                for dx, dz, rot in [(0, 1, 0), (0, -1, 0), (1, 0, 90), (-1, 0, 90)]:
                    px, pz = x + dx * (HALF + 2.0), z + dz * (HALF + 2.0)
                    if not (CITY_MIN - 1 <= px <= CITY_MAX + 1 and CITY_MIN - 1 <= pz <= CITY_MAX + 1):
                        continue
                    crossings.append({"mesh": {"type": "plane", "size": [ROAD_W - 1, 3], "uvScale": [5, 1]},
                                      "position": r2([px, 0.02, pz]), "rotation": [0, rot, 0]})
        # The slipway: the road runs on over the promenade to the quay edge.
        slip_len = (LINES[0] - HALF) - QUAY_Z
        parts_ns.append({"mesh": {"type": "road", "length": slip_len, "width": ROAD_W, "lanes": 2},
                         "position": r2([SLIP_X, 0.01, QUAY_Z + slip_len / 2])})
        return obj("Roads", children=[
            obj("NorthSouth", components=[renderer({"mesh": "group", "parts": parts_ns}, self.mat("CityRoad"),
                                                   shadows=False)]),
            obj("EastWest", components=[renderer({"mesh": "group", "parts": parts_ew}, self.mat("CityRoad"),
                                                 shadows=False)]),
            obj("Junctions", components=[renderer({"mesh": "group", "parts": junctions}, self.mat("CityAsphalt"),
                                                  shadows=False)]),
            obj("Crossings", components=[renderer({"mesh": "group", "parts": crossings},
                                                  self.mat("CityCrossing"), shadows=False)]),
        ])

    # --- outskirts, river and bounds ------------------------------------------------------------

    def outskirts(self):
        """The pavement ring round the grid and the promenade along the quay."""
        o = CITY_MIN - HALF
        e = CITY_MAX + HALF
        ring = [
            (o - WALK_W, e, e + WALK_W, e + WALK_W),              # north
            (o - WALK_W, o, o, e),                                # west
            (e, o, e + WALK_W, e),                                # east
        ]
        promenade = (-EDGE, QUAY_Z, EDGE, o)
        slip = (SLIP_X - HALF, QUAY_Z, SLIP_X + HALF, o)
        pieces = ring + rect_sub(promenade, slip)
        children = [self.pavement("Walk%d" % i, p) for i, p in enumerate(pieces)]
        # Trees along the outer ring, lights along the promenade.
        n = 0
        for k in range(int((e - o) // 14)):
            t = o + 7 + k * 14
            children.append(self.tree("RingTreeN%d" % k, t, e + WALK_W + 6, y=0))
            children.append(self.tree("RingTreeW%d" % k, o - WALK_W - 6, t, y=0))
            children.append(self.tree("RingTreeE%d" % k, e + WALK_W + 6, t, y=0))
        for k in range(int((2 * EDGE) // 20)):
            x = -EDGE + 10 + k * 20
            if abs(x - SLIP_X) < HALF + 3:
                continue
            children.append(self.streetlight("PromLight%d" % n, x, QUAY_Z + 1.6, 0))
            n += 1
        return obj("Outskirts", children=children)

    def river(self):
        mat = self.mat
        width = RIVER_X[1] - RIVER_X[0]
        depth = QUAY_Z - FAR_BANK_Z
        cz = (QUAY_Z + FAR_BANK_Z) / 2
        children = [
            obj("Surface", position=[0, WATER_Y, cz], components=[
                renderer(plane_mesh(width, depth, 12.0), mat("CityWater"), shadows=False)]),
            # The solid water: the bus runs into it once it has gone over the edge.
            obj("Water", tag="Water", position=[0, WATER_TOP, cz], components=[
                box_collider([width, 6, depth], [0, -3, 0])]),
            # The volume the missions watch: anything that falls in from the quay enters it.
            obj("WaterFail", tag="Water", position=[0, WATER_TOP, cz], components=[
                box_collider([width, 6.6, depth - 1], [0, -2.7, 0], trigger=True)]),
            obj("QuayWall", position=[0, 0, QUAY_Z - 0.3], components=[
                renderer(box_mesh([width, 4, 0.6], [0, -2, 0]), mat("CityQuay"))]),
            obj("FarWall", position=[0, 0, FAR_BANK_Z + 0.3], components=[
                renderer(box_mesh([width, 4, 0.6], [0, -2, 0]), mat("CityQuay"))]),
        ]
        # Railings along the quay, with the slipway left open.
        rails = []
        n = 0
        x = RIVER_X[0] + 2
        while x < RIVER_X[1] - 2:
            if abs(x - SLIP_X) > HALF + 1.5:
                rails.append({"mesh": {"type": "barrier", "length": 4}, "position": r2([x, KERB_H, QUAY_Z + 0.5])})
            x += 4
        children.append(block_groups("Railing", rails, {"name": "CityRailing", "color": "#ffffff",
                                                        "mainTexture": {"texture": "palette", "preset": "barrier"}}))
        for side, (a, b) in enumerate([(RIVER_X[0], SLIP_X - HALF - 1.5), (SLIP_X + HALF + 1.5, RIVER_X[1])]):
            children.append(obj("RailingStop%d" % side, position=[(a + b) / 2, KERB_H, QUAY_Z + 0.5], components=[
                box_collider([b - a, 1.2, 0.4], [0, 0.6, 0])]))
        # Bollards either side of the slipway and a warning sign.
        for k, bx in enumerate([SLIP_X - HALF - 0.8, SLIP_X + HALF + 0.8]):
            children.append(obj("Bollard%d" % k, position=[bx, KERB_H + 0.5, QUAY_Z + 0.8], components=[
                renderer({"mesh": "cylinder", "radius": 0.25, "height": 1.0, "segments": 12},
                         mat("CityDepotRed")),
                box_collider([0.5, 1.0, 0.5], [0, 0, 0])]))
        children.append(obj("Slipway", position=[SLIP_X, 0, QUAY_Z]))
        # Boats moored on the far side.
        for k, (bx, bz, rot) in enumerate([(-150, FAR_BANK_Z + 6, 90), (-60, FAR_BANK_Z + 7, 95),
                                           (170, FAR_BANK_Z + 6, 85)]):
            children.append(obj("Boat%d" % k, position=[bx, WATER_Y, bz], rotation=[0, rot, 0], children=[
                obj("Hull", components=[renderer(box_mesh([3.2, 1.4, 11], [0, 0.2, 0]), mat("CityBoatHull"))]),
                obj("Deck", components=[renderer(box_mesh([2.9, 0.1, 10.6], [0, 0.95, 0]), mat("CityBoatDeck"))]),
                obj("Cabin", components=[renderer(box_mesh([2.4, 1.6, 3.6], [0, 1.8, -1.5]), mat("CityGlass"))]),
            ]))
        # A wooden jetty on the far bank.
        children.append(obj("Jetty", position=[-100, -0.2, FAR_BANK_Z + 5], components=[
            renderer(box_mesh([4, 0.3, 10]), mat("CityWood"))]))
        return obj("River", children=children)

    def ground(self):
        mat = self.mat
        north_d = EDGE + 40 - QUAY_Z
        far_d = FAR_BANK_Z - FAR_EDGE_Z
        w = 2 * (EDGE + 40)
        return obj("Ground", children=[
            obj("Land", tag="Ground", position=[0, 0, QUAY_Z + north_d / 2], components=[
                renderer(plane_mesh(w, north_d, 24.0), mat("CityGrass"), shadows=False),
                box_collider([w, 2, north_d], [0, -1, 0])]),
            obj("FarBank", tag="Ground", position=[0, 0, FAR_BANK_Z - far_d / 2], components=[
                renderer(plane_mesh(w, far_d, 24.0), mat("CityGrass"), shadows=False),
                box_collider([w, 2, far_d], [0, -1, 0])]),
        ])

    def bounds(self):
        mat = self.mat
        h = 2.2
        walls = [
            ("West", -EDGE, (QUAY_Z + EDGE) / 2, 1.5, EDGE - QUAY_Z),
            ("East", EDGE, (QUAY_Z + EDGE) / 2, 1.5, EDGE - QUAY_Z),
            ("North", 0, EDGE, 2 * EDGE, 1.5),
        ]
        children = []
        for name, x, z, w, d in walls:
            children.append(obj(name, position=[x, 0, z], components=[
                renderer(box_mesh([w, h, d], [0, h / 2, 0]), mat("CityHedge")),
                box_collider([w, 6, d], [0, 3, 0])]))
        # Beyond the hedge: woods, so the edge of the world is not bare.
        rng = self.rng
        trees = []
        for k in range(90):
            side = k % 3
            t = rng.uniform(-EDGE, EDGE)
            off = rng.uniform(6, 34)
            if side == 0:
                x, z = -EDGE - off, rng.uniform(QUAY_Z, EDGE)
            elif side == 1:
                x, z = EDGE + off, rng.uniform(QUAY_Z, EDGE)
            else:
                x, z = t, EDGE + off
            trees.append({"mesh": {"type": "tree", "variant": k % 2, "height": r2(rng.uniform(7, 12))},
                          "position": r2([x, 0, z])})
        far = []
        for k in range(40):
            far.append({"mesh": {"type": "tree", "variant": k % 2, "height": r2(rng.uniform(7, 12))},
                        "position": r2([rng.uniform(-300, 300), 0, rng.uniform(FAR_EDGE_Z + 4, FAR_BANK_Z - 12)])})
        children.append(block_groups("Woods", trees, {"name": "CityWoods", "color": "#ffffff",
                                                      "mainTexture": {"texture": "palette", "preset": "tree"}}))
        children.append(block_groups("FarWoods", far, "CityWoods"))
        children.append(obj("FarEdge", position=[0, 0, FAR_EDGE_Z + 2], components=[
            box_collider([2 * EDGE, 6, 1.5], [0, 3, 0])]))
        return obj("Bounds", children=children)

    # --- bus stops ------------------------------------------------------------------------------

    def bus_stops(self):
        """Shelters on the kerb with a painted bay in the lane beside them."""
        # (road is north-south?, line index, between index, which side (+1 east/north of the line))
        spots = [(True, 3, 1, 1), (True, 1, 3, -1), (False, 2, 4, 1), (False, 4, 1, -1), (True, 5, 4, 1),
                 (False, 1, 2, -1), (True, 2, 2, -1), (False, 5, 3, 1)]
        stops = []
        for k, (ns, line, between, side) in enumerate(spots):
            mid = (LINES[between] + LINES[between + 1]) / 2
            c = LINES[line]
            if ns:
                # Traffic on the east side drives north (+z): the shelter faces west, toward the road.
                sx, sz = c + side * (HALF + 2.2), mid
                face = 270 if side > 0 else 90
                bay_x, bay_z = c + side * LANE, mid
                heading = 0 if side > 0 else 180
            else:
                sx, sz = mid, c + side * (HALF + 2.2)
                face = 180 if side > 0 else 0
                bay_x, bay_z = mid, c + side * LANE
                heading = 270 if side > 0 else 90
            self.stop_bays.append((bay_x, bay_z))
            stops.append(obj("Stop%d" % (k + 1), position=[sx, KERB_H, sz], rotation=[0, face, 0], components=[
                renderer({"mesh": "busstop"}), box_collider([4.2, 2.6, 1.8], [0, 1.3, 0])], children=[
                obj("Bay", position=[0, -KERB_H, 2.2 + LANE], rotation=[0, 0, 0]),
            ]))
            # The painted bay on the road.
            paint_rot = 0 if ns else 90
            stops[-1]["children"].append(obj("Marking", position=[0, -KERB_H + 0.025, 2.2 + LANE],
                                             rotation=[0, 90, 0], components=[
                renderer(plane_mesh(14, 0.3, 1.0), self.mat("CityBusBay"), shadows=False)]))
            del paint_rot, heading, bay_x, bay_z
        return obj("BusStops", children=stops)

    # --- the whole ------------------------------------------------------------------------------

    def build(self):
        special = {
            (4, 0): self.depot,
            (1, 2): self.petrol_station,
            (2, 4): self.fire_station,
            (0, 5): self.prison,
            (4, 3): self.hospital,
            (5, 5): self.factory,
        }
        parks = {(2, 2), (0, 1)}
        blocks = []
        landmarks = []
        for r in range(BLOCKS):
            for c in range(BLOCKS):
                name = "Block_%d_%d" % (c, r)
                if (c, r) in special:
                    children, landmark = special[(c, r)](c, r)
                    landmarks.append(landmark)
                elif (c, r) in parks:
                    children = self.park_block(c, r)
                else:
                    children = self.ordinary_block(c, r)
                blocks.append(obj(name, children=children))
        landmarks.append(self.bus_stops())
        landmarks.append(obj("Start", position=START["position"], rotation=START["rotation"]))
        sun = obj("Sun", rotation=[48, -35, 0], components=[
            {"component": "Light", "color": "#fff6e8", "intensity": 1.05, "shadows": True}])
        sky = obj("Sky", components=[
            {"component": "RenderSettings", "ambientLight": "#8a96a8", "fog": True, "fogColor": "#c4d4e4",
             "fogStart": 160, "fogEnd": 520}])
        root = obj("City", children=[
            sun, sky, self.ground(), self.roads(), self.outskirts(), obj("Blocks", children=blocks),
            self.river(), self.bounds(), obj("Landmarks", children=landmarks)])
        root["//"] = ("The city shared by free ride and the career missions. Generated by scripts/gen_city.py "
                      "(do not edit by hand); docs/city.md lists the landmarks' object paths.")
        return define_materials(root, CITY_MATERIALS)


# --- traffic --------------------------------------------------------------------------------------

def lane_loop(i0, i1, j0, j1, clockwise):
    """The corner points of a loop round the rectangle of road lines, in the right-hand lanes.

    Each corner gets two points so the cars swing round it instead of pivoting on the spot."""
    xa, xb, za, zb = LINES[i0], LINES[i1], LINES[j0], LINES[j1]
    corners = [(xa, za), (xb, za), (xb, zb), (xa, zb)]  # counter-clockwise seen from above
    if clockwise:
        corners = corners[::-1]
    n = len(corners)
    pts = []
    for k in range(n):
        prev, cur, nxt = corners[k - 1], corners[k], corners[(k + 1) % n]
        din = (cur[0] - prev[0], cur[1] - prev[1])
        dout = (nxt[0] - cur[0], nxt[1] - cur[1])
        din = (din[0] / (abs(din[0]) + abs(din[1])), din[1] / (abs(din[0]) + abs(din[1])))
        dout = (dout[0] / (abs(dout[0]) + abs(dout[1])), dout[1] / (abs(dout[0]) + abs(dout[1])))
        rin = (din[1], -din[0])     # right-hand side of the incoming direction
        rout = (dout[1], -dout[0])
        # The lane lines cross at the corner; come in to the junction's edge, leave from the other.
        cx = cur[0] + rin[0] * LANE + rout[0] * LANE
        cz = cur[1] + rin[1] * LANE + rout[1] * LANE
        pts.append((cx - din[0] * (HALF + 1.5), cz - din[1] * (HALF + 1.5)))
        pts.append((cx + dout[0] * (HALF + 1.5), cz + dout[1] * (HALF + 1.5)))
        # Along the straight to the next corner, a point past each junction on the way.
        length = abs(nxt[0] - cur[0]) + abs(nxt[1] - cur[1])
        for k in range(1, int(round(length / PITCH))):
            d = k * PITCH + HALF + 1.5
            pts.append((cx + dout[0] * d, cz + dout[1] * d))
    return pts


# (i0, i1, j0, j1, clockwise, cars). The loops' outlines never touch (they lie apart or one
# wholly inside another), so cars of different routes never meet at a junction and cannot hold
# each other up for good. The streets round the depot's block (4, 0), the free ride's start and
# the slipway among them, are left quiet.
ROUTES = [
    (0, 3, 0, 1, False, 4),   # south-west strip along the river
    (0, 6, 2, 6, True, 12),   # the long ring round the north of the city
    (1, 2, 3, 5, False, 3),   # inside the ring, west
    (3, 5, 3, 4, True, 3),    # inside the ring, east
]

CAR_LENGTHS = [4.3, 3.8, 4.8, 4.9]
CAR_HEIGHTS = [1.45, 1.48, 2.0, 1.5]
CAR_WIDTHS = [1.8, 1.75, 1.9, 1.85]


def perimeter_positions(pts, count, rng):
    """`count` spots spread evenly round a closed polyline: (x, z, heading, index of the next point)."""
    segs = []
    total = 0.0
    for k in range(len(pts)):
        a, b = pts[k], pts[(k + 1) % len(pts)]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        segs.append((a, b, length, total))
        total += length
    out = []
    offset = rng.uniform(0, total / count)
    for n in range(count):
        s = (offset + n * total / count) % total
        for k, (a, b, length, start) in enumerate(segs):
            if start <= s < start + length or k == len(segs) - 1:
                t = (s - start) / length if length else 0
                x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
                heading = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
                out.append((x, z, heading, (k + 1) % len(pts)))
                break
    return out


def traffic(rng):
    routes = []
    cars = []
    n = 0
    for ri, (i0, i1, j0, j1, cw, count) in enumerate(ROUTES):
        pts = lane_loop(i0, i1, j0, j1, cw)
        rname = "R%d" % (ri + 1)
        routes.append(obj(rname, children=[obj("P%d" % k, position=[x, 0, z]) for k, (x, z) in enumerate(pts)]))
        for (x, z, heading, nxt) in perimeter_positions(pts, count, rng):
            variant = rng.randrange(4)
            length, height, width = CAR_LENGTHS[variant], CAR_HEIGHTS[variant], CAR_WIDTHS[variant]
            paint = rng.choice(CAR_PAINTS)
            order = [(nxt + k) % len(pts) for k in range(len(pts))]
            h = length / 2
            wheels = []
            for wi, (wx, wz) in enumerate([(-0.8, h - 0.85), (0.8, h - 0.85), (-0.8, -h + 0.85), (0.8, -h + 0.85)]):
                wheels.append(obj("Wheel%d" % wi, position=[wx, 0.33, wz], components=[
                    renderer({"mesh": "car", "part": "wheel", "paint": paint}), {"component": "Tyre_Rotate"}]))
            sensors = [obj(name, position=[sx, 0.6, h + 0.4]) for name, sx in
                       [("SensorA", 0), ("SensorB", -0.75), ("SensorC", 0.75)]]
            cname = "Car%d" % (n + 1)
            cars.append(obj(cname, tag="Vehicle", position=[x, 0, z], rotation=[0, heading, 0], components=[
                {"component": "WaypointFollower", "waypoints": ["Routes/%s/P%d" % (rname, k) for k in order],
                 "speed": 4, "turnSpeed": 90, "loop": True, "reachDistance": 0.5},
                {"component": "TrafficAI", "wm": "Cars/" + cname, "car": "Cars/%s/SensorA" % cname,
                 "car1": "Cars/%s/SensorB" % cname, "car2": "Cars/%s/SensorC" % cname,
                 "tyres": ["Cars/%s/Wheel%d" % (cname, k) for k in range(4)]},
            ], children=[
                obj("Body", tag="Traffic", components=[
                    {"component": "RigidBody", "mass": 1200, "kinematic": True, "useGravity": False},
                    box_collider([width, height - 0.2, length], [0, 0.2 + (height - 0.2) / 2, 0]),
                    renderer({"mesh": "car", "variant": variant, "paint": paint})]),
            ] + sensors + wheels))
            n += 1
    root = obj("Traffic", children=[obj("Routes", children=routes), obj("Cars", children=cars)])
    root["//"] = ("Traffic cars on looping lane routes round the city's blocks (scripts/gen_city.py). Each car "
                  "is tagged \"Vehicle\" (the boarding levels hide them by that tag); its Body, which the rays "
                  "hit, is tagged \"Traffic\".")
    return root


# --- pedestrians ----------------------------------------------------------------------------------

WALK_BLOCKS = [(0, 0), (1, 0), (2, 0), (3, 0), (1, 1), (2, 1), (3, 1), (5, 1), (3, 2), (0, 3), (1, 3), (2, 3),
               (3, 3), (5, 3), (1, 4), (3, 4), (4, 4), (2, 5), (3, 5), (4, 5)]


def people(rng):
    walkers = []
    n = 0
    clip = {"name": "ManWalk", "length": 0.8, "wrap": "Loop", "curves": [
        {"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [0.2, [0, 0.05, 0]], [0.4, [0, 0, 0]],
                                                          [0.6, [0, 0.05, 0]], [0.8, [0, 0, 0]]]},
        {"path": "Body", "property": "rotation", "keys": [[0, [0, 0, 3]], [0.4, [0, 0, -3]], [0.8, [0, 0, 3]]]}]}
    routes = []
    for bi, (c, r) in enumerate(WALK_BLOCKS):
        x0, z0, x1, z1 = block_rect(c, r)
        inset = 2.6
        loop = [(x0 + inset, z0 + inset), (x1 - inset, z0 + inset), (x1 - inset, z1 - inset), (x0 + inset, z1 - inset)]
        rname = "Walk%d" % (bi + 1)
        routes.append(obj(rname, children=[obj("P%d" % k, position=[x, KERB_H, z]) for k, (x, z) in enumerate(loop)]))
        for k in range(2):
            reverse = rng.random() < 0.5
            order = list(range(4))
            if reverse:
                order = order[::-1]
            pts = [loop[i] for i in order]
            (x, z, heading, nxt) = perimeter_positions(pts, 1, rng)[0]
            seq = [order[(nxt + m) % 4] for m in range(4)]
            palette = [rng.choice(SHIRTS), rng.choice(HAIR), rng.choice(SKIN), "#25323f", rng.choice(TROUSERS),
                       "#fff4d6", "#c81e1e", "#202020"]
            man_components = [
                {"component": "CapsuleCollider", "radius": 0.35, "height": 1.8, "direction": 1, "center": [0, 0.9, 0],
                 "isTrigger": True},
                {"component": "Animation", "clips": [clip if n == 0 else "ManWalk"], "playAutomatically": True},
            ]
            walkers.append(obj("Walker%d" % (n + 1), position=[x, KERB_H, z], rotation=[0, heading, 0], components=[
                {"component": "WaypointFollower", "waypoints": ["Routes/%s/P%d" % (rname, i) for i in seq],
                 "speed": r2(rng.uniform(1.1, 1.6)), "turnSpeed": 240, "loop": True, "reachDistance": 0.2}],
                children=[obj("Man", tag="Man", components=man_components, children=[
                    obj("Body", components=[renderer({"mesh": "person"}, {
                        "name": "Person%d" % n, "color": "#ffffff",
                        "mainTexture": {"texture": "palette", "preset": "person", "colors": palette}})])])]))
            n += 1
    root = obj("People", children=[obj("Routes", children=routes), obj("Walkers", children=walkers)])
    root["//"] = ("Pedestrians walking round the pavements (scripts/gen_city.py). Each walker moves on its "
                  "route; its child \"Man\" carries the tag, a trigger capsule and the walk animation.")
    return root


# --- the buses ------------------------------------------------------------------------------------

BUS_HEIGHTS = [3.3, 4.4, 3.3]

# How each bus drives, after the garage's bars (speed, brake, control: 60/75/70, 70/80/75,
# 80/85/70): the city bus as the controller's defaults; the double-decker heavier, stronger,
# faster, with better brakes and a tighter lock; the coach the fastest and best braked, steering
# as the city bus does. docs/buses.md lists what they measure (bench/bus_figures).
BUS_TUNING = [
    {"mass": 12000, "maxSpeed": 70, "motorForce": 22000, "enginePower": 200000, "brakeForce": 60000,
     "steerAngle": 36, "highSpeedSteerAngle": 12, "steerSpeed": 70},
    {"mass": 13500, "maxSpeed": 82, "motorForce": 27000, "enginePower": 260000, "brakeForce": 72000,
     "steerAngle": 40, "highSpeedSteerAngle": 13, "steerSpeed": 80},
    {"mass": 13000, "maxSpeed": 94, "motorForce": 29000, "enginePower": 320000, "brakeForce": 76000,
     "steerAngle": 36, "highSpeedSteerAngle": 12, "steerSpeed": 70},
]


def bus(variant):
    paint = BUS_PAINTS[variant]
    mat = dict(paint)
    # The city bus's door leaves have a material of their own, which the garage paints as well.
    doors = dict(paint, name="BusPaint0Doors") if variant == 0 else paint["name"]
    part = lambda p: {"mesh": "bus", "variant": variant, "part": p}
    h = BUS_HEIGHTS[variant]
    body_h = h - 0.35 - 0.1
    wheels = []
    for name, (x, z), steered in [("WheelFL", (-1.1, 3.6), True), ("WheelFR", (1.1, 3.6), True),
                                  ("WheelRL", (-1.1, -3.4), False), ("WheelRR", (1.1, -3.4), False)]:
        wheels.append(obj(name, position=[x, 0.68, z], components=[
            {"component": "Wheel", "radius": 0.5, "suspensionTravel": 0.3, "steered": steered,
             "driven": not steered, "handbraked": not steered, "visual": name + "/Tyre"}],
            children=[obj("Tyre", position=[0, -0.18, 0], components=[renderer(part("wheel"), paint["name"])])]))
    lights = obj("BrakeLights", active=False, children=[
        obj("Left", position=[-1.0, 1.05, -6.04], components=[
            renderer(box_mesh([0.3, 0.55, 0.04]), {"name": "BusBrakeLight", "color": "#ff2a1a", "unlit": True},
                     shadows=False)]),
        obj("Right", position=[1.0, 1.05, -6.04], components=[renderer(box_mesh([0.3, 0.55, 0.04]), "BusBrakeLight",
                                                                         shadows=False)]),
        obj("High", position=[0, h - 0.45, -6.04], components=[renderer(box_mesh([0.9, 0.1, 0.04]), "BusBrakeLight",
                                                                          shadows=False)]),
    ])
    root = obj("Bus%d" % variant, tag="Player", components=[
        {"component": "RigidBody", "mass": BUS_TUNING[variant]["mass"], "angularDrag": 0.3},
        box_collider([2.5, body_h, 12.0], [0, 0.35 + body_h / 2, 0]),
        dict({"component": "BusController", "wheelBase": 7.0, "track": 2.2}, **BUS_TUNING[variant]),
        {"component": "Player"},
    ], children=[
        obj("Body", components=[renderer(part("body"), mat)]),
        obj("Windows", components=[renderer(part("windows"), paint["name"])]),
        obj("Doors", components=[renderer(part("doors"), doors)]),
        lights,
    ] + wheels)
    root["//"] = ("Player bus %d (scripts/gen_city.py): the garage's model and paint material \"%s\"; "
                  "BrakeLights is what breaklights and the free-ride manager show." % (variant, paint["name"]))
    return root


# --- the free-ride scene --------------------------------------------------------------------------

def ui(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, components=None, children=None,
       active=None, stretch=False):
    rt = {"component": "RectTransform"}
    if stretch:
        rt.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
    else:
        rt.update({"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": r2(list(pos)),
                   "sizeDelta": r2(list(size))})
    if pivot is not None:
        rt["pivot"] = list(pivot)
    o = {"name": name, "components": [rt] + (components or [])}
    if active is not None:
        o["active"] = active
    if children:
        o["children"] = children
    return o


def image(color, sprite=None, raycast=None, **extra):
    c = {"component": "Image", "color": color}
    if sprite is not None:
        c["sprite"] = sprite
    if raycast is not None:
        c["raycastTarget"] = raycast
    c.update(extra)
    return c


def text(value, size=28, color="#ffffff", align="MiddleCenter", bold=False):
    c = {"component": "Text", "text": value, "fontSize": size, "alignment": align, "color": color}
    if bold:
        c["bold"] = True
    return c


def icon(name):
    return {"type": "icon", "name": name}


def rounded(size, radius=18):
    """A rounded-rectangle sprite drawn at the element's own size, so its corners stay round."""
    w, h = int(size[0]), int(size[1])
    return {"type": "roundrect", "width": max(w, 8), "height": max(h, 8), "radius": min(radius, min(w, h) // 2)}

MANAGER = "GameManager"


def call(op, arg=None, target=MANAGER, component="FreeRideManager"):
    b = {"target": target, "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, label, anchor, pos, size, op, color="#2f80ed", icon_name=None, font=30, target=MANAGER,
           component="FreeRideManager", arg=None):
    children = []
    if icon_name:
        children.append(ui("Icon", pos=(-size[0] / 2 + size[1] / 2 + 4, 0) if label else (0, 0),
                           size=(size[1] * 0.6, size[1] * 0.6),
                           components=[image("#ffffff", icon(icon_name), raycast=False)]))
    if label:
        children.append(ui("Label", pos=(size[1] * 0.3 if icon_name else 0, 0), size=(size[0] - 20, size[1]),
                           components=[text(label, font, bold=True)]))
    return ui(name, anchor, pos, size, components=[
        image(color, rounded(size)),
        {"component": "Button", "onClick": [call(op, arg, target, component)]}], children=children)


def panel(name, title, title_color, buttons, subtitle=None, size=(620, 430)):
    children = [ui("Title", pos=(0, size[1] / 2 - 60), size=(size[0] - 40, 70),
                   components=[text(title, 48, title_color, bold=True)])]
    if subtitle:
        children.append(ui("Subtitle", pos=(0, size[1] / 2 - 120), size=(size[0] - 60, 50),
                           components=[text(subtitle, 28, "#c8d2dc")]))
    children += buttons
    return ui(name, stretch=True, active=False, components=[image("#0a121ab0")], children=[
        ui("Card", size=size, components=[image("#1c2733f2", rounded(size, 28))], children=children)])


def free_ride_scene(rng, city):
    objects = [
        {"prefab": "City"},
        {"prefab": "CityTraffic"},
        {"prefab": "CityPeople"},
        {"prefab": "CityBus0", "name": "Bus0", "active": False},
        {"prefab": "CityBus1", "name": "Bus1", "active": False},
        {"prefab": "CityBus2", "name": "Bus2", "active": False},
    ]
    objects.append(obj("StartPoint", position=START["position"], rotation=START["rotation"], components=[
        {"component": "StartPOsition", "player": ["Bus0", "Bus1", "Bus2"]}]))
    # The autopilot's way round: left turns (wide ones, kind to a 12 m bus) round the depot's
    # block, on quiet streets no traffic route uses, clear of the slipway, back to the start (a
    # loop; the game itself never reads it).
    w, e, s_, n = SLIP_X - LANE, LINES[5] + LANE, LINES[0] - LANE, LINES[1] + LANE
    corners = [((w, s_), (0, -1), (1, 0)), ((e, s_), (1, 0), (0, 1)), ((e, n), (0, 1), (-1, 0)),
               ((w, n), (-1, 0), (0, -1))]
    route = [[w, 0, START["position"][2] - 6]]
    radius = 14.0
    for (cx, cz), din, dout in corners:
        # An arc tangent to both lanes: the bus starts turning `radius` before the corner.
        ox, oz = cx - din[0] * radius + dout[0] * radius, cz - din[1] * radius + dout[1] * radius
        for k in range(5):
            a = math.radians(90 * k / 4)
            # From the entry point (centre - dout * r) round to the exit point (centre + din * r).
            px = ox + (-dout[0] * math.cos(a) + din[0] * math.sin(a)) * radius
            pz = oz + (-dout[1] * math.cos(a) + din[1] * math.sin(a)) * radius
            route.append([px, 0, pz])
    objects.append(obj("RouteHint", components=[{"component": "RouteHint", "points": [r2(p) for p in route]}]))
    objects.append(obj("ActiveBus", components=[
        {"component": "ActiveBusAnchor", "tuning": "Panels/Settings/Card/Tuning"}]))
    objects.append(obj("Main Camera", tag="MainCamera", position=[SLIP_X - LANE, 6, -154], components=[
        {"component": "Camera", "fieldOfView": 58, "farClip": 650, "nearClip": 0.3},
        {"component": "ChaseCamera", "distance": 15, "height": 6, "lookHeight": 2.2, "lookAhead": 3},
        {"component": "AudioListener"}]))
    objects.append(obj("MiniMapCamera", position=[0, 160, 0], rotation=[90, 0, 0], components=[
        {"component": "Camera", "orthographic": True, "orthographicSize": 70, "depth": 1, "nearClip": 1,
         "farClip": 260, "clearFlags": "SolidColor", "backgroundColor": "#4a7a42", "rect": [0.78, 0.55, 0.2, 0.35]},
        {"component": "MiniMap", "player": "ActiveBus"}]))

    # The manager, its sounds, and the brake lights driven by the pedal.
    objects.append(obj(MANAGER, components=[
        {"component": "FreeRideManager",
         "Cars": ["Bus0", "Bus1", "Bus2"], "positions": "StartPoint",
         "PausePanel": "Panels/Pause", "FailPanel": "Panels/Fail", "vico_Canvas": "vico_Canvas",
         "source": "GameManager/Music", "lights": "Bus0/BrakeLights", "lights_2": "Bus2/BrakeLights",
         "lights_3": "Bus1/BrakeLights", "Coins": "HUD/CoinBox/Count",
         "collectionSound": {"sound": "coin"}, "audioS": "GameManager/Sfx", "hornn": "GameManager/Horn",
         "NoInternet": "Panels/NoInternet", "SettingsPanel": "Panels/Settings",
         "failReason": "Panels/Fail/Card/Subtitle"},
        {"component": "breaklights", "lights": "Bus0/BrakeLights", "lights_2": "Bus2/BrakeLights",
         "lights_3": "Bus1/BrakeLights"},
        {"component": "BrakeKeys", "lights": MANAGER, "controls": "vico_Canvas"},
    ], children=[
        obj("Music", components=[{"component": "AudioSource", "clip": {"sound": "music", "style": "gameplay"},
                                  "loop": True, "playOnAwake": True, "volume": 1}]),
        obj("Sfx", components=[{"component": "AudioSource", "playOnAwake": False}]),
        obj("Horn", components=[{"component": "AudioSource", "clip": {"sound": "horn", "duration": 0.8},
                                 "loop": True, "playOnAwake": False}]),
    ]))

    # Coins along the lanes, away from junctions.
    coins = []
    spots = coin_spots(rng)
    coin_clip = {"name": "CoinSpin", "length": 2, "wrap": "Loop", "curves": [
        {"path": "Visual", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 180, 0]], [2, [0, 360, 0]]]},
        {"path": "Visual", "property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 0.25, 0]], [2, [0, 0, 0]]]}]}
    for k, (x, z) in enumerate(spots):
        coins.append(obj("Coin%d" % (k + 1), tag="star", position=[x, 1.5, z], components=[
            {"component": "SphereCollider", "radius": 1.8, "isTrigger": True},
            {"component": "Animation", "clips": [coin_clip if k == 0 else "CoinSpin"], "playAutomatically": True}],
            children=[obj("Visual", components=[renderer(
                {"mesh": "cylinder", "radius": 0.8, "height": 0.18, "segments": 28, "axis": "z"},
                {"name": "CoinGold", "color": "#ffc81e", "unlit": True} if k == 0 else "CoinGold")],
                children=[obj("Face", position=[0, 0, 0.1], components=[renderer(
                    {"mesh": "cylinder", "radius": 0.55, "height": 0.02, "segments": 24, "axis": "z"},
                    {"name": "CoinFace", "color": "#ffe27a", "unlit": True} if k == 0 else "CoinFace")])])]))
    objects.append(obj("Coins", children=coins))

    # The HUD: coins, pause, settings, horn and the mini-map's frame and markers.
    hud = {"name": "HUD", "layer": "UI", "components": [
        {"component": "RectTransform"}, {"component": "Canvas", "screenMatchMode": "Expand", "sortingOrder": 10}], "children": [
        ui("CoinBox", (0, 1), (150, -52), (240, 76), components=[image("#101820c0", rounded((240, 76)))], children=[
            ui("Icon", pos=(-72, 0), size=(54, 54), components=[image("#ffc81e", icon("coin"), raycast=False)]),
            ui("Count", pos=(30, 0), size=(140, 60), components=[text("0", 40, "#ffffff", "MiddleLeft", True)])]),
        button("Pause", "", (1, 1), (-56, -52), (84, 84), "ClickPause", "#101820c0", "pause"),
        button("SettingsButton", "", (1, 1), (-152, -52), (84, 84), "OpenSettings", "#101820c0", "gear"),
        ui("Horn", (1, 0), (-110, 370), (104, 104), components=[
            image("#e0a020", {"type": "circle"}),
            {"component": "HoldButton", "onPress": [call("horn")], "onRelease": [call("horn2")]}],
            children=[ui("Icon", size=(64, 64), components=[image("#ffffff", icon("horn"), raycast=False)])]),
        ui("MiniMap", (0, 1), (140, -236), (220, 220), components=[
            {"component": "MiniMapUI", "Target": "ActiveBus", "zoomLevel": 220 / (2 * 75.0)},
            {"component": "MiniMapViewport", "cam": "MiniMapCamera", "map": "HUD/MiniMap"}], children=[
            ui("Frame", stretch=True, components=[image("#ffffff", {
                "type": "roundrect", "color": "#00000000", "border": 5, "borderColor": "#ffffff", "radius": 14},
                raycast=False)]),
            ui("Target", size=(26, 26), components=[
                image("#ffd21e", {"type": "circle"}, raycast=False),
                {"component": "MiniMapMarker", "map": "HUD/MiniMap", "heading": "ActiveBus", "targetTag": "star"}]),
            ui("BusMarker", size=(30, 30), components=[image("#ff4030", {"type": "arrow"}, raycast=False)]),
        ]),
    ]}
    objects.append(hud)

    # The on-screen driving controls; the brake pedal also works the brake lights.
    objects.append({"prefab": "BusControls", "name": "vico_Canvas", "overrides": {
        "Brake": {"components": {"HoldButton": {
            "onPress": [{"target": MANAGER, "component": "breaklights", "op": "bbreak"}],
            "onRelease": [{"target": MANAGER, "component": "breaklights", "op": "bbreak_off"}]}}}}})

    pause = panel("Pause", "Paused", "#ffffff", [
        button("Resume", "Resume", (0.5, 0.5), (0, 40), (380, 84), "clickResume", "#27ae60", "play"),
        button("Restart", "Restart", (0.5, 0.5), (0, -60), (380, 84), "Restart", "#2f80ed", "restart"),
        button("Home", "Menu", (0.5, 0.5), (0, -160), (380, 84), "home", "#56606b", "home"),
    ])
    fail = panel("Fail", "Bus in the water!", "#ff6a5a", [
        ui("Icon", pos=(0, 22), size=(64, 64), components=[image("#5ab4e0", icon("water"), raycast=False)]),
        button("Restart", "Try again", (0.5, 0.5), (0, -64), (380, 80), "Restart", "#27ae60", "restart"),
        button("Home", "Menu", (0.5, 0.5), (0, -156), (380, 80), "home", "#56606b", "home"),
    ], subtitle="The ride is over.")
    settings_children = [
        ui("Title", pos=(0, 238), size=(600, 60), components=[text("Driving", 44, "#ffffff", bold=True)]),
        ui("ControlsLabel", pos=(0, 178), size=(600, 40), components=[text("Controls", 28, "#c8d2dc")]),
        ui("Wheel", pos=(-130, 112), size=(220, 84), components=[
            image("#2f80ed", rounded((220, 84))),
            {"component": "Button", "onClick": [call("buttontrue", None, "Panels/Settings/Card",
                                                     "Carcontrol")]}], children=[
            ui("Label", size=(200, 84), components=[text("Wheel", 30, bold=True)]),
            ui("Selected", pos=(0, -52), size=(160, 8), components=[image("#ffd21e", rounded((160, 8)))])]),
        ui("Arrows", pos=(130, 112), size=(220, 84), components=[
            image("#2f80ed", rounded((220, 84))),
            {"component": "Button", "onClick": [call("arrowtrue", None, "Panels/Settings/Card",
                                                     "Carcontrol")]}], children=[
            ui("Label", size=(200, 84), components=[text("Arrows", 30, bold=True)]),
            ui("Selected", pos=(0, -52), size=(160, 8), active=False, components=[image("#ffd21e", rounded((160, 8)))])]),
    ]
    # The steering sensitivity, the same setting as the menu's (Carcontrol stores it).
    steering = "Panels/Settings/Card/SteeringSlider"
    settings_children += [
        ui("SteeringLabel", pos=(-150, 20), size=(280, 50), components=[text("Steering", 26, "#ffffff", "MiddleLeft")]),
        ui("SteeringSlider", pos=(150, 20), size=(260, 26), components=[
            image("#56606b", rounded((260, 26), 13)),
            {"component": "Slider", "minValue": 0.5, "maxValue": 2, "value": 1, "fillRect": steering + "/Fill",
             "handleRect": steering + "/Handle"}], children=[
            ui("Fill", stretch=True, components=[image("#27ae60", rounded((260, 26), 13), raycast=False)]),
            ui("Handle", size=(40, 40), components=[image("#ffffff", {"type": "circle"})]),
            ui("Gentle", pos=(-70, -30), size=(120, 24), components=[text("gentle", 20, "#9aa6b2", "MiddleLeft")]),
            ui("Quick", pos=(70, -30), size=(120, 24), components=[text("quick", 20, "#9aa6b2", "MiddleRight")])]),
    ]
    tuning_rows = []
    for row, (label, field, up, down) in enumerate([
            ("Steering at speed", "Angle", "increasesteerangle", "decreasesteerangle"),
            ("From speed (km/h)", "Speed", "increasemaxspeed", "decreasemaxspeed")]):
        y = -65 - row * 85
        tuning_rows += [
            ui(field + "Label", pos=(-150, y), size=(280, 60), components=[text(label, 26, "#ffffff", "MiddleLeft")]),
            button(field + "Down", "-", (0.5, 0.5), (60, y), (64, 64), down, "#56606b", font=40,
                   target="Panels/Settings/Card/Tuning", component="CarChange"),
            ui(field + "Value", pos=(150, y), size=(100, 60), components=[text("0", 32, "#ffd21e", bold=True)]),
            button(field + "Up", "+", (0.5, 0.5), (240, y), (64, 64), up, "#56606b", font=40,
                   target="Panels/Settings/Card/Tuning", component="CarChange"),
        ]
    settings_children.append(ui("Tuning", stretch=True, components=[
        {"component": "CarChange", "carA": "Bus0", "carB": "Bus1", "txt1": "Panels/Settings/Card/Tuning/AngleValue",
         "txt2": "Panels/Settings/Card/Tuning/SpeedValue", "vico": "Bus0"}], children=tuning_rows))
    settings_children.append(button("Close", "Done", (0.5, 0.5), (0, -228), (300, 76), "CloseSettings", "#27ae60"))
    settings = ui("Settings", stretch=True, active=False, components=[image("#0a121ab0")], children=[
        {"name": "Card", "components": [
            {"component": "RectTransform", "sizeDelta": [680, 580]}, image("#1c2733f2", rounded((680, 580), 28)),
            {"component": "Carcontrol", "steeringselect": "Panels/Settings/Card/Wheel/Selected",
             "arrowselect": "Panels/Settings/Card/Arrows/Selected", "sensitivity": steering}],
            "children": settings_children}])
    no_internet = ui("NoInternet", (0.5, 0), (0, 150), (520, 80), active=False, components=[
        image("#c0392bf0", rounded((520, 80)))], children=[ui("Label", size=(500, 70), components=[
            text("No internet connection", 30, bold=True)])])
    objects.append({"name": "Panels", "layer": "UI", "components": [
        {"component": "RectTransform"}, {"component": "Canvas", "screenMatchMode": "Expand", "sortingOrder": 30}],
        "children": [pause, fail, settings, no_internet]})
    return {"//": ("Free ride (\"SampleScene 3\"): the city with its traffic and people, coins to collect, the "
                   "HUD with the mini-map, the driving controls and the panels. Generated by "
                   "scripts/gen_city.py (do not edit by hand)."), "objects": objects}


def coin_spots(rng):
    """Coins in the lanes of road segments, two at most per segment, spread over the city."""
    segments = []
    for i, x in enumerate(LINES):
        for j in range(BLOCKS):
            segments.append((True, i, j))
    for j, z in enumerate(LINES):
        for i in range(BLOCKS):
            segments.append((False, j, i))
    rng.shuffle(segments)
    spots = []
    for ns, line, between in segments[:40]:
        a, b = LINES[between] + HALF + 8, LINES[between + 1] - HALF - 8
        t = rng.uniform(a, b)
        lane = rng.choice([-LANE, LANE])
        c = LINES[line] + lane
        spots.append((c, t) if ns else (t, c))
    spots.sort()
    return spots


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the folder that holds content/ (default: this checkout)")
    args = parser.parse_args(argv)
    rng = random.Random(SEED)
    city = City(random.Random(rng.randrange(1 << 30)))
    content = os.path.join(args.out, "content")
    write(os.path.join(content, "prefabs", "City.json"), city.build())
    write(os.path.join(content, "prefabs", "CityTraffic.json"), traffic(random.Random(rng.randrange(1 << 30))))
    write(os.path.join(content, "prefabs", "CityPeople.json"), people(random.Random(rng.randrange(1 << 30))))
    for v in range(3):
        write(os.path.join(content, "prefabs", "CityBus%d.json" % v), bus(v))
    write(os.path.join(content, "scenes", "SampleScene 3.json"),
          free_ride_scene(random.Random(rng.randrange(1 << 30)), city))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Generates the career scene "SampleScene 1" and its ten level files.

    python3 scripts/gen_career.py [--out DIR]

writes content/scenes/SampleScene 1.json and content/scenes/career/Level01.json .. Level10.json
of this checkout (or the same files under DIR/content/, which is how the test checks that the
committed files are what this script makes). The levels are laid out in the city of
content/prefabs/City.json (docs/city.md): x east, z north, lanes 2.75 m right of a road's centre
line. docs/levels.md describes each level.

The countdown of each level is sized from three drivers' runs (below): the keyboard test driver
of tests/game/career/CareerDrivingTest.cpp finishes with a quarter of it left, the perfect
autopilot with at least 30 % and the human-like autopilot with at least 15 % (a little more than
the 25 % and 10 % that tests/e2e/DriverMarginsE2ETest.cpp holds them to, so that a change of the
buses' tuning does not tip a level over at once). timer = 0.003 * 60 * countdown seconds.
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from scenejson import bind, finish, write  # noqa: E402

# Seconds of a run of each level (60 frames per second), from the closing of the instructions to
# the completion: the keyboard test driver (CareerLevels in CareerDrivingTest.cpp prints them), the
# perfect and the human-like autopilot (`parvolo --headless --autopilot --mode career --level N
# [--driver human]` prints them).
KEYBOARD_RUN_SECONDS = [27.9, 61.3, 62.3, 13.3, 36.0, 63.1, 21.8, 31.1, 34.2, 65.6]
PERFECT_RUN_SECONDS = [22.6, 44.6, 51.8, 14.9, 36.0, 51.4, 22.3, 25.7, 26.9, 68.0]
HUMAN_RUN_SECONDS = [24.5, 47.9, 59.4, 18.6, 36.3, 52.6, 22.9, 27.3, 33.1, 65.1]
# Countdowns at least this long: in the chase (level 4) a bus that dawdles lets the thief reach his
# hideout about 25 s after the instructions close, and it is the thief, not the clock, that should
# beat a slow driver.
COUNTDOWN_FLOOR_SECONDS = {4: 30.0}


def countdown_seconds(n):
    i = n - 1
    need = max(KEYBOARD_RUN_SECONDS[i] / 0.75, PERFECT_RUN_SECONDS[i] / 0.70, HUMAN_RUN_SECONDS[i] / 0.85,
               COUNTDOWN_FLOOR_SECONDS.get(n, 0))
    return math.ceil(round(need * 10, 6)) / 10


def timer_for(seconds):
    # The fill grows by 0.003 / timer a frame: the countdown lasts timer / 0.18 seconds.
    return round(0.003 * 60 * seconds, 2)


# --- small builders --------------------------------------------------------------------------


def obj(name, components=None, children=None, pos=None, rot=None, scale=None, tag=None, active=True,
        layer=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if not active:
        o["active"] = False
    t = {}
    if pos is not None:
        t["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        t["rotation"] = rot if isinstance(rot, list) else [0, rot, 0]
    if scale is not None:
        t["scale"] = scale
    return finish(o, t, components, children)


def comp(kind, **fields):
    c = {"component": kind}
    c.update(fields)
    return c


def mat(name, color, unlit=False, texture=None):
    m = {"name": name, "color": color}
    if unlit:
        m["unlit"] = True
    if texture:
        m["mainTexture"] = texture
    return m


def mesh(desc, material, shadows=True):
    c = comp("MeshRenderer", mesh=desc, sharedMaterial=material)
    if not shadows:
        c["castShadows"] = False
    return c


def trigger(size, center_y=None):
    return comp("BoxCollider", isTrigger=True, size=size, center=[0, size[1] / 2 if center_y is None else center_y, 0])


def route_points(parent, pts, y=0.0):
    return [obj("P%d" % i, pos=[p[0], y, p[1]]) for i, p in enumerate(pts)], ["%s/P%d" % (parent, i) for i in range(len(pts))]


def clip(name, length, curves=None, events=None, wrap="Once"):
    c = {"name": name, "length": length, "wrap": wrap, "curves": curves or []}
    if events:
        c["events"] = events
    return c


def curve(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def yaw_of(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])) % 360


# --- UI builders -----------------------------------------------------------------------------

WHITE = "#ffffff"
CARD = "#1c2733f2"
DIM = "#0a121ab0"
BOX = "#101820c0"


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=None):
    r = comp("RectTransform", anchorMin=list(amin), anchorMax=list(amax or amin), anchoredPosition=list(pos),
             sizeDelta=list(size))
    if pivot:
        r["pivot"] = list(pivot)
    return r


def full():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def image(color, sprite=None, raycast=True, **kw):
    c = comp("Image", color=color)
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    c.update(kw)
    return c


def text(t, size=30, align="MiddleCenter", color=WHITE, bold=False):
    c = comp("Text", text=t, fontSize=size, alignment=align, color=color, raycastTarget=False)
    if bold:
        c["bold"] = True
    return c


def label(name, t, pos=(0, 0), size=(400, 60), font=30, align="MiddleCenter", color=WHITE, bold=False,
          amin=(0.5, 0.5)):
    return obj(name, [rect(amin, None, pos, size), text(t, font, align, color, bold)])


def icon(name, pos=(0, 0), size=50, color=WHITE, obj_name="Icon"):
    return obj(obj_name, [rect((0.5, 0.5), None, pos, (size, size)),
                          image(color, {"type": "icon", "name": name}, raycast=False)])


def button(name, caption, pos, on_click, color="#27ae60", size=(380, 84), icon_name=None, amin=(0.5, 0.5)):
    kids = []
    if icon_name:
        kids.append(icon(icon_name, (-size[0] / 2 + 46, 0), 50))
    kids.append(label("Label", caption, (25 if icon_name else 0, 0), (size[0] - 20, size[1]), 30, bold=True))
    return obj(name, [rect(amin, None, pos, size), image(color, {"type": "roundrect"}),
                      comp("Button", onClick=on_click)], kids)


def hold(name, pos, on_press, on_release, sprite, size=(110, 110), color="#e8eef4", amin=(1, 0)):
    return obj(name, [rect(amin, None, pos, size), image(color, sprite),
                      comp("HoldButton", onPress=on_press, onRelease=on_release)])


def card(name, title, title_color, children, active=False, size=(640, 470), subtitle=None):
    kids = [label("Title", title, (0, size[1] / 2 - 60), (size[0] - 40, 70), 48, color=title_color, bold=True)]
    if subtitle:
        kids.append(label("Subtitle", subtitle, (0, size[1] / 2 - 120), (size[0] - 60, 50), 28, color="#c8d2dc"))
    kids += children
    return obj(name, [full(), image(DIM)], [obj("Card", [rect((0.5, 0.5), None, (0, 0), size),
                                                          image(CARD, {"type": "roundrect"})], kids)],
               active=active)


GM = "GameManager"


def gm_op(op, arg=None):
    return [bind(GM, "GameManager", op, arg)]


# --- the buses and the world -----------------------------------------------------------------


def bus(index):
    name = "Bus%d" % index
    door = obj("Door", [comp("BoxCollider", isTrigger=True, size=[1.6, 2.0, 1.6], center=[0, 1.0, 0])],
               pos=[1.75, 0.15, 4.8], tag="HandleTrigger")
    bumper = obj("Bumper", [
        comp("BoxCollider", isTrigger=True, size=[2.7, 1.6, 1.0], center=[0, 0.9, 0]),
        comp("AudioSource", clip={"sound": "crash", "duration": 0.5}, playOnAwake=False, volume=0.7),
        comp("CivilHit", hitsound=name + "/Bumper"),
        comp("OntriggerPoints"),
    ], pos=[0, 0, 6.4])
    return {"prefab": "CityBus%d" % index, "name": name, "active": False,
            "overrides": {".": {"components": {"Player": {"enabled": False}}}},
            "children": [door, bumper]}


def world():
    return [
        {"//": "The river fails a career level: the city's trigger over the water gets the rule.",
         "prefab": "City", "overrides": {"River/WaterFail": {"addComponents": [comp("WaterFail")]}}},
        {"prefab": "CityTraffic"},
        {"prefab": "CityPeople"},
        bus(0), bus(1), bus(2),
        obj("ActiveBus", [comp("ActiveBusAnchor")], [
            obj("Arrow", [comp("ArrowDirection")], [
                obj("Model", [mesh({"mesh": "arrow", "length": 2.4}, mat("CareerArrow", "#3ee06a", unlit=True),
                                   shadows=False)], pos=[0, 0, -1.2], scale=[1.8, 1.8, 1.8]),
            ], pos=[0, 4.6, 1.0]),
        ]),
    ]


def manager():
    return obj(GM, [
        comp("GameManager",
             Levels=["Level%02d" % i for i in range(1, 11)],
             FailPanel="Panels/Fail", CompletePanel="Panels/Complete", FadeinScreen="FadeCanvas/Fade",
             Instruction_Panel="Panels/Instructions", hud_Canvas="HUD", vico_Canvas="vico_Canvas",
             pause_Panel="Panels/Pause", LevelText="HUD/LevelBox/Number",
             start_Intructions=["Panels/Instructions/Card/Page%d" % i for i in range(1, 11)],
             Cars=["Bus0", "Bus1", "Bus2"], Fadeinclip=clip("CareerFadeIn", 1.2),
             source="GameManager/Sfx", positions=["Level%02d/Start" % i for i in range(1, 11)],
             btnnext="Panels/Complete/Card/Next", lights="Bus0/BrakeLights", lights_2="Bus2/BrakeLights",
             lights_3="Bus1/BrakeLights", hornn="GameManager/Horn", NoInternet="Panels/NoInternet",
             FailReasonText="Panels/Fail/Card/Subtitle"),
        comp("breaklights", lights="Bus0/BrakeLights", lights_2="Bus2/BrakeLights", lights_3="Bus1/BrakeLights"),
    ], [
        obj("Music", [comp("AudioSource", clip={"sound": "music", "style": "gameplay"}, loop=True,
                           playOnAwake=True, volume=0.8)]),
        obj("Sfx", [comp("AudioSource", clip={"sound": "click"}, playOnAwake=False)]),
        obj("Horn", [comp("AudioSource", clip={"sound": "horn", "duration": 0.8}, loop=True, playOnAwake=False)]),
    ])


def cameras():
    return [
        obj("Main Camera", [comp("Camera", fieldOfView=58, farClip=650, nearClip=0.3),
                            comp("ChaseCamera", distance=15, height=6, lookHeight=2.2, lookAhead=3),
                            comp("AudioListener")], pos=[0, 6, 0], tag="MainCamera"),
        obj("MiniMapCamera", [comp("Camera", orthographic=True, orthographicSize=70, depth=1, nearClip=1,
                                   farClip=260, clearFlags="SolidColor", backgroundColor="#4a7a42",
                                   rect=[0.02, 0.5, 0.18, 0.32]),
                              comp("MiniMap", player="ActiveBus"),
                              comp("CareerMapTarget", marker="HUD/MiniMap/Target", map="HUD/MiniMap",
                                   cam="MiniMapCamera")], pos=[0, 160, 0], rot=[90, 0, 0]),
    ]


# --- markers and props -----------------------------------------------------------------------

START_COLOR = "#ffd21e"
END_COLOR = "#3ee06a"


def beacon(color):
    bob = clip("CareerBeaconBob", 1.6, [curve("Arrow", "position", [[0, [0, 4.2, 0]], [0.8, [0, 4.8, 0]],
                                                                      [1.6, [0, 4.2, 0]]])], wrap="Loop")
    return obj("Beacon", [comp("NavigationTarget", offset=[0, 3, 0], color=color),
                          comp("Animation", clip=bob, playAutomatically=True)], [
        obj("Ring", [mesh({"mesh": "cylinder", "radius": 2.6, "height": 0.05, "segments": 32},
                          mat("CareerMarker" + color[1:], color, unlit=True), shadows=False)], pos=[0, 0.08, 0]),
        obj("Arrow", [mesh({"mesh": "arrow", "length": 1.6}, mat("CareerMarker" + color[1:], color, unlit=True),
                           shadows=False)], pos=[0, 4.2, 0], rot=[90, 0, 0]),
    ], tag="StartPoint")


def marker(name, pos, yaw, size, comps, active=True, end=False, extra=None):
    """A marker: a trigger volume carrying the level script, and a beacon (tagged "StartPoint",
    a navigation target) that the arrow, the mini-map and the distance readout lead to."""
    color = END_COLOR if end else START_COLOR
    return obj(name, [trigger(size)] + comps, [beacon(color)] + (extra or []), pos=pos, rot=yaw,
               tag="EndPoint" if end else None, active=active)


def shelter(name, pos, yaw):
    return obj(name, [mesh({"mesh": "busstop"}, mat("CareerProp", WHITE)),
                      comp("BoxCollider", size=[4, 2.6, 1.4], center=[0, 1.3, -0.4])], pos=pos, rot=yaw)


PERSON_COLORS = [["#c0392b", "#283848"], ["#2e86c1", "#3a3a3a"], ["#f1c40f", "#25323f"], ["#8e44ad", "#202020"],
                 ["#16a085", "#4a3a2a"], ["#e67e22", "#303030"]]


def person_mat(i):
    shirt, trousers = PERSON_COLORS[i % len(PERSON_COLORS)]
    return mat("CareerPerson%d" % (i % len(PERSON_COLORS)), WHITE, texture={
        "texture": "palette", "preset": "person",
        "colors": [shirt, "#d0b070", "#c68e62", trousers, "#3a3a3a", "#fff4d6", "#c81e1e", "#202020"]})


WALK = clip("CareerWalk", 0.8, [curve("Body", "position", [[0, [0, 0, 0]], [0.2, [0, 0.05, 0]], [0.4, [0, 0, 0]],
                                                           [0.6, [0, 0.05, 0]], [0.8, [0, 0, 0]]]),
                                curve("Body", "rotation", [[0, [0, 0, 3]], [0.4, [0, 0, -3]], [0.8, [0, 0, 3]]])],
            wrap="Loop")


def person(name, pos, yaw, i, components=None, children=None, tag=None, active=True, body=True):
    kids = [obj("Body", [mesh({"mesh": "person"}, person_mat(i))])] if body else []
    return obj(name, components or [], kids + (children or []), pos=pos, rot=yaw, tag=tag, active=active)


def car(name, pos, yaw, paint, variant=0, components=None, tag=None, solid=True, active=True):
    comps = [comp("RigidBody", mass=1300, kinematic=True, useGravity=False)]
    if solid:
        comps.append(comp("BoxCollider", size=[1.9, 1.4, 4.8], center=[0, 0.85, 0]))
    comps += components or []
    return obj(name, comps, [obj("Model", [mesh({"mesh": "car", "variant": variant, "paint": paint, "wheels": True},
                                                mat("CareerCar" + paint[1:] + str(variant), WHITE))])],
               pos=pos, rot=yaw, tag=tag, active=active)


def follower(points_path, speed, turn=90, loop=False, enabled=False):
    c = comp("WaypointFollower", waypoints=points_path, speed=speed, turnSpeed=turn, loop=loop, reachDistance=0.5)
    if not enabled:
        c["enabled"] = False
    return c


def countdown(seconds):
    return comp("CountdownScript", Timeer="HUD/Timer", timer=timer_for(seconds), img="HUD/Timer/Fill",
                aud="HUD/Timer")


def route_hint(points, reverse=None):
    c = comp("RouteHint", points=[[p[0], 0, p[1]] for p in points])
    if reverse:
        c["reverse"] = reverse
    return c


def start_pose(pos, yaw):
    return obj("Start", pos=[pos[0], 0.05, pos[1]], rot=yaw)


def level(n, start, yaw, hint, children, extra_components=None):
    name = "Level%02d" % n
    comps = [countdown(countdown_seconds(n)), route_hint(hint)] + (extra_components or [])
    return {"//": "Generated by scripts/gen_career.py; see docs/levels.md.",
            "objects": [obj(name, comps, [start_pose(start, yaw)] + children, active=False)]}


def arrow_off(name, pos, size):
    return obj(name, [trigger(size), comp("trgr", arrow="ActiveBus/Arrow")], pos=pos)


# --- the ten levels --------------------------------------------------------------------------


def level1():
    # Pick up at the riverside stop, deliver to the stop at the top of the x = 144 road. No traffic
    # route uses any of these roads.
    L = "Level01"
    hint = [(69.25, -168), (69.25, -218.75), (108, -218.75), (146.75, -218.75), (146.75, -172)]
    kids = [
        marker("Pickup", [108, 0, -218.75], 90, [8, 4, 5.5],
               [comp("Level6", EndPoint=L + "/Terminus", StartPoint=L + "/Pickup")]),
        shelter("RiversideStop", [108, 0.15, -223.7], 0),
        obj("Waiting", [comp("finddistance", man=L + "/Waiting/People")], [
            obj("People", [], [person("P%d" % i, [-3 + 2.2 * i, 0, 0], 0, i) for i in range(3)],
                pos=[108, 0.15, -224.4]),
        ]),
        marker("Terminus", [146.75, 0, -172], 0, [5.5, 4, 8], [comp("EndPointLevel3")], active=False, end=True),
        shelter("MarketStop", [151.7, 0.15, -172], 270),
        arrow_off("ArrowOff", [146.75, 0, -190], [9, 4, 2]),
    ]
    return level(1, (69.25, -168), 180, hint, kids)


def level2():
    # Out of the depot, board three passengers at Stop3 (they walk to the door), on to the hospital.
    L = "Level02"
    hint = [(100.5, -176), (100.5, -146.75), (146.75, -146.75), (146.75, -69.25), (110, -69.25), (74.75, -69.25),
            (74.75, 34.5)]
    people = []
    for i, x in enumerate([105.5, 108.5, 111.5]):
        people.append(person("Passenger%d" % i, [x, 0.15, -64.6], 180, i + 2, components=[
            comp("CapsuleCollider", radius=0.35, height=1.8, direction=1, center=[0, 0.9, 0], isTrigger=True),
            comp("Animation", clip=WALK, playAutomatically=True, enabled=False),
            comp("fallow", enabled=False),
        ]))
    walkers = []
    for i, (a, b) in enumerate([((80.5, -52), (80.5, -12)), ((80.5, -20), (80.5, -60))]):
        pts, paths = route_points(L + "/Pavement/Walk%d" % i, [a, b], 0.15)
        walkers.append(obj("Walk%d" % i, [], pts))
        walkers.append(obj("Walker%d" % i, [], [person("Man", [a[0], 0.15, a[1]], yaw_of(a, b), i + 4, components=[
            comp("RigidBody", mass=80, kinematic=True, useGravity=False),
            comp("CapsuleCollider", radius=0.35, height=1.8, direction=1, center=[0, 0.9, 0]),
            comp("Animation", clip=WALK, playAutomatically=True),
            follower(paths, 1.3, 240, loop=True, enabled=True),
            comp("destroyman", hitsound=L + "/Pavement/Thud", anim2=FALL),
        ], tag="Man")]))
    kids = [
        marker("StopMarker", [110, 0, -69.25], 270, [6, 4, 5],
               [comp("level8script", EndPoint=L + "/Terminus", StartPoint=L + "/StopMarker",
                     man=[L + "/Stop3/Passenger%d" % i for i in range(3)], mobiledrag="HUD/MiniMap")]),
        obj("Stop3", [], people),
        obj("Wave", [comp("finddistance", man=L + "/Wave/Sign")], [
            obj("Sign", [mesh({"mesh": "box", "size": [0.12, 1.2, 0.9]}, mat("CareerSign", "#ffd21e", unlit=True))],
                pos=[104, 2.6, -64.2]),
        ]),
        obj("Pavement", [], walkers + [obj("Thud", [comp("AudioSource", clip={"sound": "crash", "duration": 0.6},
                                                            playOnAwake=False)])]),
        marker("Terminus", [74.75, 0, 34.5], 0, [5.5, 4, 8], [comp("EndPointLevel3")], active=False, end=True),
        arrow_off("ArrowOff", [74.75, 0, 14], [6, 4, 2]),
    ]
    return level(2, (100.5, -176), 0, hint, kids)


FALL = clip("CareerFall", 0.5, [curve("Body", "rotation", [[0, [0, 0, 0]], [0.5, [-88, 0, 0]]])])


def level3():
    # Board a family at Stop5 (a boarding animation), collect a patient from the ambulance at the
    # hospital (a cutscene), take them down the x = 72 road.
    L = "Level03"
    hint = [(146.75, 20), (146.75, 104), (146.75, 146.75), (69.25, 146.75), (69.25, 34.5), (69.25, -40)]
    board_clip_len = 4.0
    curves = []
    starts = [(151.0, 106.5), (152.2, 108.5), (151.2, 110.5)]
    for i, (sx, sz) in enumerate(starts):
        d = i * 0.5
        curves.append(curve("P%d" % i, "position", [[0, [sx, 0.15, sz]], [d, [sx, 0.15, sz]],
                                                     [board_clip_len - 0.4, [148.3, 0.15, 97.5]]]))
        curves.append(curve("P%d" % i, "active", [[0, True], [board_clip_len - 0.3, False]]))
    boarding = clip("CareerBoarding", board_clip_len, curves, [{"time": board_clip_len, "function": "Release"}])
    board = obj("Boarding", [comp("Animator", clip=boarding, enabled=False), comp("BusRelease")],
                [person("P%d" % i, [sx, 0.15, sz], 200, i + 1) for i, (sx, sz) in enumerate(starts)])

    shot_len = 4.5
    pick_len = 5.0
    shot = clip("CareerAmbulanceShot", shot_len, [
        curve("ShotCam", "position", [[0, [96, 7, 20]], [shot_len, [84, 4.5, 24]]]),
        curve("ShotCam", "rotation", [[0, [18, -40, 0]], [shot_len, [12, -20, 0]]]),
        curve("Ambulance", "position", [[0, [92, 0, 34.5]], [1.6, [92, 0, 34.5]], [3.2, [80.5, 0, 34.5]]]),
        curve("Stretcher", "position", [[0, [88, 0.15, 34.5]], [2.0, [88, 0.15, 34.5]], [4.0, [76, 0.15, 34.5]]]),
        curve("Stretcher", "active", [[0, True], [4.1, False]]),
    ], [{"time": shot_len, "function": "Release"}])
    cutscene = obj("AmbulanceCutscene", [
        comp("Cutscen", Cutscens=L + "/AmbulanceCutscene", Player="Bus0", Playercam="Main Camera",
             controle="vico_Canvas", anim=shot, gm=GM),
        comp("Animation", clip=shot, playAutomatically=True),
        comp("BusRelease"),
    ], [
        obj("ShotCam", [comp("Camera", fieldOfView=50, depth=3, farClip=500, nearClip=0.3)], pos=[96, 7, 20],
            rot=[18, -40, 0]),
        car("Ambulance", [92, 0, 34.5], 270, "#f4f4f4", 2, solid=False),
        obj("Stretcher", [mesh({"mesh": "box", "size": [0.8, 0.9, 2.0]}, mat("CareerStretcher", "#e8e8f0"))],
            pos=[88, 0.15, 34.5]),
        obj("SkipCanvas", [full(), comp("Canvas", screenMatchMode="Expand", sortingOrder=40)], [
            button("Skip", "Skip", (-130, -60), [bind(L + "/AmbulanceCutscene", "Cutscen", "skip"),
                                                 bind(L + "/AmbulanceCutscene", "BusRelease", "Release")],
                   color="#2f80ed", size=(200, 70), icon_name="next", amin=(1, 1)),
        ], layer="UI"),
    ], active=False)
    kids = [
        marker("StopMarker", [146.75, 0, 104], 0, [5.5, 4, 6],
               [comp("Level3", EndPoint=L + "/HospitalMarker", StartPoint=L + "/StopMarker", anim=boarding,
                     anima=L + "/Boarding")]),
        board,
        marker("HospitalMarker", [72, 0, 34.5], 180, [12, 4, 6],
               [comp("pickupAmbulanceLevel", gm=GM, EndPoint=L + "/Terminus", cutscene=L + "/AmbulanceCutscene",
                     cam="Main Camera", others=L + "/Hospital", StartPoint=L + "/HospitalMarker",
                     anim=clip("CareerAmbulancePickup", pick_len))], active=False),
        cutscene,
        obj("Hospital", [], [
            car("ParkedAmbulance", [92, 0, 30], 270, "#f4f4f4", 2, solid=False),
            obj("Crew", [comp("Object_ON_OFF", myBody=L + "/Hospital/Crew/Paramedic", clearDistance=40)], [
                person("Paramedic", [80.5, 0.15, 38], 270, 5),
            ]),
        ]),
        marker("Terminus", [69.25, 0, -40], 180, [5.5, 4, 8], [comp("EndPointLevel3")], active=False, end=True),
        arrow_off("ArrowOff", [69.25, 0, -22], [6, 4, 2]),
    ]
    return level(3, (146.75, 20), 0, hint, kids)


def level4():
    # The chase: ram the thief's car five times before it reaches his hideout past the depot. On
    # roads where no traffic drives: down the x = 72 road, then east past the depot and over the
    # x = 144 junction, long enough for a person on the keys to land five rams, and still short
    # enough that the thief gets away inside the countdown from a driver who dawdles.
    L = "Level04"
    route = [(69.25, -106), (69.25, -139.75), (76.25, -146.75), (204, -146.75)]
    pts, paths = route_points(L + "/ThiefRoute", route[1:])
    hint = [(69.25, -78), (69.25, -146.75), (204, -146.75)]
    kids = [
        marker("ChaseMarker", [69.25, 0, -93], 180, [6, 4, 4],
               [comp("level04", EndPoint=L + "/Hideout", StartPoint=L + "/ChaseMarker", Enemy=L + "/Thief")]),
        obj("ThiefRoute", [], pts),
        car("Thief", [69.25, 0, -106], 180, "#202428", 0, tag="Enemy", components=[
            follower(paths, 7.5, 80),
            comp("EnemyCatch", FailPanel="Panels/Fail", imge="HUD/Strength/Fill", abc="HUD/Strength"),
        ]),
        obj("Hideout", [trigger([6, 4, 9]), comp("endpointLevel04", gm=GM)], [
            beacon("#ff5a3c"),
            obj("Door", [mesh({"mesh": "box", "size": [0.3, 4, 10]}, mat("CareerHideout", "#5a2a2a"))],
                pos=[6, 2, 0]),
        ], pos=[204, 0, -146.75], tag="Enemy", active=False),
    ]
    return level(4, (69.25, -78), 180, hint, kids)


def level5():
    # The escort: two vans to the factory yard; the bus stays within 50 m of the second.
    L = "Level05"
    route = [(74.75, 134.25), (81.75, 141.25), (164.5, 141.25), (171.5, 148.25), (171.5, 162)]
    pts, paths = route_points(L + "/VanRoute", route)
    hint = [(74.75, -30), (74.75, 141.25), (171.5, 141.25), (171.5, 162)]
    kids = [
        marker("EscortMarker", [74.75, 0, 12], 0, [6, 4, 5],
               [comp("Level13", EndPoint=L + "/FactoryYard", Enemy=L + "/Van1", Enemy1=L + "/Van2",
                     StartPoint=L + "/EscortMarker")]),
        obj("VanRoute", [], pts),
        car("Van1", [74.75, 0, 48], 0, "#f0c419", 2, tag="Enemy", components=[follower(paths, 6.5, 70)]),
        car("Van2", [74.75, 0, 36], 0, "#f0c419", 2, tag="Enemy", components=[
            follower(paths, 6.5, 70),
            comp("distanceFail", object2=L + "/Van2", gm=GM, l13=L + "/EscortMarker", display="HUD/Escort",
                 readout="HUD/Escort/Value", enabled=False),
        ]),
        marker("FactoryYard", [171.5, 0, 160], 0, [10, 4, 8],
               [comp("endpointLevel13", gm=GM, l13=L + "/EscortMarker")], active=False, end=True),
    ]
    return level(5, (74.75, -30), 0, hint, kids)


def level6():
    # The prisoner: catch the runaway's car before it leaves town, bring him back to the prison.
    L = "Level06"
    run = [(-146.75, 76.25), (-139.75, 69.25), (-76.25, 69.25), (-69.25, 76.25), (-69.25, 200)]
    pts, paths = route_points(L + "/RunRoute", run)
    hint = [(-146.75, 206), (-146.75, 69.25), (-69.25, 69.25), (-69.25, 146.75), (-141.25, 146.75), (-141.25, 180)]
    kids = [
        marker("PrisonMarker", [-146.75, 0, 170], 180, [6, 4, 5],
               [comp("level04", EndPoint=L + "/Runaway", StartPoint=L + "/PrisonMarker", Enemy=L + "/Runaway")]),
        obj("RunRoute", [], pts),
        obj("Runaway", [
            comp("RigidBody", mass=1300, kinematic=True, useGravity=False),
            trigger([3.2, 2.6, 6.4]),
            follower(paths, 7.0, 80),
            comp("Level6", EndPoint=L + "/PrisonGate", StartPoint=L + "/Runaway"),
            comp("NavigationTarget", offset=[0, 3, 0], color="#ff5a3c"),
        ], [obj("Model", [mesh({"mesh": "car", "variant": 1, "paint": "#e05a1e", "wheels": True},
                               mat("CareerCarRunaway", WHITE))])],
            pos=[-146.75, 0, 152], rot=180, tag="StartPoint", active=False),
        obj("TownExit", [trigger([9, 4, 4]), comp("prisonerend", gm=GM)], pos=[-69.25, 0, 192]),
        marker("PrisonGate", [-144, 0, 180], 0, [11, 4, 6], [comp("EndPointLevel3")], active=False, end=True),
    ]
    return level(6, (-146.75, 206), 180, hint, kids)


def level7():
    # The race along the river road: beat two rivals to the finish.
    L = "Level07"
    rivals = []
    for i, x in enumerate([58, 46]):
        pts, paths = route_points(L + "/RivalRoute%d" % i, [(206, -213.25)])
        rivals.append(obj("RivalRoute%d" % i, [], pts))
        rivals.append(car("Rival%d" % i, [x, 0, -213.25], 90, ["#c0392b", "#2e86c1"][i], i, tag="Enemy",
                          components=[follower(paths, [8.0, 7.6][i], 60)]))
    cam_clip = clip("CareerRaceShot", 4.0, [
        curve("RaceCam", "position", [[0, [15, 11, -203]], [4.0, [85, 11, -203]]]),
        curve("RaceCam", "rotation", [[0, [32, 125, 0]], [4.0, [32, 235, 0]]]),
    ])
    hint = [(20, -218.75), (36, -218.75), (196, -218.75)]
    kids = [
        marker("RaceMarker", [36, 0, -218.75], 90, [3, 4, 5.5],
               [comp("Level_11", StartPoint=L + "/RaceMarker", cutscene=L + "/RaceCutscene",
                     endPoint=L + "/Finish", cubebarrer=L + "/Barrier")]),
        obj("Barrier", [comp("BoxCollider", size=[0.6, 1.2, 11], center=[0, 0.6, 0])], [
            obj("Model%d" % i, [mesh({"mesh": "barrier", "length": 2}, mat("CareerProp", WHITE))],
                pos=[0, 0, -4.5 + 2.2 * i], rot=90) for i in range(5)], pos=[47, 0, -216]),
        obj("RaceCutscene", [
            comp("cutscene11", Cutscens=L + "/RaceCutscene", Playercam="Main Camera", controle="vico_Canvas",
                 anim=cam_clip, gm=GM, abc=L + "/RaceCutscene/Crowd", enemy=[L + "/Rival0", L + "/Rival1"]),
            comp("Animation", clip=cam_clip, playAutomatically=True),
        ], [
            obj("RaceCam", [comp("Camera", fieldOfView=55, depth=3, farClip=500, nearClip=0.3)],
                pos=[15, 11, -203], rot=[32, 125, 0]),
            obj("Crowd", [comp("AudioSource", clip={"sound": "chord", "notes": [60, 64, 67, 72], "duration": 1.5},
                               playOnAwake=True, enabled=False)]),
        ], active=False),
    ] + rivals + [
        obj("Finish", [trigger([4, 4, 12]),
                       comp("endPointLevel11", l11=L + "/RaceCutscene", enmy=[L + "/Rival0", L + "/Rival1"])], [
            beacon(END_COLOR),
            obj("Gate", [mesh({"mesh": "gate", "width": 12, "height": 5}, mat("CareerProp", WHITE))],
                rot=90),
        ], pos=[196, 0, -216], tag="EndPoint", active=False),
    ]
    return level(7, (20, -218.75), 90, hint, kids)


def level8():
    # Refuel: into the petrol station and stand at the pump until the tank is full.
    L = "Level08"
    hint = [(-74.75, 40), (-74.75, -69.25), (-108.5, -69.25), (-108.5, -54)]
    kids = [
        marker("StationMarker", [-108.5, 0, -69.25], 270, [7, 4, 5.5],
               [comp("Level6", EndPoint=L + "/Pump", StartPoint=L + "/StationMarker")]),
        marker("Pump", [-108.5, 0, -53.5], 0, [9, 3, 8], [comp("gasfill", img="HUD/Fuel/Fill", game="HUD/Fuel")],
               active=False, end=True),
    ]
    return level(8, (-74.75, 40), 180, hint, kids)


def flames(name, pos, size=2.0, rate=40):
    return obj(name, [comp("ParticleSystem", duration=5, looping=True, playOnAwake=True, maxParticles=120,
                           startLifetime=1.3, startSpeed=2.4, startSize=size, endSize=size * 0.3,
                           startColor="#ffb020", endColor="#d02a0a00", gravityModifier=-0.05,
                           rateOverTime=rate, shape="Cone", angle=18, radius=1.2, randomSeed=7)],
               pos=pos, rot=[-90, 0, 0])


def level9():
    # The fire: out of the fire station, to the burning building on the x = 0 road; aim the water
    # cannon and put both fires out.
    L = "Level09"
    # The bus stands on the apron angled toward the road, to swing out into the far lane.
    hint = [(-55, 86.5), (-20, 69.25), (2.75, 69.25), (2.75, 104)]
    jet = obj("Jet", [
        comp("RigidBody", mass=1, kinematic=True, useGravity=False),
        comp("BoxCollider", isTrigger=True, size=[1.6, 1.6, 22], center=[0, 0, 11]),
        comp("ParticleSystem", duration=5, looping=True, playOnAwake=True, maxParticles=400, startLifetime=1.1,
             startSpeed=21, startSize=0.6, endSize=1.6, startColor="#d8f0ff", endColor="#9fd4ff00",
             gravityModifier=0.35, rateOverTime=160, shape="Cone", angle=3, radius=0.15, randomSeed=3),
    ], pos=[0, 0, 0.9], tag="WaterPipe", active=False)
    cannon = obj("WaterCannon", [comp("WaterCannon", pipe=L + "/WaterCannon/Jet")], [
        obj("Nozzle", [mesh({"mesh": "cylinder", "radius": 0.18, "height": 1.6, "axis": "z"},
                            mat("CareerCannon", "#c0c8d0"))], pos=[0, 0, 0.3]),
        obj("Base", [mesh({"mesh": "cylinder", "radius": 0.45, "height": 0.5}, mat("CareerCannonBase", "#b02020"))],
            pos=[0, -0.3, 0]),
        jet,
    ])
    kids = [
        marker("FireMarker", [2.75, 0, 104], 0, [5.5, 4, 6],
               [comp("Level9", gm=GM, carControls="vico_Canvas", firecontrol1="FireControls/Bus2",
                     firecontrol2="FireControls/Bus1", firecontrol3="FireControls/Bus0",
                     stratpoint=L + "/FireMarker")]),
        cannon,
        obj("Fire", [trigger([3.5, 9, 11]),
                     comp("FireFighter", p=L + "/Fire/Flames0", p1=L + "/Fire/Flames1", p2=L + "/Fire/Flames2",
                          water=L + "/WaterCannon/Jet", gm=GM, pipe=L + "/WaterCannon/Jet",
                          lv=L + "/FireMarker")], [
            flames("Flames0", [0, 0.5, -3]), flames("Flames1", [0, 3.5, 1], 2.4), flames("Flames2", [0, 6.5, -1]),
        ], pos=[9.8, 0, 108]),
        obj("CarFire", [trigger([3, 3.5, 5.5]),
                        comp("level12", water=L + "/WaterCannon/Jet", gm=GM, pipe=L + "/WaterCannon/Jet",
                             lv=L + "/FireMarker", flames=L + "/CarFire/Flames")], [
            car("Wreck", [0, 0.15, 0], 10, "#404040", 0, solid=True),
            flames("Flames", [0, 1.2, 0], 1.6, 30),
        ], pos=[8.2, 0, 94]),
    ]
    return level(9, (-55, 86.5), 116, hint, kids, [
        comp("HandbrakeWhileShown", panels=["FireControls/Bus0", "FireControls/Bus1", "FireControls/Bus2"])])


def level10():
    # The checkpoint run: seven gates in order, then the end at the hospital road.
    L = "Level10"
    gates = [((2.75, -30), 0), ((-36, 2.75), 270), ((-74.75, -30), 180), ((-36, -74.75), 90), ((36, -74.75), 90),
             ((74.75, -30), 0), ((74.75, 20), 0)]
    hint = [(2.75, -60), (2.75, 2.75), (-74.75, 2.75), (-74.75, -74.75), (74.75, -74.75), (74.75, 45)]
    kids = []
    for i, ((x, z), yaw) in enumerate(gates):
        nxt = L + ("/Gate%d" % (i + 2) if i + 1 < len(gates) else "/Terminus")
        kids.append(obj("Gate%d" % (i + 1), [
            trigger([6, 4.5, 2]),
            comp("checkpoints", nextopen=nxt, checkpoint_text="HUD/GateCount", text="HUD/GateCount/Value",
                 source="HUD/GateCount"),
        ], [
            beacon(START_COLOR),
            obj("Arch", [mesh({"mesh": "gate", "width": 7, "height": 4.5},
                              mat("CareerProp", WHITE))]),
        ], pos=[x, 0, z], rot=yaw, active=(i == 0)))
    kids.append(marker("Terminus", [74.75, 0, 45], 0, [5.5, 4, 8], [comp("EndPointLevel3")], active=False, end=True))
    return level(10, (2.75, -60), 0, hint, kids)


LEVELS = [level1, level2, level3, level4, level5, level6, level7, level8, level9, level10]

INSTRUCTIONS = [
    ("Riverside pick-up", "Passengers wait at the riverside stop. Pick them up and drop them at the "
                          "Market Street stop before time runs out."),
    ("All aboard", "Drive out of the depot to the stop on Harbour Road. Wait while the passengers walk "
                   "to the door, then take them to the hospital."),
    ("Family visit", "Collect a family at the north stop, pick up a patient from the ambulance at the "
                     "hospital, and take them all down to the south stop."),
    ("Stop, thief!", "A thief has taken the day's fares. Ram his car five times before he reaches his "
                     "hideout."),
    ("Escort duty", "Two school vans are heading for the factory. Stay within 50 metres of the second "
                    "van all the way there."),
    ("Runaway", "A prisoner is getting away by car. Catch him before he leaves town, then bring him "
                "back to the prison gate."),
    ("River race", "Line up on the river road and beat both rivals to the finish. The barrier opens "
                   "when the race starts."),
    ("Running on empty", "The tank is nearly dry. Get to the petrol station and stand at the pump "
                         "until the gauge is full."),
    ("Fire!", "A building and a car beside it are burning on the park road. Drive there, aim the "
              "water cannon and put both fires out."),
    ("Checkpoint run", "Drive through all seven gates in order, then finish at the hospital road."),
]


# --- HUD and panels --------------------------------------------------------------------------


def hud():
    bar = lambda name, label_text, color, fill, icon_name: obj(name, [
        rect((0.5, 1), None, (0, -196), (340, 46)), image(BOX, {"type": "roundrect"})], [
        obj("Back", [rect((0.5, 0.5), None, (28, 0), (250, 18)), image("#00000080", raycast=False)]),
        obj("Fill", [rect((0.5, 0.5), None, (28, 0), (250, 18)),
                     image(color, raycast=False, type="Filled", fillMethod="Horizontal", fillOrigin=0,
                           fillAmount=fill)]),
        icon(icon_name, (-142, 0), 34) if icon_name else label("Label", label_text, (-128, 0), (80, 40), 20,
                                                               bold=True),
    ], active=False)
    return obj("HUD", [comp("RectTransform"), comp("Canvas", screenMatchMode="Expand", sortingOrder=10)], [
        obj("NavMarkers", [full(), comp("NavigationMarker", markerSprite={"type": "arrow", "direction": "down"},
                                        markerSize=[40, 40], edgeMargin=48)]),
        obj("LevelBox", [rect((0, 1), None, (118, -50), (200, 72)), image(BOX, {"type": "roundrect"})], [
            label("Caption", "LEVEL", (-36, 0), (110, 60), 26, bold=True, color="#c8d2dc"),
            obj("Number", [rect((0.5, 0.5), None, (52, 0), (80, 60)), text("1", 40, "MiddleCenter", WHITE, True)]),
        ]),
        obj("MiniMap", [rect((0, 1), None, (132, -236), (230, 230)),
                        comp("MiniMapUI", Target="ActiveBus", zoomLevel=round(230 / 140, 4)),
                        comp("MiniMapViewport", cam="MiniMapCamera", map="HUD/MiniMap")], [
            obj("Frame", [full(), image(WHITE, {"type": "ring", "thickness": 5}, raycast=False)]),
            obj("Target", [rect((0.5, 0.5), None, (0, 0), (26, 26)), image("#ffd21e", {"type": "circle"},
                                                                             raycast=False),
                           comp("MiniMapMarker", map="HUD/MiniMap", heading="ActiveBus", targetTag="StartPoint")]),
            obj("BusMarker", [rect((0.5, 0.5), None, (0, 0), (28, 28)), image("#ff4030", {"type": "arrow"},
                                                                               raycast=False)]),
        ]),
        obj("Timer", [rect((0.5, 1), None, (0, -62), (104, 104)), image(BOX, {"type": "circle"}),
                      comp("AudioSource", clip={"sound": "tone", "frequency": 880, "duration": 0.25,
                                                "waveform": "square", "volume": 0.5},
                           loop=True, playOnAwake=True, enabled=False)], [
            obj("Fill", [rect((0.5, 0.5), None, (0, 0), (92, 92)),
                         image("#ff8a2a", {"type": "ring", "thickness": 12}, raycast=False, type="Filled",
                               fillMethod="Radial360", fillOrigin=2, fillClockwise=True, fillAmount=0)]),
            label("Caption", "TIME", (0, 0), (90, 40), 22, bold=True),
        ], active=False),
        obj("Distance", [rect((0.5, 1), None, (0, -140), (150, 42)), image(BOX, {"type": "roundrect"})], [
            obj("Value", [full(), text("0m", 28, "MiddleCenter", WHITE, True), comp("my_displaydistance")]),
        ]),
        bar("Strength", "THIEF", "#e04040", 1, None),
        bar("Fuel", "", "#40c060", 0, "fuel"),
        obj("Escort", [rect((0.5, 1), None, (0, -196), (330, 52)), image(BOX, {"type": "roundrect"})], [
            label("Caption", "KEEP UP", (-92, 0), (120, 40), 22, bold=True),
            obj("Value", [rect((0.5, 0.5), None, (62, 0), (190, 44)),
                          text("0 m / 50 m", 28, "MiddleCenter", "#ffd21e", True)]),
        ], active=False),
        obj("GateCount", [rect((0.5, 1), None, (0, -196), (220, 52)), image(BOX, {"type": "roundrect"}),
                          comp("AudioSource", clip={"sound": "coin", "frequency": 1175}, playOnAwake=False)], [
            icon("flag", (-74, 0), 34),
            label("Caption", "GATES", (4, 0), (90, 40), 22, bold=True),
            obj("Value", [rect((0.5, 0.5), None, (76, 0), (60, 44)), text("6", 32, "MiddleCenter", "#ffd21e", True)]),
        ], active=False),
        obj("Pause", [rect((1, 1), None, (-56, -52), (84, 84)), image(BOX, {"type": "roundrect"}),
                      comp("Button", onClick=gm_op("onPause"))], [icon("pause", (0, 0), 50)]),
        obj("Horn", [rect((1, 0), None, (-110, 370), (104, 104)), image("#e0a020", {"type": "circle"}),
                     comp("HoldButton", onPress=gm_op("horn"), onRelease=gm_op("horn2"))], [icon("horn", (0, 0), 64)]),
    ], layer="UI")


def controls():
    return {"prefab": "BusControls", "name": "vico_Canvas", "overrides": {"Brake": {"components": {"HoldButton": {
        "onPress": [bind(GM, "breaklights", "bbreak")], "onRelease": [bind(GM, "breaklights", "bbreak_off")]}}}}}


def fire_controls():
    C = "Level09/WaterCannon"
    panels = []
    for b, title in [(0, "City bus"), (1, "Double-decker"), (2, "Coach")]:
        def aim(name, pos, op, value, direction):
            return hold(name, pos, [bind(C, "WaterCannon", op, value)], [bind(C, "WaterCannon", op, 0)],
                        {"type": "arrow", "direction": direction, "size": 128}, (110, 110), amin=(0, 0))
        panels.append(obj("Bus%d" % b, [full()], [
            obj("Title", [rect((0.5, 0), None, (0, 40), (520, 50)), image(BOX, {"type": "roundrect"})], [
                label("Label", "WATER CANNON - " + title.upper(), (0, 0), (500, 44), 24, bold=True)]),
            aim("Left", (90, 150), "Turn", -1, "left"),
            aim("Right", (330, 150), "Turn", 1, "right"),
            aim("Up", (210, 270), "Tilt", 1, "up"),
            aim("Down", (210, 60), "Tilt", -1, "down"),
            obj("Spray", [rect((1, 0), None, (-140, 150), (180, 180)), image("#2f80ed", {"type": "circle"}),
                          comp("HoldButton", onPress=[bind(C, "WaterCannon", "Spray", True)],
                               onRelease=[bind(C, "WaterCannon", "Spray", False)])],
                [icon("water", (0, 14), 80), label("Label", "SPRAY", (0, -52), (160, 40), 24, bold=True)]),
        ], active=False))
    return obj("FireControls", [comp("RectTransform"), comp("Canvas", screenMatchMode="Expand", sortingOrder=12)], panels, layer="UI")


def panels():
    pages = []
    for i, (title, body) in enumerate(INSTRUCTIONS):
        pages.append(obj("Page%d" % (i + 1), [full()], [
            label("Title", "Level %d: %s" % (i + 1, title), (0, 150), (600, 60), 40, color="#ffd21e", bold=True),
            obj("Body", [rect((0.5, 0.5), None, (0, 30), (560, 170)), text(body, 28, "UpperCenter", "#e6edf3")]),
        ], active=False))
    instructions = obj("Instructions", [full(), image(DIM)], [
        obj("Card", [rect((0.5, 0.5), None, (0, 0), (660, 460)), image(CARD, {"type": "roundrect"})], pages + [
            button("Start", "Start", (0, -160), gm_op("Instruction_Next"), icon_name="play"),
        ]),
    ], active=False)
    complete = card("Complete", "Level complete!", "#5ee08a", [
        icon("coin", (-60, 95), 56, "#ffc81e", "Coin"),
        label("Reward", "+200", (30, 95), (160, 60), 40, bold=True, color="#ffc81e"),
        button("Next", "Next level", (0, 10), gm_op("orignalNext"), icon_name="next"),
        button("Restart", "Play again", (0, -85), gm_op("Restart"), color="#2f80ed", icon_name="restart"),
        button("Home", "Menu", (0, -180), gm_op("home"), color="#56606b", icon_name="home"),
    ])
    fail = card("Fail", "Mission failed", "#ff6a5a", [
        button("Restart", "Try again", (0, -20), gm_op("Restart"), icon_name="restart"),
        button("Home", "Menu", (0, -120), gm_op("home"), color="#56606b", icon_name="home"),
    ], subtitle="Time is up, or the job went wrong.")
    pause = card("Pause", "Paused", WHITE, [
        button("Resume", "Resume", (0, 80), gm_op("onResume"), icon_name="play"),
        button("Restart", "Restart", (0, -10), gm_op("Restart"), color="#2f80ed", icon_name="restart"),
        button("Home", "Menu", (0, -100), gm_op("home"), color="#56606b", icon_name="home"),
        button("MoreGames", "More games", (0, -190), gm_op("openurl", "https://parvolo.example.org/games"),
               color="#8e44ad", icon_name="star", size=(300, 64)),
    ], size=(640, 520))
    no_internet = obj("NoInternet", [rect((0.5, 0), None, (0, 120), (520, 80)), image("#b03030e8", {"type": "roundrect"})],
                      [label("Label", "No internet connection", (0, 0), (500, 60), 30, bold=True)], active=False)
    return obj("Panels", [comp("RectTransform"), comp("Canvas", screenMatchMode="Expand", sortingOrder=30)],
               [instructions, complete, fail, pause, no_internet], layer="UI")


def fade():
    return obj("FadeCanvas", [comp("RectTransform"), comp("Canvas", screenMatchMode="Expand", sortingOrder=50)], [
        obj("Fade", [full(), image("#000000", raycast=False), comp("FadeOverlay", image="FadeCanvas/Fade", duration=1.2)],
            active=False),
    ], layer="UI")


def scene():
    objects = world() + [manager()] + cameras()
    objects += [{"include": "career/Level%02d.json" % i} for i in range(1, 11)]
    objects += [hud(), controls(), fire_controls(), panels(), fade()]
    return {"//": "The career scene: ten missions in the city. Generated by scripts/gen_career.py "
                  "(run it after changing it and commit both); docs/levels.md describes the levels.",
            "objects": objects}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(HERE, ".."),
                    help="the folder that holds content/ (default: this checkout)")
    # Looking at a level in the window (never for the committed files): close the instructions by
    # themselves after S seconds, and start a level's bus somewhere else.
    ap.add_argument("--autostart", type=float, help="debug: close the instructions after S seconds")
    ap.add_argument("--pose", nargs=4, type=float, metavar=("LEVEL", "X", "Z", "YAW"),
                    help="debug: the bus of LEVEL starts at X, Z facing YAW")
    ap.add_argument("--show", nargs="*", default=[], help="debug: level children to show from the start")
    ap.add_argument("--hide", nargs="*", default=[], help="debug: level children to hide from the start")
    args = ap.parse_args()
    main_scene = scene()
    if args.autostart is not None:
        gm = next(o for o in main_scene["objects"] if o.get("name") == GM)
        gm["components"].append(comp("Animation", clip=clip("CareerDebugStart", args.autostart + 0.1, events=[
            {"time": args.autostart, "function": "Instruction_Next"}]), playAutomatically=True))
    scenes = os.path.join(args.out, "content", "scenes")
    write(os.path.join(scenes, "SampleScene 1.json"), main_scene)
    for i, make in enumerate(LEVELS):
        data = make()
        if args.pose and int(args.pose[0]) == i + 1:
            start = data["objects"][0]["children"][0]
            start["transform"] = {"position": [args.pose[1], 0.05, args.pose[2]], "rotation": [0, args.pose[3], 0]}
            for child in data["objects"][0]["children"]:
                if child.get("name") in args.show:
                    child.pop("active", None)
                if child.get("name") in args.hide:
                    child["active"] = False
        write(os.path.join(scenes, "career", "Level%02d.json" % (i + 1)), data)


if __name__ == "__main__":
    main()

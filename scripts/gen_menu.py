#!/usr/bin/env python3
"""Generates the main menu scene: the garage's bus depot in 3D and every menu panel.

    python3 scripts/gen_menu.py                    # writes content/scenes/MainMenu.json here
    python3 scripts/gen_menu.py --out DIR          # writes DIR/content/scenes/MainMenu.json
    python3 scripts/gen_menu.py --out DIR --show Garage
                                                   # a copy with that panel open, for screenshots

The output is the same bytes on every run; the test suite regenerates into a temporary folder and
compares. Edit this script, not its output.

What is where (object paths):
  Menu                    the menu controller `gui`, the promotion rotation, the share button's
                          component
  Main Camera             menu camera: circles the buses (RotateAroundCar), orbits by touch in the
                          garage (TouchOrbit, switched by the garage), held zoom (My_camera)
  Depot/Turntable/Bus0..2 the three buses on a turning platform (RoutationCon)
  MenuCanvas/...          main, garage, mode and level panels, the top bar with the cash
  NoticeCanvas/...        daily gift, not enough cash, privacy, quit, no internet (over the rest,
                          each over the ones before it)
  VolumeSliders           the settings card (volumes, graphics quality, controls, steering), modal
  LoadingBar              the loading screen, opened by the menu

Shared bus materials: "BusPaint0" (and "BusPaint0Doors" for bus 0's door leaves), "BusPaint1",
"BusPaint2", described exactly as the buses of the gameplay scenes describe them, so that the paint
chosen here shows there for the rest of the run.
"""
import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenejson import bind, finish  # noqa: E402

# --- look ---------------------------------------------------------------------------------------
INK = "#0d1620"       # darkest backdrop
CARD = "#172330f2"    # card background
CARD_LINE = "#2c3c4e"
YELLOW = "#ffc020"
GREEN = "#2fb45a"
BLUE = "#2f6fd8"
RED = "#d8423a"
GREY = "#3a4654"
WHITE = "#ffffff"
MUTED = "#b8c4d0"
DIM = "#000000a8"

STORE_PAGE = "https://parvolo.example.org/store/parvolo"
PRIVACY_PAGE = "https://parvolo.example.org/privacy"
MORE_GAMES = "https://parvolo.example.org/games"

# --- buses and paints -----------------------------------------------------------------------------
# The paints in the garage's order (the texture index of each bus's paint row).
PAINTS = [("red", "#c8302a"), ("green", "#2f9a48"), ("blue", "#1f5fc8"), ("yellow", "#f0b400"),
          ("white", "#eeeeee"), ("purple", "#7a3bbf")]
# Bus k: model variant, livery pattern, its free paint, the stripe, and the paid paints' keys.
BUSES = [
    {"variant": 0, "name": "City Bus", "pattern": "stripe", "free": "blue", "stripe": "#f0f0f0",
     "white_stripe": "#1f5fc8", "suffix": ""},
    {"variant": 1, "name": "Double-Decker", "pattern": "wave", "free": "green", "stripe": "#f0f0f0",
     "white_stripe": "#2f9a48", "suffix": "_1"},
    {"variant": 2, "name": "Coach", "pattern": "split", "free": "red", "stripe": "#f0d040",
     "white_stripe": "#c8302a", "suffix": "_2"},
]
BUS_PRICES = [0, 3000, 5000]
PAINT_PRICE = 200
MODE_PRICE = 500


def paint_texture(bus, paint):
    b = BUSES[bus]
    base = dict(PAINTS)[paint]
    stripe = b["white_stripe"] if paint == "white" else b["stripe"]
    if bus == 2 and paint == "yellow":
        stripe = "#c8302a"
    return {"texture": "paint", "base": base, "stripe": stripe, "pattern": b["pattern"]}


def bus_material(bus, name=None):
    return {"name": name or "BusPaint%d" % bus, "mainTexture": paint_texture(bus, BUSES[bus]["free"])}


# --- scene helpers ----------------------------------------------------------------------------------

def obj(name, components=None, children=None, active=True, **extra):
    o = {"name": name}
    o.update(extra)
    if not active:
        o["active"] = False
    return finish(o, None, components, children)


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, anchor_max=None):
    r = {"component": "RectTransform"}
    if list(anchor) != [0.5, 0.5] or anchor_max:
        r["anchorMin"] = list(anchor)
        r["anchorMax"] = list(anchor_max or anchor)
    r["anchoredPosition"] = [num(v) for v in pos]
    r["sizeDelta"] = [num(v) for v in size]
    if pivot:
        r["pivot"] = list(pivot)
    return r


def num(v):
    """Whole numbers written without a fraction."""
    return int(v) if float(v).is_integer() else round(v, 3)


def fill(inset=0):
    return {"component": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-inset, -inset]}


def rounded(w, h, radius=None):
    r = radius if radius is not None else min(22, int(min(w, h) / 2))
    return {"type": "roundrect", "width": int(w), "height": int(h), "radius": r}


def image(sprite, color, raycast=True, **extra):
    c = {"component": "Image", "color": color}
    if sprite is not None:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def icon(name):
    return {"type": "icon", "name": name}


def text(value, size, color=WHITE, align="MiddleCenter", bold=False):
    c = {"component": "Text", "text": value, "fontSize": size, "alignment": align, "color": color,
         "raycastTarget": False}
    if bold:
        c["bold"] = True
    return c


def label(name, value, size, color=WHITE, pos=(0, 0), box=(300, 50), anchor=(0.5, 0.5), align="MiddleCenter",
          bold=False, pivot=None, active=True):
    return obj(name, [rect(pos, box, anchor, pivot), text(value, size, color, align, bold)], active=active)


def menu_op(op, arg=None):
    return bind("Menu", "gui", op, arg)


def set_active(path, on):
    return bind(path, "SceneObject", "SetActive", on)


CLICK = bind("VolumeSliders/Sound", "AudioSource", "Play")


def button(name, pos, size, caption, on_click, color=BLUE, anchor=(0.5, 0.5), caption_size=34, caption_color=WHITE,
           icon_name=None, interactable=True, children=(), active=True, pivot=None, sprite=None):
    w, h = size
    kids = []
    if icon_name:
        isz = h * 0.56
        kids.append(obj("Icon", [rect((-w / 2 + h * 0.55, 0), (isz, isz)), image(icon(icon_name), caption_color,
                                                                                   raycast=False)]))
    if caption:
        # Beside the icon when there is one: from the icon's right edge to the button's.
        left = -w / 2 + h * 0.55 + h * 0.28 + 8 if icon_name else -w / 2 + 8
        right = w / 2 - 12
        kids.append(obj("Label", [rect(((left + right) / 2, 0), (right - left, h)),
                                  text(caption, caption_size, caption_color, bold=True)]))
    btn = {"component": "Button", "onClick": [CLICK] + list(on_click)}
    if not interactable:
        btn["interactable"] = False
    return obj(name, [rect(pos, size, anchor, pivot), image(sprite or rounded(w, h), color), btn],
               kids + list(children), active=active)


def round_button(name, pos, icon_name, on_click, color=GREY, size=84, anchor=(0.5, 0.5), caption=None):
    kids = [obj("Icon", [rect((0, 0), (size * 0.56, size * 0.56)), image(icon(icon_name), WHITE, raycast=False)])]
    if caption:
        kids.append(obj("Caption", [rect((0, -size / 2 - 12), (128, 26)), image(rounded(128, 26, 13), "#0b121ac0",
                                                                                 raycast=False)],
                        [label("Text", caption, 19, WHITE, (0, 0), (128, 26), bold=True)]))
    return obj(name, [rect(pos, (size, size), anchor), image({"type": "circle"}, color),
                      {"component": "Button", "onClick": [CLICK] + list(on_click)}, {"component": "CustomButtons"}],
               kids)


def card(name, size, children, pos=(0, 0), color=CARD, anchor=(0.5, 0.5), active=True):
    w, h = size
    return obj(name, [rect(pos, size, anchor), image(rounded(w, h, 28), color)], children, active=active)


def dim_panel(name, children, active=False):
    """A full-screen notice: dims what is under it and catches every touch."""
    return obj(name, [fill(), image(None, DIM)], children, active=active)


def title(value, pos=(0, -46)):
    return label("Title", value, 46, WHITE, pos, (900, 64), anchor=(0.5, 1), bold=True)


def back_button(on_click):
    return round_button("Back", (70, -62), "left", on_click, GREY, 76, anchor=(0, 1))


def lock_overlay(name, size, radius=22, children=(), active=True, sprite=None, components=(), shade="#0b121a99",
                 icon_at=(0, 8), icon_scale=0.42):
    w, h = size
    isz = min(w, h) * icon_scale
    return obj(name, [fill(), image(sprite or rounded(w, h, radius), shade)] + list(components),
               [obj("Icon", [rect(icon_at, (isz, isz)), image(icon("lock"), WHITE, raycast=False)])]
               + list(children), active=active)


# --- panels -----------------------------------------------------------------------------------------

def promo_card(name, title_text, subtitle, icon_name, color, url, active=False, anchor=(0, 0), pos=(40, 126)):
    w, h = 440, 116
    return obj(name, [rect(pos, (w, h), anchor, pivot=(0, 0)), image(rounded(w, h, 24), color)], [
        obj("Badge", [rect((-w / 2 + 58, 0), (84, 84)), image({"type": "circle"}, "#ffffff33", raycast=False)], [
            obj("Icon", [rect((0, 0), (52, 52)), image(icon(icon_name), WHITE, raycast=False)])]),
        label("Tag", "MORE GAMES", 16, "#ffffffb8", (-w / 2 + 112, 32), (200, 22), align="MiddleLeft", bold=True,
              pivot=(0, 0.5)),
        label("Name", title_text, 24, WHITE, (-w / 2 + 112, 4), (220, 34), align="MiddleLeft", bold=True, pivot=(0, 0.5)),
        label("Line", subtitle, 18, "#ffffffd8", (-w / 2 + 112, -28), (220, 26), align="MiddleLeft", pivot=(0, 0.5)),
        button("Get", (w / 2 - 58, 0), (92, 54), "GET", [menu_op("openurl", url)], WHITE, caption_size=24,
               caption_color=color),
    ], active=active)


MAIN_ADS = [
    promo_card("Promo Trucks", "Parvolo Trucks", "Haul it across town", "cart", "#d0642a",
               MORE_GAMES + "/trucks"),
    promo_card("Promo Taxi", "Parvolo Taxi", "Fares all night long", "flag", "#8a3bc0", MORE_GAMES + "/taxi"),
    promo_card("Promo Rail", "Parvolo Rail", "Trains on time", "star", "#1f8a8a", MORE_GAMES + "/rail"),
]
MODE_ADS = [
    promo_card("Promo Fire", "Parvolo Fire", "Sirens on, hoses out", "water", "#c8302a", MORE_GAMES + "/fire",
               anchor=(0.5, 0), pos=(-220, 124)),
    promo_card("Promo Harbour", "Parvolo Harbour", "Cranes and containers", "fuel", "#2f6fd8",
               MORE_GAMES + "/harbour", anchor=(0.5, 0), pos=(-220, 124)),
]


def main_panel():
    side = []
    for k, (name, ic, cap, on) in enumerate([
            ("Settings", "gear", "SETTINGS", [set_active("VolumeSliders/Card", True)]),
            ("Share", "share", "SHARE", [bind("Menu", "nativesharing", "shareText")]),
            ("Gift", "gift", "DAILY GIFT", [set_active("NoticeCanvas/DailyGift/Panel", True)]),
            ("MoreGames", "star", "MORE GAMES", [menu_op("openurl", MORE_GAMES)]),
            ("Exit", "close", "QUIT", [set_active("NoticeCanvas/Quit", True)])]):
        side.append(button(name, (-44, 170 - k * 78), (260, 64), cap, on, "#172330d8", anchor=(1, 0.5), pivot=(1, 0.5),
                           caption_size=23, icon_name=ic))
    return obj("Main", [fill(), image(None, "#00000000", raycast=False)], [
        obj("Brand", [rect((44, -20), (520, 140), (0, 1), pivot=(0, 1))], [
            label("Name", "PARVOLO", 72, YELLOW, (0, 0), (520, 100), anchor=(0, 1), align="MiddleLeft", bold=True,
                  pivot=(0, 1)),
            label("Tagline", "City bus driving", 30, WHITE, (6, -96), (520, 40), anchor=(0, 1), align="MiddleLeft",
                  pivot=(0, 1)),
        ]),
        button("Play", (44, 140), (330, 104), "PLAY", [menu_op("OnGarrage")], GREEN, anchor=(0, 0.5), pivot=(0, 0.5),
               caption_size=50, icon_name="play"),
        button("Garage", (44, 28), (330, 80), "GARAGE", [menu_op("OnGarrage")], BLUE, anchor=(0, 0.5),
               pivot=(0, 0.5), caption_size=34, icon_name="wheel"),
        button("FreeCash", (44, -62), (330, 80), "FREE +100", [menu_op("reardedvideo")], YELLOW, anchor=(0, 0.5),
               pivot=(0, 0.5), caption_size=32, caption_color=INK, icon_name="coin"),
        obj("Side", [fill()], side),
    ])


def stat_row(name, y, color):
    return obj(name + "Row", [rect((0, y), (340, 40))], [
        label("Name", name.upper(), 22, MUTED, (-170, 0), (130, 40), align="MiddleLeft", pivot=(0, 0.5)),
        obj(name, [rect((76, 0), (180, 18)), image(rounded(180, 18, 9), "#0b121a"),
                   {"component": "Slider", "minValue": 0, "maxValue": 100, "value": 50, "interactable": False,
                    "disabledColor": "#ffffffff", "fillRect": "MenuCanvas/Garage/Stats/%sRow/%s/Fill" % (name, name)}],
            [obj("Fill", [fill(), image(rounded(180, 18, 9), color, raycast=False)])]),
    ])


def paint_row(bus):
    b = BUSES[bus]
    row = "Paints%d" % bus
    swatches = []
    for k, (paint, color) in enumerate(PAINTS):
        x = -190 + k * 76
        kids = [obj("Shine", [rect((0, 0), (60, 60)), image({"type": "ring", "thickness": 10}, "#ffffff55",
                                                            raycast=False)])]
        if paint != b["free"]:
            kids.append(lock_overlay(
                "Lock", (64, 64), sprite={"type": "circle"}, shade="#0b121a66", icon_at=(0, 6), icon_scale=0.36,
                components=[{"component": "Button", "onClick": [CLICK, menu_op("buy_color" + paint)]}],
                children=[label("Price", str(PAINT_PRICE), 18, YELLOW, (0, -22), (64, 22), bold=True)]))
        else:
            kids.append(label("Free", "FREE", 16, WHITE, (0, -44), (80, 20), bold=True))
        swatches.append(obj(paint.capitalize(), [rect((x, 0), (64, 64)), image({"type": "circle"}, color),
                                                 {"component": "Button", "onClick": [CLICK, menu_op(paint)]},
                                                 {"component": "CustomButtons"}], kids))
    return obj(row, [fill()], swatches, active=(bus == 0))


def lock_path(bus, paint):
    return "MenuCanvas/Garage/Paints/Rows/Paints%d/%s/Lock" % (bus, paint.capitalize())


def garage_panel():
    return obj("Garage", [fill(), image(None, "#00000000", raycast=False)], [
        title("GARAGE"),
        back_button([menu_op("OnGarrageBack")]),
        round_button("Previous", (80, 10), "left", [menu_op("CarChangePrevious")], "#172330cc", 96, anchor=(0, 0.5)),
        round_button("NextBus", (-80, 10), "right", [menu_op("CarChangeNext")], "#172330cc", 96, anchor=(1, 0.5)),
        obj("Zoom", [rect((-76, -170), (76, 76), (1, 1)), image({"type": "circle"}, GREY),
                     {"component": "HoldButton",
                      "onPress": [bind("Main Camera", "My_camera", "btn_pressed")],
                      "onRelease": [bind("Main Camera", "My_camera", "btn_released")]},
                     {"component": "CustomButtons"}],
            [obj("Icon", [rect((0, 0), (42, 42)), image(icon("camera"), WHITE, raycast=False)]),
             label("Caption", "Hold", 20, MUTED, (0, -54), (120, 26))]),
        obj("Lock", [rect((0, 70), (560, 210))], [
            obj("Icon", [rect((0, 36), (120, 120)), image(icon("lock"), "#ffffffe0", raycast=False)]),
            obj("Caption1", [rect((0, -62), (560, 60)), image(rounded(560, 60, 30), "#0b121ab0", raycast=False)],
                [label("Text", "DOUBLE-DECKER   3000", 32, WHITE, (0, 0), (560, 60), bold=True)], active=False),
            obj("Caption2", [rect((0, -62), (560, 60)), image(rounded(560, 60, 30), "#0b121ab0", raycast=False)],
                [label("Text", "COACH   5000", 32, WHITE, (0, 0), (560, 60), bold=True)], active=False),
        ], active=False),
        card("Stats", (380, 180), [
            label("Heading", "PERFORMANCE", 24, YELLOW, (0, 68), (340, 30), bold=True),
            stat_row("Speed", 26, "#2fb45a"),
            stat_row("Brake", -22, "#f0b400"),
            stat_row("Control", -70, "#2f9ad8"),
        ], pos=(230, -200), anchor=(0, 1)),
        card("Paints", (480, 150), [
            label("Heading", "PAINT", 24, YELLOW, (0, 50), (300, 30), bold=True),
            obj("Rows", [rect((0, -14), (480, 80))], [paint_row(0), paint_row(1), paint_row(2)]),
        ], pos=(100, 206), anchor=(0.5, 0)),
        # Shown with the lock: the ribbon under the title and a hint where the paints would be.
        obj("Unlock", [fill()], [
            obj("Ribbon", [rect((0, -112), (300, 46), (0.5, 1)), image(rounded(300, 46, 23), "#d8423ad0")],
                [label("Label", "LOCKED", 28, WHITE, (0, 0), (300, 46), bold=True)]),
            label("PaintHint", "Buy this bus to paint it", 26, MUTED, (100, 196), (440, 40), anchor=(0.5, 0)),
        ], active=False),
        button("Buy", (-44, 206), (240, 96), "BUY", [menu_op("Buycar")], YELLOW, anchor=(1, 0), pivot=(1, 0.5),
               caption_size=42, caption_color=INK, icon_name="coin", active=False),
        button("Next", (-44, 206), (240, 96), "NEXT", [menu_op("next"), set_active("MenuCanvas/MainPromo", False)],
               GREEN, anchor=(1, 0), pivot=(1, 0.5), caption_size=44, icon_name="next"),
    ], active=False)


def mode_card(name, x, caption, detail, icon_name, color, on_click, locked=None):
    w, h = 300, 320
    kids = [
        obj("Badge", [rect((0, 60), (140, 140)), image({"type": "circle"}, "#ffffff30", raycast=False)],
            [obj("Icon", [rect((0, 0), (88, 88)), image(icon(icon_name), WHITE, raycast=False)])]),
        label("Name", caption, 40, WHITE, (0, -44), (280, 50), bold=True),
        label("Detail", detail, 22, "#ffffffd8", (0, -88), (280, 30)),
    ]
    if locked:
        op, path = locked
        kids.append(lock_overlay("Lock", (w, h), 28, icon_at=(0, 60), icon_scale=0.3, children=[
            button("Unlock", (0, -110), (220, 64), str(MODE_PRICE), [menu_op(op)], YELLOW, caption_size=32,
                   caption_color=INK, icon_name="coin")]))
    return obj(name, [rect((x, 64), (w, h)), image(rounded(w, h, 30), color),
                      {"component": "Button", "onClick": [CLICK, menu_op(on_click)],
                       **({"interactable": False} if locked else {})}], kids)


def mode_panel():
    return obj("Modes", [fill(), image(None, "#0d1620a0")], [
        title("SELECT MODE"),
        back_button([set_active("MenuCanvas/Modes", False), menu_op("OnGarrage"),
                     set_active("MenuCanvas/MainPromo", True)]),
        mode_card("Career", -340, "CAREER", "10 missions", "flag", "#2f6fd8", "SelectCareer"),
        mode_card("Parking", 0, "PARKING", "40 parking levels", "brake", "#2f9a48", "SelectParking",
                  locked=("BuyParkingMode", "Lock")),
        mode_card("FreeRide", 340, "FREE RIDE", "Drive the city", "steering", "#d0642a", "SelectModern",
                  locked=("BuyFreeMode", "Lock")),
        obj("Promotions", [fill()], MODE_ADS),
    ], active=False)


def level_grid(panel, count, cols, size, gap, op, heading, subtitle):
    w, h = size
    rows = (count + cols - 1) // cols
    top = (rows - 1) * (h + gap) / 2
    total_w = cols * w + (cols - 1) * gap
    buttons = []
    for k in range(count):
        r, c = divmod(k, cols)
        x = -total_w / 2 + w / 2 + c * (w + gap)
        y = top - r * (h + gap)
        buttons.append(obj("Level %d" % (k + 1), [
            rect((x, y), size), image(rounded(w, h, 20), "#2f6fd8" if panel == "Career" else "#2f9a48"),
            {"component": "Button", "interactable": False, "onClick": [CLICK, menu_op(op, k + 1)]}], [
            label("Number", str(k + 1), int(h * 0.42), WHITE, (0, 4), (w, h * 0.6), bold=True),
            lock_overlay("Lock", size, 20, shade="#0b121a80", icon_at=(w / 2 - 0.17 * h - 6, -h / 2 + 0.17 * h + 6),
                         icon_scale=0.3),
        ]))
    back = [set_active("MenuCanvas/" + panel, False), set_active("MenuCanvas/Modes", True), menu_op("AdsBackStop")]
    return obj(panel, [fill(), image(None, "#0d1620c0")], [
        title(heading),
        label("Subtitle", subtitle, 26, MUTED, (0, -96), (900, 34), anchor=(0.5, 1)),
        back_button(back),
        obj("Grid", [rect((0, -20), (total_w, rows * h + (rows - 1) * gap))], buttons),
    ], active=False)


def level_paths(panel, count):
    return (["MenuCanvas/%s/Grid/Level %d" % (panel, k + 1) for k in range(count)],
            ["MenuCanvas/%s/Grid/Level %d/Lock" % (panel, k + 1) for k in range(count)])


def top_bar():
    return obj("TopBar", [rect((-44, -30), (420, 70), (1, 1), pivot=(1, 1))], [
        obj("Cash", [rect((-90, 0), (250, 62), (1, 0.5), pivot=(1, 0.5)), image(rounded(250, 62, 31), "#0b121ad0")], [
            obj("Coin", [rect((-125 + 34, 0), (46, 46)), image(icon("coin"), YELLOW, raycast=False)]),
            label("Amount", "0", 34, WHITE, (18, 0), (170, 62), align="MiddleRight", bold=True),
        ]),
        round_button("AddCash", (-36, 0), "play", [menu_op("reardedvideo")], GREEN, 62, anchor=(1, 0.5)),
    ])


def menu_canvas():
    career_buttons = level_grid("Career", 10, 5, (150, 150), 28, "SelectLevel", "CAREER",
                                "Ten missions across the city")
    parking_buttons = level_grid("Parking", 40, 10, (96, 84), 16, "SelectParkingLevel", "PARKING",
                                 "Park in the marked bay")
    return obj("MenuCanvas", [fill(), {"component": "Canvas", "screenMatchMode": "Expand", "sortingOrder": 10}], [
        main_panel(),
        garage_panel(),
        obj("MainPromo", [fill()], MAIN_ADS),
        mode_panel(),
        career_buttons,
        parking_buttons,
        top_bar(),
    ], layer="UI")


# --- notices ------------------------------------------------------------------------------------------

def gift_tile(k):
    w, h = 150, 220
    x = -2 * (w + 20) + k * (w + 20)
    slot = "NoticeCanvas/DailyGift/Slot%d" % (k + 1)
    return obj("Day%d" % (k + 1), [rect((x, -40), (w, h)), image(rounded(w, h, 22), "#22324a")], [
        label("Day", "DAY %d" % (k + 1), 26, MUTED, (0, 82), (w, 34), bold=True),
        obj("Coin", [rect((0, 22), (64, 64)), image(icon("coin"), YELLOW, raycast=False)]),
        label("Gift", "%dCoins " % (100 * (k + 1)), 26, WHITE, (0, -30), (w, 34), bold=True),
        button("Claim", (0, -80), (120, 48), "CLAIM", [bind(slot, "dailybonus", "onclickgetgift")], GREEN,
               caption_size=24, active=False),
        obj("Claimed", [fill(), image(rounded(w, h, 22), "#0b121ad0")], [
            obj("Icon", [rect((0, 10), (80, 80)), image(icon("star"), YELLOW, raycast=False)]),
            label("Label", "CLAIMED", 24, YELLOW, (0, -60), (w, 30), bold=True)], active=False),
    ])


def daily_gift():
    slots = []
    for k in range(5):
        tile = "NoticeCanvas/DailyGift/Panel/Card/Day%d" % (k + 1)
        slots.append(obj("Slot%d" % (k + 1), [{"component": "dailybonus", "day": tile + "/Day", "giftinfo": tile + "/Gift",
                                                 "giftedpanel": tile + "/Claimed", "getgiftbutton": tile + "/Claim"}]))
    panel = dim_panel("Panel", [card("Card", (920, 420), [
        label("Title", "DAILY GIFT", 46, YELLOW, (0, 160), (700, 60), bold=True),
        label("Subtitle", "Come back every day: the gift grows for five days in a row", 24, MUTED, (0, 116),
              (860, 34)),
        round_button("Close", (-30, -30), "close", [set_active("NoticeCanvas/DailyGift/Panel", False)], RED, 64,
                     anchor=(1, 1)),
    ] + [gift_tile(k) for k in range(5)])])
    return obj("DailyGift", [{"component": "dailygiftcontroller", "rewardPanel": "NoticeCanvas/DailyGift/Panel",
                              "daytext": "DAY"}], slots + [panel])


def notices():
    quit_panel = dim_panel("Quit", [card("Card", (560, 300), [
        label("Title", "Quit Parvolo?", 44, WHITE, (0, 70), (500, 60), bold=True),
        label("Line", "Your progress is saved.", 26, MUTED, (0, 14), (500, 40)),
        button("Yes", (-130, -80), (220, 76), "QUIT", [menu_op("yesQuit")], RED, caption_size=32),
        button("No", (130, -80), (220, 76), "STAY", [set_active("NoticeCanvas/Quit", False)], GREEN, caption_size=32),
    ])])
    not_enough = dim_panel("NotEnough", [card("Card", (640, 360), [
        obj("Coin", [rect((0, 112), (84, 84)), image(icon("coin"), YELLOW, raycast=False)]),
        label("Title", "NOT ENOUGH CASH", 42, WHITE, (0, 42), (600, 56), bold=True),
        obj("Balance", [rect((0, -10), (600, 40))], [
            label("Label", "You have", 26, MUTED, (-10, 0), (300, 40), align="MiddleRight", pivot=(1, 0.5)),
            label("Amount", "0", 26, YELLOW, (10, 0), (300, 40), align="MiddleLeft", bold=True, pivot=(0, 0.5)),
        ]),
        label("Hint", "Finish levels, or watch a video for 100 cash.", 24, MUTED, (0, -50), (600, 34)),
        button("Video", (-140, -120), (260, 72), "+100", [set_active("NoticeCanvas/NotEnough", False),
                                                         menu_op("reardedvideo")], YELLOW, caption_size=30,
               caption_color=INK, icon_name="play"),
        button("Ok", (140, -120), (220, 72), "OK", [set_active("NoticeCanvas/NotEnough", False)], BLUE, caption_size=32),
    ])])
    no_internet = obj("NoInternet", [rect((0, -120), (560, 76), (0.5, 1)), image(rounded(560, 76, 38), "#d8423af0"),
                                     {"component": "Button", "onClick": [menu_op("OffIntrnetPanel")]}], [
        label("Label", "No internet connection", 30, WHITE, (0, 0), (520, 76), bold=True)], active=False)
    privacy = dim_panel("Privacy", [card("Card", (760, 470), [
        label("Title", "Your privacy", 46, WHITE, (0, 180), (700, 60), bold=True),
        label("Body1", "Your progress stays on this device. The ads in the game", 24, MUTED, (0, 118), (720, 34)),
        label("Body2", "may use an advertising identifier to choose what to show.", 24, MUTED, (0, 84), (720, 34)),
        button("Policy", (0, 26), (440, 52), "Read the privacy policy", [menu_op("openurl", PRIVACY_PAGE)],
               "#00000000", caption_size=26, caption_color=YELLOW),
        obj("Tick", [rect((-300, -54), (64, 64)), image(rounded(64, 64, 14), GREY),
                     {"component": "Toggle", "isOn": False, "graphic": "NoticeCanvas/Privacy/Card/Tick/Check",
                      "onValueChanged": [menu_op("Acceptprivacytoggle")]}], [
            obj("Check", [rect((0, 0), (44, 44)), image(icon("star"), YELLOW, raycast=False)])]),
        label("TickLabel", "I have read and accept the privacy policy", 26, WHITE, (-250, -54), (580, 40),
              align="MiddleLeft", pivot=(0, 0.5)),
        button("Accept", (0, -160), (300, 80), "ACCEPT", [menu_op("Acceptprivacy")], GREEN, caption_size=36,
               interactable=False),
    ])], active=True)
    # Later ones draw over earlier ones: the quit panel over the privacy notice (the back key opens
    # it from there too), and the no-internet notice over whatever asked for it.
    return obj("NoticeCanvas", [fill(), {"component": "Canvas", "screenMatchMode": "Expand", "sortingOrder": 45}], [
        daily_gift(), not_enough, privacy, quit_panel, no_internet], layer="UI")


# --- settings card (the volume sliders prefab with quality, controls and steering added) ------------
# The card covers the whole screen (dimmed, taking every touch) while it is open; its panel holds
# the choices. The control scheme and the steering sensitivity are the same settings free ride
# offers, so a player who never buys free ride can choose them too.
SETTINGS = "VolumeSliders/Card"


def settings():
    def quality(name, x, caption, op):
        return obj(name, [rect((x, 15), (170, 60)), image(rounded(170, 60, 16), GREY),
                          {"component": "Toggle", "isOn": False, "group": SETTINGS + "/Quality",
                           "graphic": SETTINGS + "/Quality/%s/On" % name,
                           "onValueChanged": [menu_op(op)]}], [
            obj("On", [fill(), image(rounded(170, 60, 16), YELLOW, raycast=False)]),
            label("Label", caption, 28, WHITE, (0, 0), (170, 60), bold=True)])

    def scheme(name, x, caption, op, selected):
        return obj(name, [rect((x, -100), (220, 64)), image(rounded(220, 64, 16), BLUE),
                          {"component": "Button", "onClick": [CLICK, bind(SETTINGS, "Carcontrol", op)]}], [
            label("Label", caption, 28, WHITE, (0, 0), (220, 64), bold=True),
            obj("Selected", [rect((0, -40), (160, 8)), image(rounded(160, 8, 4), YELLOW, raycast=False)],
                active=selected)])

    def move(y, x=None):
        return {"components": {"RectTransform": {"anchoredPosition": [0 if x is None else x, y]}}}

    steering = SETTINGS + "/SteeringSlider"
    return {"prefab": "VolumeSliders", "overrides": {
        "Card": {"addComponents": [{"component": "Carcontrol", "steeringselect": SETTINGS + "/Wheel/Selected",
                                    "arrowselect": SETTINGS + "/Arrows/Selected", "sensitivity": steering}],
                 "children": [
                     label("QualityLabel", "Graphics", 32, WHITE, (-200, 68), (160, 50), align="MiddleLeft"),
                     obj("Quality", [rect((0, 0), (640, 60)), {"component": "ToggleGroup", "allowSwitchOff": False}], [
                         quality("Low", -190, "LOW", "qualitysettinglow"),
                         quality("Medium", 0, "MEDIUM", "qualitysettingmedium"),
                         quality("High", 190, "HIGH", "qualitysettinghigh")]),
                     label("ControlsLabel", "Controls", 32, WHITE, (-200, -46), (160, 50), align="MiddleLeft"),
                     # The wheel is what the driving controls show until a choice is stored.
                     scheme("Wheel", -120, "WHEEL", "buttontrue", True),
                     scheme("Arrows", 120, "ARROWS", "arrowtrue", False),
                     label("SteeringLabel", "Steering", 32, WHITE, (-200, -170), (160, 50), align="MiddleLeft"),
                     obj("SteeringSlider", [rect((70, -170), (360, 28)), image(rounded(360, 28, 14), GREY),
                                            {"component": "Slider", "minValue": 0.5, "maxValue": 2, "value": 1,
                                             "fillRect": steering + "/Fill", "handleRect": steering + "/Handle"}], [
                         obj("Fill", [fill(), image(rounded(360, 28, 14), "#30c060", raycast=False)]),
                         obj("Handle", [rect((0, 0), (44, 44)), image({"type": "circle"}, WHITE)]),
                         label("Gentle", "gentle", 20, MUTED, (-130, -28), (120, 26), align="MiddleLeft"),
                         label("Quick", "quick", 20, MUTED, (130, -28), (120, 26), align="MiddleRight")])]},
        "Card/Panel": {"components": {"RectTransform": {"sizeDelta": [680, 580]},
                                      "Image": {"sprite": rounded(680, 580, 28), "color": "#172330f6"}}},
        "Card/Title": move(246),
        "Card/MusicLabel": move(185, -200),
        "Card/MusicSlider": move(185, 70),
        "Card/SoundLabel": move(125, -200),
        "Card/SoundSlider": move(125, 70),
        "Card/Close": move(-250),
    }}


# --- 3D: the bus depot ------------------------------------------------------------------------------

FOCUS = (0.0, 1.8, 0.0)
CAM_PITCH, CAM_YAW, CAM_DISTANCE = 11.0, 218.0, 23.0


def camera_pose():
    p, y = math.radians(CAM_PITCH), math.radians(CAM_YAW)
    fwd = (math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p))
    pos = [round(FOCUS[i] - fwd[i] * CAM_DISTANCE, 4) for i in range(3)]
    return {"position": pos, "rotation": [CAM_PITCH, CAM_YAW, 0]}


def mesh(name, m, material, position=(0, 0, 0), rotation=None, scale=None, shadows=True, children=None, active=True):
    t = {"position": list(position)}
    if rotation:
        t["rotation"] = list(rotation)
    if scale:
        t["scale"] = list(scale)
    r = {"component": "MeshRenderer", "mesh": m, "sharedMaterial": material}
    if not shadows:
        r["castShadows"] = False
    return obj(name, [r], children, active=active, transform=t)


def bus(k):
    v = BUSES[k]["variant"]
    if k == 0:
        wheels = [mesh("Wheel%s" % n, {"mesh": "bus", "variant": 0, "part": "wheel"}, bus_material(0), p)
                  for n, p in (("FL", (-1.1, 0.5, 3.6)), ("FR", (1.1, 0.5, 3.6)), ("RL", (-1.1, 0.5, -3.4)),
                               ("RR", (1.1, 0.5, -3.4)))]
        return obj("Bus0", None, [
            mesh("Body", {"mesh": "bus", "variant": 0, "part": "body"}, bus_material(0)),
            mesh("Windows", {"mesh": "bus", "variant": 0, "part": "windows"}, bus_material(0)),
            mesh("Doors", {"mesh": "bus", "variant": 0, "part": "doors"}, bus_material(0, "BusPaint0Doors")),
        ] + wheels, transform={"position": [0, 0.32, 0]})
    return obj("Bus%d" % k, None, [mesh("Body", {"mesh": "bus", "variant": v}, bus_material(k))], active=False,
               transform={"position": [0, 0.32, 0]})


BUILDINGS = {"name": "MenuBuildings", "color": "#ffffff"}  # the models' own colour atlases
PROPS = {"name": "MenuProps", "color": "#ffffff"}


def depot():
    kids = [
        mesh("Ground", {"mesh": "plane", "size": [400, 400], "uvScale": 40},
             {"name": "MenuAsphalt", "color": "#ffffff", "mainTexture": {"texture": "asphalt", "color": "#3b3f45",
                                                                          "seed": 7}}, shadows=False),
        mesh("Apron", {"mesh": "plane", "size": [44, 44], "uvScale": 6},
             {"name": "MenuApron", "color": "#ffffff", "mainTexture": {"texture": "pavement", "color": "#8c9096",
                                                                        "seed": 3}}, (0, 0.02, 0), shadows=False),
        obj("Turntable", [{"component": "RoutationCon", "speed": 12}], [
            mesh("Disc", {"mesh": "cylinder", "radius": 8.5, "height": 0.3, "segments": 64},
                 {"name": "MenuTurntable", "color": "#2b323c"}, (0, 0.15, 0)),
            mesh("Rim", {"mesh": "torus", "radius": 8.5, "tube": 0.12, "segments": 64},
                 {"name": "MenuRim", "color": YELLOW, "unlit": True}, (0, 0.3, 0), shadows=False),
            mesh("Centre", {"mesh": "cylinder", "radius": 1.2, "height": 0.04, "segments": 32},
                 {"name": "MenuTurntableCentre", "color": YELLOW}, (0, 0.31, 0), shadows=False),
            bus(0), bus(1), bus(2),
        ]),
        obj("Focus", transform={"position": list(FOCUS)}),
        # The depot hall behind the turntable, and the town around it.
        mesh("Hall", {"model": "building", "size": [46, 14, 18], "floorHeight": 4.5, "bayWidth": 5,
                      "wall": "#b9c0c8", "glass": "#2f4858", "seed": 11}, BUILDINGS, (0, 0, -36)),
    ]
    ring = [(-48, -30, [20, 26, 18], "#c9a27e"), (48, -30, [22, 34, 18], "#8e9aa6"), (-62, 14, [18, 22, 20], "#d9c7a7"),
            (62, 18, [18, 40, 18], "#9fb8c9"), (-40, 52, [24, 18, 16], "#b5694a"), (42, 56, [26, 30, 18], "#e4ddd0"),
            (0, 70, [30, 24, 18], "#7d8b6a"), (-80, -6, [16, 48, 16], "#a8a39a"), (82, -12, [16, 30, 16], "#d8b07a")]
    for n, (x, z, size, wall) in enumerate(ring):
        facing = round(math.degrees(math.atan2(-x, -z)) % 360, 2)
        kids.append(mesh("Building%d" % (n + 1), {"model": "building", "size": size, "wall": wall, "seed": 100 + n},
                         BUILDINGS, (x, 0, z), rotation=(0, facing, 0)))
    for n, (x, z) in enumerate([(-21, -21), (21, -21), (-21, 21), (21, 21), (-30, 0), (30, 0)]):
        kids.append(mesh("Light%d" % (n + 1), {"model": "streetlight", "height": 7}, PROPS, (x, 0, z),
                         rotation=(0, 45 + 90 * n, 0)))
    for n, (x, z, v) in enumerate([(-26, -20, 1), (26, -22, 0), (-30, 26, 1), (30, 30, 1), (-18, 34, 0),
                                   (18, 36, 1), (-34, 6, 0), (35, -4, 1)]):
        kids.append(mesh("Tree%d" % (n + 1), {"model": "tree", "variant": v, "height": 7 + (n % 3)}, PROPS, (x, 0, z)))
    for n, (x, z) in enumerate([(-8.2, 6.2), (-6.6, 7.9), (-4.6, 9.2), (8.2, -6.2), (6.6, -7.9)]):
        kids.append(mesh("Cone%d" % (n + 1), {"model": "trafficcone"}, PROPS, (x, 0, z)))
    kids.append(mesh("Stop", {"model": "busstop"}, PROPS, (28, 0, 12), rotation=(0, 270, 0)))
    kids.append(mesh("Bench", {"model": "bench"}, PROPS, (-28, 0, -12), rotation=(0, 90, 0)))
    kids.append(mesh("Road", {"model": "road", "length": 400, "width": 11, "lanes": 2, "seed": 5}, PROPS,
                     (0, 0.03, 30), rotation=(0, 90, 0), shadows=False))
    return obj("Depot", None, kids)


def scene(show=None):
    cam_pose = camera_pose()
    objects = [
        {"prefab": "AdCanvas"},
        obj("Main Camera", [
            {"component": "Camera", "fieldOfView": 40, "clearFlags": "Skybox", "farClip": 700},
            {"component": "TouchOrbit", "enabled": False, "target": "Depot/Focus", "targetOffset": [0, 0, 0],
             "distance": CAM_DISTANCE, "minDistance": 15, "maxDistance": 34, "minPitch": 3, "maxPitch": 40},
            {"component": "RotateAroundCar", "target": "Depot/Focus", "distance": CAM_DISTANCE},
            {"component": "My_camera", "cam": "Main Camera"},
        ], tag="MainCamera", transform=cam_pose),
        obj("CameraHome", transform=cam_pose),
        obj("Sun", [{"component": "Light", "color": "#fff4e0", "intensity": 1.05, "shadows": True}],
            transform={"rotation": [48, 150, 0]}),
        obj("Lighting", [{"component": "RenderSettings", "ambientLight": "#7a8494", "fog": True,
                          "fogColor": "#b8c8d8", "fogStart": 90, "fogEnd": 260}]),
        depot(),
        obj("Menu", [gui_component(), {"component": "CustomAds"},
                     {"component": "nativesharing", "subject": "Parvolo", "body": STORE_PAGE}]),
        menu_canvas(),
        settings(),
        notices(),
        {"prefab": "LoadingBar", "overrides": {
            "BarBack": {"components": {"Image": {"sprite": rounded(760, 36, 18)}}},
            "BarBack/Bar": {"components": {"Image": {"sprite": rounded(752, 28, 14)}}},
            ".": {"children": [label("Tip", "Tip: the coach is the fastest bus in the garage", 26, MUTED, (0, -250),
                                     (900, 40))]}}},
    ]
    if show:
        opened = set_open(objects, show)
        if not opened:
            raise SystemExit("gen_menu.py: no panel named %r" % show)
    return {"//": "The main menu. Generated by scripts/gen_menu.py: edit the script, not this file.",
            "objects": objects}


def gui_component():
    career, career_locks = level_paths("Career", 10)
    parking, parking_locks = level_paths("Parking", 40)
    g = {"component": "gui",
         "MainMenu_Panel": "MenuCanvas/Main",
         "Garrage_Panel": "MenuCanvas/Garage",
         "Mode_panel": "MenuCanvas/Modes",
         "level_Panel": "MenuCanvas/Career",
         "Parking_panel": "MenuCanvas/Parking",
         "Loading_Bar": "LoadingBar",
         "quit": "NoticeCanvas/Quit",
         "PrivacyPanel": "NoticeCanvas/Privacy",
         "privacytogle": "NoticeCanvas/Privacy/Card/Tick",
         "Privacybtn": "NoticeCanvas/Privacy/Card/Accept",
         "NoInternet": "NoticeCanvas/NoInternet",
         "NotEnoughPanel": "NoticeCanvas/NotEnough",
         "level": career,
         "Locked": career_locks,
         "levelparking": parking,
         "Locked_Parking": parking_locks,
         "Cash": ["MenuCanvas/TopBar/Cash/Amount", "NoticeCanvas/NotEnough/Card/Balance/Amount"],
         "ParkingButton": "MenuCanvas/Modes/Parking",
         "lockedParkingButton": "MenuCanvas/Modes/Parking/Lock",
         "FreeButton": "MenuCanvas/Modes/FreeRide",
         "lockedFreeButton": "MenuCanvas/Modes/FreeRide/Lock",
         "gualitylow": "VolumeSliders/Card/Quality/Low",
         "gualitymedium": "VolumeSliders/Card/Quality/Medium",
         "gualityhigh": "VolumeSliders/Card/Quality/High",
         "adsScript": "Menu",
         "MainAds": ["MenuCanvas/MainPromo/" + a["name"] for a in MAIN_ADS],
         "ModeAds": ["MenuCanvas/Modes/Promotions/" + a["name"] for a in MODE_ADS],
         "Car": ["Depot/Turntable/Bus%d" % k for k in range(3)],
         "cam": "Main Camera",
         "campPosition": "CameraHome",
         "Lock": "MenuCanvas/Garage/Lock",
         "unlock": "MenuCanvas/Garage/Unlock",
         "buybtn": "MenuCanvas/Garage/Buy",
         "GarageNextbtn": "MenuCanvas/Garage/Next",
         "textcar1": "MenuCanvas/Garage/Lock/Caption1",
         "textcar2": "MenuCanvas/Garage/Lock/Caption2",
         "slider_speed": "MenuCanvas/Garage/Stats/SpeedRow/Speed",
         "slider_brake": "MenuCanvas/Garage/Stats/BrakeRow/Brake",
         "slider_control": "MenuCanvas/Garage/Stats/ControlRow/Control",
         "color1": "MenuCanvas/Garage/Paints/Rows/Paints0",
         "color2": "MenuCanvas/Garage/Paints/Rows/Paints1",
         "color3": "MenuCanvas/Garage/Paints/Rows/Paints2"}
    for bus in range(3):
        suffix = BUSES[bus]["suffix"]
        for paint, _ in PAINTS:
            if paint != BUSES[bus]["free"]:
                g["lock%simage%s" % (paint, suffix)] = lock_path(bus, paint)
    g["car_mat1"] = [bus_material(0), bus_material(0, "BusPaint0Doors")]
    g["car_mat2"] = bus_material(1)
    g["car_mat3"] = bus_material(2)
    for bus in range(3):
        g["car_%d" % (bus + 1)] = [paint_texture(bus, paint) for paint, _ in PAINTS]
    return g


def set_open(objects, name):
    """Opens the panel called `name` (and hides the privacy notice) in a screenshot copy."""
    found = False
    for o in walk(objects):
        if o.get("name") == "Privacy" and name != "Privacy":
            o["active"] = False
        if o.get("name") == name:
            o.pop("active", None)
            found = True
            if name in ("Modes", "Career", "Parking"):
                for other in walk(objects):
                    if other.get("name") in ("Main", "MainPromo"):
                        other["active"] = False
            if name == "Garage":
                for other in walk(objects):
                    if other.get("name") == "Main":
                        other["active"] = False
    if name == "LoadingBar":
        for o in walk(objects):
            if o.get("prefab") == "LoadingBar":
                o["active"] = True
                found = True
    if name == "Card":
        for o in walk(objects):
            if o.get("prefab") == "VolumeSliders":
                o["overrides"]["Card"]["active"] = True
                found = True
    return found


def walk(objects):
    for o in objects:
        yield o
        yield from walk(o.get("children", []))


# --- output -------------------------------------------------------------------------------------------

def dump(value, indent=0, width=150):
    """JSON with short values on one line, so the file reads like a hand-written scene."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dump(v, indent + 2, width) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--show", default=None, help="open this panel (a copy for screenshots)")
    args = ap.parse_args()
    path = os.path.join(args.out, "content", "scenes", "MainMenu.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(dump(scene(args.show)) + "\n")


if __name__ == "__main__":
    main()

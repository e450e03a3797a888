#!/usr/bin/env python3
"""Lays out the game's two levels and the scenes around them, and writes them as scene files
(run from this folder; only the standard library is needed and the output is deterministic):

  House.json          level 1 (Save sceneID 1): the family's house at night. Hall, living room,
                      kitchen and cellar to the south, a corridor across, the study, Lia's room,
                      the laundry and the stairwell to the north, the attic above the stairwell.
  Sewer.json          level 2 (sceneID 2): the inlet chamber under the cellar, the flooded main
                      tunnel with its broken walkway, the crawl pipe to the pump room, the bulkhead,
                      and the outfall with the ladder up to the street.
  Ending.json         the ending: what the last tape shows, the credits, and the way back to the
                      main menu (by its button, or by itself after a minute).
  LoadingLevel2.json  the loading screen on the way down into the sewer: LoadingLevel1's screen
                      loading Sewer.

Both levels are laid out around the fixed spawn point (-32.822, 1, -12.02) and respawn point
(-20, 1, 0): each stands on floor, inside its level. Every text a player reads is named by its id in
the game's text table, ../texts.json, which holds it in the ten languages. Edit the layout here and
run the script again; the scene files are its output, and a test fails while a committed file
differs from it. `--out DIR` writes them into another folder.
"""
import argparse
import copy
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = HERE

with open(os.path.join(HERE, os.pardir, "texts.json"), encoding="utf-8") as _f:
    TEXTS = json.load(_f)["texts"]

SPAWN = (-32.822, 1, -12.02)
RESPAWN = (-20, 1, 0)

# ---- materials ------------------------------------------------------------------------------------


def mat(texture=None, color=(0.5, 0.5, 0.5), tiling=None, smooth=None, emission=None, unlit=False,
        transparent=False):
    m = {}
    if texture:
        m["texture"] = texture
    m["color"] = [round(c, 3) for c in color]
    if tiling:
        m["tiling"] = [round(t, 2) for t in tiling]
    if smooth is not None:
        m["smoothness"] = smooth
    if emission:
        m["emission"] = [round(c, 3) for c in emission]
    if unlit:
        m["unlit"] = True
    if transparent:
        m["transparent"] = True
    return m


def tiled(base, size, per=2.0):
    """The material `base` with its texture repeated about every `per` metres on the box's long faces."""
    m = copy.deepcopy(base)
    if "texture" in m:
        sx, sy, sz = size
        u = max(sx, sz) / per
        v = max(min(sy, max(sx, sz)), min(sx, sz) if sy < 0.5 else sy) / per
        m["tiling"] = [round(max(u, 0.25), 2), round(max(v, 0.25), 2)]
    return m


WARM = (1.0, 0.74, 0.45)
# The levels' lights are written as they relate to one another; these set how bright and how far
# all of them reach.
GAIN = 2.2
REACH = 1.25
MOON = (0.52, 0.62, 0.9)

# ---- scene objects --------------------------------------------------------------------------------


def r3(v):
    return [round(float(x), 4) for x in v]


def box(name, center, size, material, collider=True, rot=None, tag=None, shadows=None, children=None,
        oid=None, per=2.0, active=None, mesh="box"):
    o = {}
    if oid:
        o["id"] = oid
    o["name"] = name
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    o["position"] = r3(center)
    if rot:
        o["rotation"] = r3(rot)
    o["scale"] = r3(size)
    mr = {"type": "MeshRenderer", "mesh": mesh, "material": tiled(material, size, per)}
    if shadows is False:
        mr["castShadows"] = False
    o["components"] = [mr]
    if collider:
        # the built-in cylinder is 2 units tall, like its collider must be
        o["components"].append({"type": "BoxCollider", "size": [1, 2, 1]} if mesh == "cylinder" else
                               {"type": "BoxCollider"})
    if children:
        o["children"] = children
    return o


def group(name, center=(0, 0, 0), children=None, oid=None, tag=None, comps=None, rot=None, active=None):
    o = {}
    if oid:
        o["id"] = oid
    o["name"] = name
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    o["position"] = r3(center)
    if rot:
        o["rotation"] = r3(rot)
    if comps:
        o["components"] = comps
    o["children"] = children or []
    return o


def local(objs, origin):
    """Moves objects written in world coordinates under a group standing at `origin`."""
    out = []
    for o in objs:
        o = copy.deepcopy(o)
        if "position" in o:
            o["position"] = r3([o["position"][i] - origin[i] for i in range(3)])
        out.append(o)
    return out


def light(name, pos, intensity, rng, color=WARM, kind=None, rot=None, spot=None, oid=None, bulb=True, cord=0.3,
          comps=None):
    """A bare bulb hanging on its cord (or, with bulb=False, just the light)."""
    c = {"type": "Light", "color": r3(color), "intensity": round(intensity * GAIN, 3), "range": round(rng * REACH, 2)}
    if kind is not None:
        c["lightType"] = kind
    if spot is not None:
        c["spotAngle"] = spot
    o = {}
    if oid:
        o["id"] = oid
    o["name"] = name
    o["position"] = r3(pos)
    if rot:
        o["rotation"] = r3(rot)
    o["components"] = [c] + (comps or [])
    if bulb:
        glow = [min(1.4, color[0] * 1.3), color[1] * 1.1, color[2] * 0.9]
        o["children"] = [
            {"name": "Bulb", "position": [0, 0, 0], "scale": [0.07, 0.09, 0.07],
             "components": [{"type": "MeshRenderer", "mesh": "sphere", "castShadows": False,
                             "material": mat(None, (1, 0.92, 0.75), emission=glow, unlit=True)}]},
            {"name": "Cord", "position": [0, cord / 2 + 0.04, 0], "scale": [0.012, cord, 0.012],
             "components": [{"type": "MeshRenderer", "mesh": "box", "castShadows": False,
                             "material": mat(None, (0.04, 0.04, 0.04))}]},
        ]
    return o


def trigger(name, center, size, comps, oid=None, children=None):
    o = {}
    if oid:
        o["id"] = oid
    o["name"] = name
    o["position"] = r3(center)
    o["scale"] = r3(size)
    o["components"] = [{"type": "BoxCollider", "isTrigger": True}] + comps
    if children:
        o["children"] = children
    return o


def inst(prefab, oid, pos=None, rot=None, name=None, sets=None, objects=None, scale=None, extra=None):
    o = {"prefab": prefab, "id": oid}
    if name:
        o["name"] = name
    if pos is not None:
        o["position"] = r3(pos)
    if rot:
        o["rotation"] = r3(rot)
    if scale:
        o["scale"] = r3(scale)
    if sets:
        o["set"] = sets
    if objects:
        o["objects"] = objects
    if extra:
        o.update(extra)
    return o


def flicker(oid, name, pos, base, lo, hi, tmin, tmax, rng, color=None):
    """A bare bulb that flickers for ever (prefab flicker_light) between the intensities lo and hi."""
    sets = {"Light.intensity": round(base * GAIN, 3), "Light.range": round(rng * REACH, 2),
            "QT_LightBlink.MinIntensity": round(lo * GAIN, 3), "QT_LightBlink.MaxIntensity": round(hi * GAIN, 3),
            "QT_LightBlink.MinTime": tmin, "QT_LightBlink.MaxTime": tmax}
    if color:
        sets["Light.color"] = r3(color)
    return inst("flicker_light", oid, pos, name=name, sets=sets)


def hatman_light(oid, name, pos, intensity, rng):
    """The bulb that stutters while the hat man stands under it (prefab hatman_light)."""
    return inst("hatman_light", oid, pos, name=name,
                sets={"Light.intensity": round(intensity * GAIN, 3), "Light.range": round(rng * REACH, 2),
                      "QT_LightBlinkTrigger.MaxIntensity": round(2 * intensity * GAIN, 3)})


# ---- texts on the HUD ---------------------------------------------------------------------------


def text_id(key):
    """A text id of the text table (a typo stops the script)."""
    if key not in TEXTS:
        raise SystemExit("make_levels.py: no text \"%s\" in texts.json" % key)
    return key


def text(key, **fields):
    """A UI text showing the text `key` (in English until its Translator runs)."""
    return dict({"type": "Text", "textId": text_id(key)}, **fields)


def translator(key):
    return {"type": "Translator", "SV": "settings", "textId": text_id(key)}


def text_set(key, where=""):
    """"set" entries that give a prefab's text (local id `where`) and its Translator the text `key`."""
    p = where + ":" if where else ""
    return {p + "Text.textId": text_id(key), p + "Translator.textId": text_id(key)}


FILL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
        "sizeDelta": [0, 0]}
TEXT_COLOR = [0.92, 0.9, 0.84, 0.92]
# under a caption, drawn when the player asks for captions on a dark plate (the Caption script)
CAPTION_PLATE = {"type": "Image", "sprite": "white", "color": [0, 0, 0, 0.62], "raycastTarget": False, "enabled": False}


def hud_text(oid, name, key, row=1, size=26, width=520, height=96, comps=None, parent="player/hud",
             active=False):
    """A caption at the top of the view, clear of the thumbs' controls (row 2 stands under row 1)."""
    return {"id": oid, "name": name, "parent": parent, "active": active,
            "rect": {"anchor": [0.5, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, -160 - 102 * (row - 1)],
                     "sizeDelta": [width, height]},
            "components": [CAPTION_PLATE, text(key, fontSize=size, color=TEXT_COLOR, shadow=True), translator(key),
                           {"type": "Caption"}] + (comps or [])}


def prompt(oid, name, key, calls):
    """An interaction prompt on the HUD, where every prompt of the game stands (right thumb)."""
    return {"id": oid, "name": name, "tag": "Prompt", "active": False, "parent": "player/prompts",
            "rect": {"anchor": [1, 0], "pivot": [1, 0.5], "anchoredPosition": [-140, 560],
                     "sizeDelta": [270, 100]},
            "components": [{"type": "Image", "color": [0.85, 0.85, 0.8, 0.16]},
                           {"type": "Button", "onClick": calls}],
            "children": [{"name": "Label", "rect": copy.deepcopy(FILL),
                          "components": [text(key, fontSize=26, color=TEXT_COLOR, shadow=True), translator(key)]}]}


def interactable(oid, name, pos, prompt_name, prompt_key, text_key, calls=None, meshes=None, comps=None,
                 reach=None, measure=None, text_comps=None, rot=None):
    """Something the player can use: near it its prompt shows; the prompt shows a text for 3 s (and makes
    any further `calls`)."""
    inter = {"type": "Interact", "Jogador": "player/fps", "interactObject": measure or oid,
             "ButtonForShow": oid + "prompt", "pause": "player/pause", "textToInteract": oid + "text"}
    if reach:
        inter["Distancia"] = reach
    o = {"id": oid, "name": name, "position": r3(pos)}
    if rot:
        o["rotation"] = r3(rot)
    o["components"] = [inter] + (comps or [])
    o["children"] = (meshes or []) + [
        hud_text(oid + "text", name + "Text", text_key, comps=text_comps),
        prompt(oid + "prompt", prompt_name, prompt_key,
               [{"target": oid, "call": "Interact.UseButtonInteract"}] + (calls or [])),
    ]
    return o


# ---- walls and slabs ------------------------------------------------------------------------------


class Builder:
    def __init__(self):
        self.n = 0

    def uid(self, base):
        self.n += 1
        return "%s%d" % (base, self.n)


def wall_x(name, z, x0, x1, y0, y1, material, holes=(), t=0.2, per=2.0):
    """A wall along x at z from x0 to x1, with openings (centre x, width, top[, bottom])."""
    out = []
    cur = x0
    k = 0

    def piece(a, b, lo, hi):
        nonlocal k
        if b - a < 1e-3 or hi - lo < 1e-3:
            return
        k += 1
        out.append(box("%s%d" % (name, k), ((a + b) / 2, (lo + hi) / 2, z), (b - a, hi - lo, t), material,
                       per=per))

    for h in sorted(holes):
        xc, w, top = h[0], h[1], h[2]
        bot = h[3] if len(h) > 3 else y0
        piece(cur, xc - w / 2, y0, y1)
        piece(xc - w / 2, xc + w / 2, top, y1)
        piece(xc - w / 2, xc + w / 2, y0, bot)
        cur = xc + w / 2
    piece(cur, x1, y0, y1)
    return out


def wall_z(name, x, z0, z1, y0, y1, material, holes=(), t=0.2, per=2.0):
    """A wall along z at x from z0 to z1, with openings (centre z, width, top[, bottom])."""
    out = []
    cur = z0
    k = 0

    def piece(a, b, lo, hi):
        nonlocal k
        if b - a < 1e-3 or hi - lo < 1e-3:
            return
        k += 1
        out.append(box("%s%d" % (name, k), (x, (lo + hi) / 2, (a + b) / 2), (t, hi - lo, b - a), material,
                       per=per))

    for h in sorted(holes):
        zc, w, top = h[0], h[1], h[2]
        bot = h[3] if len(h) > 3 else y0
        piece(cur, zc - w / 2, y0, y1)
        piece(zc - w / 2, zc + w / 2, top, y1)
        piece(zc - w / 2, zc + w / 2, y0, bot)
        cur = zc + w / 2
    piece(cur, z1, y0, y1)
    return out


def slab(name, x0, x1, z0, z1, y0, y1, material, holes=(), per=2.0):
    """A horizontal slab over [x0, x1] x [z0, z1], cut around rectangular holes (x0, x1, z0, z1)."""
    xs = sorted({x0, x1} | {h[0] for h in holes} | {h[1] for h in holes})
    out = []
    k = 0
    for i in range(len(xs) - 1):
        a, b = xs[i], xs[i + 1]
        if b <= x0 or a >= x1:
            continue
        cuts = sorted((h[2], h[3]) for h in holes if h[0] <= a and h[1] >= b)
        cur = z0
        spans = []
        for c0, c1 in cuts:
            if c0 > cur:
                spans.append((cur, c0))
            cur = max(cur, c1)
        if cur < z1:
            spans.append((cur, z1))
        for s0, s1 in spans:
            k += 1
            out.append(box("%s%d" % (name, k), ((a + b) / 2, (y0 + y1) / 2, (s0 + s1) / 2),
                           (b - a, y1 - y0, s1 - s0), material, per=per))
    # neighbouring strips of the same z span merge into one piece
    merged = []
    for o in out:
        if merged:
            p = merged[-1]
            same = abs(p["position"][2] - o["position"][2]) < 1e-4 and abs(p["scale"][2] - o["scale"][2]) < 1e-4
            touch = abs((p["position"][0] + p["scale"][0] / 2) - (o["position"][0] - o["scale"][0] / 2)) < 1e-4
            if same and touch:
                left = p["position"][0] - p["scale"][0] / 2
                right = o["position"][0] + o["scale"][0] / 2
                size = (right - left, p["scale"][1], p["scale"][2])
                merged[-1] = box(p["name"], ((left + right) / 2, p["position"][1], p["position"][2]), size,
                                 material, per=per)
                continue
        merged.append(o)
    for i, o in enumerate(merged):
        o["name"] = "%s%d" % (name, i + 1)
    return merged


# ---- furniture ---------------------------------------------------------------------------------------


def table(name, x, z, w, d, h=0.74, material=None, legs=True, rot=0, tag=None):
    material = material or mat("wood", (0.26, 0.18, 0.12), smooth=0.3)
    top = box("Top", (0, h - 0.025, 0), (w, 0.05, d), material)
    ch = [top]
    if legs:
        for i, (lx, lz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
            ch.append(box("Leg%d" % (i + 1), (lx * (w / 2 - 0.05), (h - 0.05) / 2, lz * (d / 2 - 0.05)),
                          (0.05, h - 0.05, 0.05), material, collider=False))
        ch.append({"name": "Body", "position": [0, (h - 0.05) / 2, 0], "scale": r3((w - 0.1, h - 0.05, d - 0.1)),
                   "components": [{"type": "BoxCollider"}]})
    return group(name, (x, 0, z), ch, tag=tag, rot=(0, rot, 0) if rot else None)


def cabinet(name, x, z, w, h, d, material, rot=0, handles=True, tag=None):
    ch = [box("Body", (0, h / 2, 0), (w, h, d), material)]
    if handles:
        ch.append(box("Handle", (w * 0.3, h * 0.6, -d / 2 - 0.015), (0.1, 0.03, 0.03),
                      mat("metal", (0.45, 0.4, 0.32), smooth=0.5), collider=False))
    return group(name, (x, 0, z), ch, rot=(0, rot, 0) if rot else None, tag=tag)


def chair(name, x, z, material, rot=0, tag=None):
    """A plain wooden chair, its back to local +z."""
    ch = [box("Seat", (0, 0.45, 0), (0.44, 0.05, 0.44), material),
          box("Back", (0, 0.75, 0.2), (0.44, 0.55, 0.04), material, collider=False)]
    for i, (lx, lz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        ch.append(box("Leg%d" % (i + 1), (lx * 0.19, 0.21, lz * 0.19), (0.04, 0.42, 0.04), material, collider=False))
    ch.append({"name": "Body", "position": [0, 0.23, 0], "scale": [0.42, 0.46, 0.42],
               "components": [{"type": "BoxCollider"}]})
    return group(name, (x, 0, z), ch, rot=(0, rot, 0) if rot else None, tag=tag)


def wainscot(name, x0, x1, z0, z1, gaps=(), material=None, height=0.95):
    """Dark panelling round the foot of a room's walls (inside [x0, x1] x [z0, z1]) with its rail, broken at
    the doorways: gaps are (side, centre, width) with side "n", "s", "e" or "w"."""
    material = material or mat("wood", (0.2, 0.13, 0.09), smooth=0.35)
    out = []
    t = 0.03
    sides = {"s": (z0 + 0.1 + t / 2, "x"), "n": (z1 - 0.1 - t / 2, "x"), "w": (x0 + 0.1 + t / 2, "z"),
             "e": (x1 - 0.1 - t / 2, "z")}
    for side, (at, axis) in sides.items():
        lo, hi = (x0 + 0.1, x1 - 0.1) if axis == "x" else (z0 + 0.1, z1 - 0.1)
        cuts = sorted((c - w / 2, c + w / 2) for sd, c, w in gaps if sd == side)
        spans, cur = [], lo
        for a, b in cuts:
            if a > cur:
                spans.append((cur, a))
            cur = max(cur, b)
        if cur < hi:
            spans.append((cur, hi))
        for i, (a, b) in enumerate(spans):
            mid, length = (a + b) / 2, b - a
            if axis == "x":
                out.append(box("%s%s%d" % (name, side.upper(), i + 1), (mid, height / 2, at), (length, height, t),
                               material, collider=False, per=1.0))
                out.append(box("%sRail%s%d" % (name, side.upper(), i + 1), (mid, height + 0.02, at),
                               (length, 0.05, t + 0.03), material, collider=False))
            else:
                out.append(box("%s%s%d" % (name, side.upper(), i + 1), (at, height / 2, mid), (t, height, length),
                               material, collider=False, per=1.0))
                out.append(box("%sRail%s%d" % (name, side.upper(), i + 1), (at, height + 0.02, mid),
                               (t + 0.03, 0.05, length), material, collider=False))
    return out


def frame_on_wall(name, pos, size, facing, print_color=(0.3, 0.27, 0.22)):
    """A framed picture hanging on a wall, its face turned along `facing` ("+x", "-x", "+z", "-z")."""
    w, hgt = size
    axis_x = facing in ("+x", "-x")
    s = (0.03, hgt, w) if axis_x else (w, hgt, 0.03)
    inner = (1.2, 0.82, 0.82) if axis_x else (0.82, 0.82, 1.2)
    off = {"+x": (0.6, 0, 0), "-x": (-0.6, 0, 0), "+z": (0, 0, 0.6), "-z": (0, 0, -0.6)}[facing]
    return box(name, pos, s, mat("wood", (0.18, 0.12, 0.08)), collider=False,
               children=[box("Print", off, inner, mat("paper", print_color), collider=False)])


def window(name, pos, size, facing, glow=(0.05, 0.07, 0.12)):
    """A window pane in a wall (the night outside), facing into the room along the axis `facing`."""
    w, h = size
    axis_x = facing in ("+x", "-x")
    sx = 0.04 if axis_x else w
    sz = w if axis_x else 0.04
    frame = mat("wood", (0.2, 0.15, 0.1))
    pane = mat(None, (0.08, 0.1, 0.16), emission=glow, unlit=True)
    ch = [box("Pane", (0, 0, 0), (sx, h, sz), pane, collider=False, shadows=False)]
    bar = (0.06, h + 0.08, 0.06)
    ch.append(box("Mullion", (0, 0, 0), (0.07 if axis_x else 0.06, h, 0.06 if axis_x else 0.07), frame,
                  collider=False))
    ch.append(box("Transom", (0, 0, 0), (0.07 if axis_x else w, 0.06, w if axis_x else 0.07), frame,
                  collider=False))
    for side in (-1, 1):
        off = side * (w / 2)
        ch.append(box("Jamb%d" % (side + 2), (0, 0, off) if axis_x else (off, 0, 0),
                      (0.08, h + 0.1, 0.08) if axis_x else (0.08, h + 0.1, 0.08), frame, collider=False))
        ch.append(box("Sill%d" % (side + 2), (0, side * h / 2, 0),
                      (0.1, 0.08, w + 0.1) if axis_x else (w + 0.1, 0.08, 0.1), frame, collider=False))
    del bar
    return group(name, pos, ch)


def rug(name, x, z, w, d, color, y=0.005, tag=None):
    return box(name, (x, y, z), (w, 0.01, d), mat("dirt", color, smooth=0.05), collider=False, tag=tag)


# ---- the JSON --------------------------------------------------------------------------------------


def dump(value, indent=0):
    pad = "  " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = []
        for k, v in value.items():
            items.append(pad + "  " + json.dumps(k, ensure_ascii=False) + ": " + dump(v, indent + 1))
        flat = "{" + ", ".join(json.dumps(k, ensure_ascii=False) + ": " + dump(v, 0) for k, v in value.items()) + "}"
        if len(flat) + len(pad) <= 110 and "\n" not in flat:
            return flat
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            flat = "[" + ", ".join(dump(v) for v in value) + "]"
            if len(flat) + len(pad) <= 110:
                return flat
        inner = [dump(v, indent + 1) for v in value]
        flat = "[" + ", ".join(inner) + "]"
        if len(flat) + len(pad) <= 110 and "\n" not in flat:
            return flat
        return "[\n" + ",\n".join(pad + "  " + s for s in inner) + "\n" + pad + "]"
    if isinstance(value, float):
        if value == int(value) and abs(value) < 1e9:
            return str(int(value)) if not isinstance(value, bool) else json.dumps(value)
        return repr(round(value, 4))
    return json.dumps(value, ensure_ascii=False)


def write(name, doc):
    path = os.path.join(OUT, name + ".json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(dump(doc) + "\n")


# ---- pieces every level has ---------------------------------------------------------------------------


def level_base(scene_id, env, ambience, footsteps=None, water=None, camera_held=False):
    player = inst("player", "player")
    sets = {}
    if footsteps:
        sets["fps:FirstPersonController.m_FootstepSounds"] = footsteps
    if water:
        sets["swater:PlayerSettings_Water.waterQuality"] = water
    if sets:
        player["set"] = sets
    return [
        {"id": "env", "name": "Environment", "components": [dict({"type": "Environment"}, **env)]},
        {"id": "save", "name": "Save", "components": [{"type": "Save", "sceneID": scene_id}]},
        {"id": "settings", "name": "SettingsSave", "components": [{"type": "Save", "sceneID": 0}]},
        player,
        # the camera is found in the house; the player carries it down into the sewer
        inst("camera_hud", "camhud", objects={"cambutton": {"active": True}} if camera_held else None),
        inst("battery_counter", "batterycounter"),
        inst("opening_vignette", "vignette"),
        # the time played, counted in every level into the shared settings for the ending
        {"id": "playtimecounter", "name": "PlayTimeCounter",
         "components": [{"type": "PlayTimeCounter", "SV": "settings"}]},
        {"id": "ambience", "name": "Ambience",
         "components": [{"type": "AmbienceLayers", "bed": "ambience_loop", "bedVolume": 0.35, "layers": ambience,
                         "duckFor": ["scare_stinger"], "duckVolume": 0.3}]},
    ]


# ---- the sound of a place ---------------------------------------------------------------------------

FOOTSTEPS = {kind: ["footstep_%s_%d" % (kind, i) for i in range(1, 5)] for kind in ("wood", "concrete", "water")}


def layer(clips, every, volume, away, up):
    """An ambience layer: one of `clips` every `every` (min, max) seconds, `away` (min, max) metres from the
    ears and `up` (min, max) metres above them."""
    return {"clips": clips, "minInterval": every[0], "maxInterval": every[1], "volume": volume,
            "minDistance": away[0], "maxDistance": away[1], "minHeight": up[0], "maxHeight": up[1]}


def sound_zones(zones):
    """The level's rooms as its sound hears them: (name, reverb preset, centre, size[, priority]) each. Where
    two overlap, the higher priority wins, then the smaller room."""
    out = []
    for z in zones:
        name, preset, center, size = z[:4]
        c = {"type": "ReverbZone", "preset": preset, "size": r3(size)}
        if len(z) > 4:
            c["priority"] = z[4]
        out.append({"name": name + "Sound", "position": r3(center), "components": [c]})
    return group("SoundZones", children=out)


def with_surfaces(objs, floors):
    """Gives the floors named in `floors` (kind -> names; a name ending in "#" stands for it followed by the
    piece numbers of a slab) the footsteps of their kind. A name that matches nothing stops the script."""
    found = set()

    def matches(pattern, name):
        if pattern.endswith("#"):
            return name.startswith(pattern[:-1]) and name[len(pattern) - 1:].isdigit()
        return name == pattern

    def visit(o):
        for kind, names in floors.items():
            for pattern in names:
                if "name" in o and matches(pattern, o["name"]) and any(
                        c.get("type") == "BoxCollider" and not c.get("isTrigger") for c in o.get("components", [])):
                    o["components"].append({"type": "Surface", "kind": kind, "footsteps": FOOTSTEPS[kind]})
                    found.add(pattern)
        for ch in o.get("children", []):
            visit(ch)

    for o in objs:
        visit(o)
    missing = [p for names in floors.values() for p in names if p not in found]
    if missing:
        raise SystemExit("make_levels.py: no floor named %s" % ", ".join(missing))
    return objs


def _rotation(deg):
    """The matrix of Euler angles in degrees, turned about z, then x, then y."""
    x, y, z = (math.radians(a) for a in deg)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(ry, mul(rx, rz))


LEVEL_MARGIN = 30.0  # room around the walls, and to fall, inside which a stored position still counts


def with_level_box(objs):
    """Gives the level's SavePosition the box of its solid colliders, grown by LEVEL_MARGIN: a stored
    position outside it sends the player to the respawn point."""
    lo, hi = [math.inf] * 3, [-math.inf] * 3

    def visit(o, rot, origin, scale):
        p = o.get("position", [0, 0, 0])
        r = _rotation(o.get("rotation", [0, 0, 0])[:3])
        s = o.get("scale", [1, 1, 1])
        here = [origin[i] + sum(rot[i][k] * scale[k] * p[k] for k in range(3)) for i in range(3)]
        turn = [[sum(rot[i][k] * scale[k] * r[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
        for c in o.get("components", []):
            if c.get("type") != "BoxCollider" or c.get("isTrigger"):
                continue
            size, centre = c.get("size", [1, 1, 1]), c.get("center", [0, 0, 0])
            for corner in range(8):
                q = [(centre[i] + (0.5 if corner >> i & 1 else -0.5) * size[i]) * s[i] for i in range(3)]
                w = [here[i] + sum(turn[i][k] * q[k] for k in range(3)) for i in range(3)]
                for i in range(3):
                    lo[i], hi[i] = min(lo[i], w[i]), max(hi[i], w[i])
        for ch in o.get("children", []):
            # a child's place is scaled by its parent, its own box by its own scale too
            visit(ch, turn, here, s)

    for o in objs:
        if "prefab" not in o:
            visit(o, [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0], [1, 1, 1])
    player = next(o for o in objs if o.get("prefab") == "player")
    sets = player.setdefault("set", {})
    sets["fps:SavePosition.boundsMin"] = [math.floor(v - LEVEL_MARGIN) for v in lo]
    sets["fps:SavePosition.boundsMax"] = [math.ceil(v + LEVEL_MARGIN) for v in hi]
    return objs


def note(oid, pid, pos, key, rot=None):
    n = str(pid)
    return inst("note", oid, pos, rot=rot, name="Note" + n, sets=dict({"Paper.PaperID": pid}, **text_set(key, "writing")),
                objects={"prompt": {"name": "ReadNote" + n}})


def battery(oid, n, pos):
    return inst("battery", oid, pos, name="Battery%d" % n, objects={"prompt": {"name": "TakeBattery%d" % n}})


def key(oid, kid, pos, rot=None):
    return inst("key", oid, pos, rot=rot, name="Key%d" % kid, sets={"Key.KeyID": kid},
                objects={"prompt": {"name": "TakeKey%d" % kid}})


def locked_door(oid, did, key_id, pos, rot=None):
    d = str(did)
    return inst("locked_door", oid, pos, rot=rot, name="LockedDoor" + d,
                sets={"DoorLocked.DoorID": did, "DoorLocked.key": key_id},
                objects={"prompt": {"name": "OpenDoor" + d}, "locked": {"name": "Door%sLocked" % d},
                         "opened": {"name": "Door%sOpened" % d}})


# ---- the house (level 1) ------------------------------------------------------------------------------

H = 2.8      # the house's ceiling
SLAB = 3.0   # top of the ceiling slab: the attic's floor
ROOF = 5.2   # the attic's ceiling
DOOR = 2.36  # top of a doorway's lintel
DOOR_W = 1.36
# The inside height of the house's duct and the sewer's crawl pipe: too low for a standing player, and high
# enough that a crouched player's eyes (1.1 m up) and lamp stay inside.
CRAWL = 1.3

HATCH = (-13.0, 2.9, 5.515)         # centre of the hatch opening over the attic stairs
HATCH_SCALE = (1.6, 1.0, 4.3667)    # the prefab's 0.9 m opening stretched over the stairwell
HATCH_HOLE = (-13.72, -12.28, 3.55, 7.48)
STAIR_X = (-13.7, -12.3)
STAIR_Z0 = 4.0
STAIR_RISE = 0.25


def house():
    wallpaper = mat("plaster", (0.52, 0.47, 0.4), smooth=0.15)
    wallpaper_blue = mat("plaster", (0.3, 0.33, 0.36), smooth=0.15)
    wallpaper_rose = mat("plaster", (0.42, 0.32, 0.31), smooth=0.15)
    kitchen_wall = mat("tiles", (0.46, 0.46, 0.42), smooth=0.45)
    cellar_wall = mat("concrete", (0.3, 0.29, 0.27), smooth=0.25)
    attic_wall = mat("wood", (0.24, 0.18, 0.13), smooth=0.15)
    ext = mat("plaster", (0.38, 0.35, 0.3), smooth=0.15)
    floor_wood = mat("wood", (0.36, 0.26, 0.18), smooth=0.35)
    floor_tiles = mat("tiles", (0.36, 0.35, 0.32), smooth=0.5)
    floor_concrete = mat("concrete", (0.26, 0.25, 0.23), smooth=0.3)
    ceiling = mat("plaster", (0.27, 0.26, 0.24), smooth=0.1)
    dark_wood = mat("wood", (0.2, 0.13, 0.09), smooth=0.3)
    pale_wood = mat("wood", (0.36, 0.27, 0.19), smooth=0.25)
    metal = mat("metal", (0.34, 0.3, 0.26), smooth=0.45)
    rust = mat("metal", (0.36, 0.22, 0.14), smooth=0.35)
    fabric = mat("dirt", (0.3, 0.17, 0.14), smooth=0.05)
    fabric_blue = mat("dirt", (0.14, 0.16, 0.2), smooth=0.05)
    linen = mat("paper", (0.56, 0.54, 0.5), smooth=0.05)
    enamel = mat("metal", (0.62, 0.6, 0.55), smooth=0.6)
    paper = mat("paper", (0.75, 0.7, 0.6), smooth=0.05)

    # the house settling round the player, the wind at the windows, and now and then a knock somewhere else
    ambience = [layer(["creak_1", "creak_2", "creak_3"], (9, 25), 0.35, (3, 9), (0, 3)),
                layer(["wind_gust_1", "wind_gust_2"], (14, 35), 0.25, (6, 12), (1, 3)),
                layer(["knock_distant_1", "knock_distant_2"], (30, 75), 0.3, (10, 16), (-3, 4))]
    objs = level_base(1, {"ambient": [0.03, 0.028, 0.034], "fogColor": [0.006, 0.006, 0.009], "fogDensity": 0.07},
                      ambience, footsteps=["footstep_wood_1", "footstep_wood_2", "footstep_wood_3", "footstep_wood_4"])
    objs[0]["comment"] = ("The house at night, level 1. Spawn (-32.822, 1, -12.02) in the entrance hall; respawn "
                          "(-20, 1, 0) in the corridor. Written by make_levels.py.")

    # floors, ceiling slab (with the hatch's opening) and the attic's roof
    shell = []
    shell.append(box("FloorLiving", (-40, -0.1, -9), (8, 0.2, 14), floor_wood))
    shell.append(box("FloorHall", (-32, -0.1, -9), (8, 0.2, 14), floor_wood))
    shell.append(box("FloorKitchen", (-23, -0.1, -9), (10, 0.2, 14), floor_tiles, per=1.0))
    shell.append(box("FloorCellar", (-14, -0.1, -9), (8, 0.2, 14), floor_concrete))
    shell.append(box("FloorCorridor", (-27, -0.1, 0), (34, 0.2, 4), floor_wood))
    shell.append(box("FloorNorth", (-27, -0.1, 7), (34, 0.2, 10), floor_wood))
    shell += slab("Ceiling", -44.1, -9.9, -16.1, 12.1, H, SLAB, ceiling, holes=[HATCH_HOLE])
    shell.append(box("AtticRoof", (-17, ROOF + 0.1, 7), (14.2, 0.2, 10.2), attic_wall))

    # walls: the outside, the rooms to the south, the corridor, the rooms to the north, the attic
    d = (DOOR_W, DOOR)
    walls = []
    walls += wall_x("WallSouth", -16, -44.1, -9.9, 0, H, ext)
    walls += wall_x("WallNorth", 12, -44.1, -9.9, 0, H, ext)
    walls += wall_z("WallWest", -44, -16, 12, 0, H, ext, holes=[(0, DOOR_W, DOOR)])
    walls += wall_z("WallEast", -10, -16, 12, 0, H, ext)
    walls += wall_z("WallLivingHall", -36, -16, -2, 0, H, wallpaper, holes=[(-10, 1.6, DOOR)])
    walls += wall_z("WallHallKitchen", -28, -16, -2, 0, H, wallpaper, holes=[(-12, 1.6, DOOR)])
    walls += wall_z("WallKitchenCellar", -18, -16, -2, 0, H, cellar_wall)
    walls += wall_x("WallCorridorSouth", -2, -44, -10, 0, H, wallpaper, holes=[(-32,) + d, (-14,) + d])
    walls += wall_x("WallCorridorNorth", 2, -44, -10, 0, H, wallpaper,
                    holes=[(-39,) + d, (-29,) + d, (-20,) + d, (-13,) + d])
    walls += wall_z("WallStudyBedroom", -34, 2, 12, 0, H, wallpaper_blue)
    walls += wall_z("WallBedroomLaundry", -24, 2, 12, 0, H, wallpaper_rose, holes=[(9, 1.0, CRAWL)])
    walls += wall_z("WallLaundryStairs", -16, 2, 12, 0, H, wallpaper)
    walls += wall_x("AtticWallSouth", 2, -24.1, -9.9, SLAB, ROOF, attic_wall)
    walls += wall_x("AtticWallNorth", 12, -24.1, -9.9, SLAB, ROOF, attic_wall)
    walls += wall_z("AtticWallWest", -24, 2, 12, SLAB, ROOF, attic_wall)
    walls += wall_z("AtticWallEast", -10, 2, 12, SLAB, ROOF, attic_wall)
    # skirting along the corridor, a darker band at the foot of the wallpaper
    skirt = mat("wood", (0.16, 0.1, 0.07), smooth=0.3)
    walls.append(box("SkirtingSouth", (-27, 0.06, -1.88), (34, 0.12, 0.04), skirt, collider=False))
    walls.append(box("SkirtingNorth", (-27, 0.06, 1.88), (34, 0.12, 0.04), skirt, collider=False))
    objs.append(group("Shell", children=shell + walls))

    # ---- the entrance hall: the spawn point, the mother's letter, the front door --------------------
    hall = []
    hall.append(table("ConsoleTable", -35.45, -13, 0.5, 1.2, h=0.8, material=dark_wood))
    hall.append(box("Mirror", (-35.86, 1.6, -13), (0.04, 0.8, 0.6), mat("metal", (0.3, 0.32, 0.34), smooth=0.9),
                    collider=False))
    hall.append(box("CoatRack", (-29, 0.9, -15.4), (0.08, 1.8, 0.08), dark_wood))
    hall.append(box("CoatRackHooks", (-29, 1.75, -15.4), (0.5, 0.04, 0.04), metal, collider=False))
    hall.append(box("Coat", (-28.85, 1.3, -15.4), (0.06, 0.8, 0.4), fabric, collider=False))
    hall.append(rug("HallRunner", -32, -9, 1.6, 9, (0.22, 0.08, 0.07)))
    hall.append(box("UmbrellaStand", (-29.6, 0.3, -15.5), (0.3, 0.6, 0.3), metal))
    hall += wainscot("HallPanel", -36, -28, -16, -2, gaps=[("w", -10, 1.6), ("e", -12, 1.6), ("n", -32, 1.4),
                                                           ("s", -32, 1.4)])
    hall.append(box("Bench", (-28.45, 0.22, -6.5), (0.45, 0.44, 1.4), dark_wood))
    hall.append(box("Radiator", (-35.85, 0.5, -6.0), (0.12, 0.6, 1.0), mat("metal", (0.5, 0.48, 0.44), smooth=0.5)))
    for i, (z, c) in enumerate([(-8.5, (0.32, 0.28, 0.2)), (-4.5, (0.25, 0.22, 0.2))]):
        hall.append(frame_on_wall("HallPicture%d" % (i + 1), (-28.13, 1.65, z), (0.5, 0.65), "-x", c))
    hall.append(frame_on_wall("HallPictureWest", (-35.87, 1.7, -8.0), (0.7, 0.5), "+x", (0.22, 0.24, 0.2)))
    objs.append(group("HallFurniture", (-32, 0, -9), local(hall, (-32, 0, -9)), tag="Cullable"))
    objs.append(note("note1", 1, (-35.45, 0.82, -13.1), "house.note_mum", rot=(0, 80, 0)))
    front = interactable(
        "frontdoor", "FrontDoor", (-32, 1.05, -15.95), "TryFrontDoor", "prompt.try_front_door", "house.front_door",
        reach=1.6,
        meshes=[box("Leaf", (0, 0, 0.06), (1.12, 2.1, 0.07), dark_wood, collider=False),
                box("Handle", (0.42, -0.05, 0.12), (0.12, 0.04, 0.04), metal, collider=False),
                box("PostLeft", (-0.62, 0.05, 0.06), (0.1, 2.3, 0.12), dark_wood, collider=False),
                box("PostRight", (0.62, 0.05, 0.06), (0.1, 2.3, 0.12), dark_wood, collider=False),
                box("Lintel", (0, 1.25, 0.06), (1.34, 0.12, 0.12), dark_wood, collider=False)])
    objs.append(front)
    objs.append(flicker("hallflicker", "HallFlickerLight", (-32, H - 0.05, -11.5), 0.8, 0.05, 1.1, 0.03, 0.6, 7))
    objs.append(light("HallBulb", (-32, 2.45, -5), 0.45, 6))

    # ---- the living room: the camera, the picture, a battery, knocks --------------------------------
    liv = []
    liv.append(box("SofaSeat", (-43.4, 0.22, -9), (0.9, 0.44, 2.2), fabric))
    liv.append(box("SofaBack", (-43.8, 0.65, -9), (0.2, 0.5, 2.2), fabric, collider=False))
    liv.append(box("SofaArmS", (-43.4, 0.35, -10.2), (0.9, 0.3, 0.2), fabric, collider=False))
    liv.append(box("SofaArmN", (-43.4, 0.35, -7.8), (0.9, 0.3, 0.2), fabric, collider=False))
    liv.append(table("CoffeeTable", -41.8, -9, 0.6, 1.1, h=0.42, material=dark_wood))
    liv.append(box("Armchair", (-40.5, 0.3, -12.4), (0.8, 0.6, 0.8), fabric_blue))
    liv.append(box("ArmchairBack", (-40.5, 0.75, -12.75), (0.8, 0.5, 0.12), fabric_blue, collider=False))
    liv.append(cabinet("TVCabinet", -36.35, -7, 1.4, 0.6, 0.5, dark_wood, rot=90))
    liv.append(box("TV", (-36.5, 0.85, -7), (0.4, 0.5, 0.6), mat(None, (0.05, 0.05, 0.05), smooth=0.8),
                   collider=False))
    liv.append(box("TVScreen", (-36.71, 0.86, -7), (0.02, 0.38, 0.48), mat(None, (0.02, 0.03, 0.03),
                   emission=(0.01, 0.015, 0.02), smooth=0.9), collider=False))
    liv.append(cabinet("Sideboard", -37.5, -15.7, 1.6, 0.9, 0.4, dark_wood, rot=180))
    for i, (bx, col) in enumerate([(-38.1, (0.3, 0.1, 0.08)), (-37.9, (0.12, 0.16, 0.1)), (-36.95, (0.25, 0.2, 0.1))]):
        liv.append(box("Books%d" % (i + 1), (bx, 1.03, -15.75), (0.18, 0.26, 0.22), mat("paper", col),
                       collider=False))
    liv.append(rug("LivingRug", -41.5, -9, 3, 4, (0.2, 0.1, 0.08)))
    liv += wainscot("LivingPanel", -44, -36, -16, -2, gaps=[("e", -10, 1.6)])
    liv.append(frame_on_wall("LivingPicture", (-43.87, 1.7, -6.5), (0.8, 0.6), "+x", (0.28, 0.25, 0.3)))
    liv.append(window("LivingWindow", (-43.88, 1.5, -12.8), (1.2, 1.3), "+x"))
    liv.append(box("Curtain", (-43.8, 1.55, -13.65), (0.05, 1.7, 0.4), fabric, collider=False))
    objs.append(group("LivingFurniture", (-40, 0, -9), local(liv, (-40, 0, -9)), tag="Cullable"))
    objs.append(light("LivingMoonlight", (-42.6, 2.1, -12.8), 0.9, 6.5, color=MOON, bulb=False))
    objs.append(light("LivingLamp", (-43.3, 1.45, -15.3), 0.35, 4.5, cord=0.05))
    objs.append(box("LampStand", (-43.3, 0.7, -15.3), (0.05, 1.4, 0.05), metal))
    objs.append(table("CameraTable", -42.6, -4.2, 0.7, 0.5, h=0.72, material=dark_wood))
    objs.append(light("CameraTableLamp", (-42.85, 1.05, -4.05), 0.6, 4.5, cord=0.05))
    objs.append(box("TableLampStand", (-42.85, 0.88, -4.05), (0.04, 0.3, 0.04), metal, collider=False))
    objs.append(inst("camera_pickup", "campickup", (-42.6, 0.75, -4.2),
                     sets=text_set("house.camera_paper", "writing"),
                     objects={"doorpair": {"position": [10.6, 0.3, 2.2], "rotation": [0, 0, 0]},
                              "doorclosed": {"name": "StoreDoorClosed"},
                              "dooropened": {"name": "StoreDoorOpened"}}))
    objs.append(inst("picture", "picture", (-40, 1.6, -15.87)))
    objs.append(battery("battery1", 1, (-37.5, 0.92, -15.7)))
    objs.append(inst("sound_trigger", "knocks", (-37.3, 1.5, -10), name="KnockTrigger",
                     sets={"BoxCollider.size": [1.6, 3, 2.4]}))

    # ---- the kitchen: the study's key by the sink, the radio, a flickering bulb -----------------------
    kit = []
    kit.append(box("Counter", (-18.4, 0.44, -10), (0.6, 0.88, 9.6), pale_wood))
    kit.append(box("CounterTop", (-18.4, 0.9, -10), (0.64, 0.04, 9.6), mat("metal", (0.4, 0.38, 0.35), smooth=0.6)))
    kit.append(box("Sink", (-18.4, 0.9, -8.1), (0.46, 0.05, 0.6), enamel, collider=False))
    kit.append(box("Tap", (-18.15, 1.05, -8.1), (0.04, 0.25, 0.04), metal, collider=False))
    kit.append(box("Fridge", (-18.45, 0.9, -3.0), (0.7, 1.8, 0.7), enamel))
    kit.append(box("Stove", (-18.45, 0.45, -14.9), (0.7, 0.9, 0.7), mat("metal", (0.2, 0.2, 0.2), smooth=0.5)))
    kit.append(box("WallCupboard", (-18.3, 1.9, -11.5), (0.4, 0.7, 3), pale_wood))
    kit.append(table("KitchenTable", -23, -10, 1.4, 0.9, h=0.76, material=pale_wood))
    kit.append(chair("Chair1", -23.5, -10.8, pale_wood))
    kit.append(chair("Chair2", -22.4, -9.2, pale_wood, rot=180))
    fallen = chair("ChairFallen", -24.3, -8.5, pale_wood)
    fallen["rotation"] = [80, 20, 0]
    fallen["position"] = [-24.3, 0.22, -8.5]
    kit.append(fallen)
    kit.append(box("Bin", (-27.6, 0.3, -15.5), (0.35, 0.6, 0.35), metal))
    kit.append(window("KitchenWindow", (-23, 1.55, -15.88), (1.3, 1.1), "+z"))
    objs.append(group("KitchenFurniture", (-23, 0, -9), local(kit, (-23, 0, -9)), tag="Cullable"))
    objs.append(light("KitchenMoonlight", (-23, 2.1, -14.8), 0.7, 6, color=MOON, bulb=False))
    objs.append(flicker("kitchenflicker", "KitchenFlickerLight", (-23, H - 0.05, -10), 0.7, 0.1, 1.2, 0.02, 0.25, 6.5))
    objs.append(key("key1", 1, (-18.55, 0.93, -7.4), rot=(0, 30, 0)))
    objs.append(interactable(
        "radio", "Radio", (-22.6, 0.78, -10.2), "TurnOnRadio", "prompt.turn_on_radio", "house.radio",
        calls=[{"target": "radio", "call": "Desactive.Unable"}],
        comps=[{"type": "Desactive", "unabled": "radioknocks"}],
        meshes=[box("Cabinet", (0, 0.13, 0), (0.4, 0.26, 0.18), mat("wood", (0.3, 0.18, 0.1)), collider=False),
                box("Dial", (0.1, 0.15, -0.095), (0.12, 0.06, 0.01), mat(None, (0.7, 0.6, 0.3),
                    emission=(0.2, 0.15, 0.05)), collider=False),
                hud_text("radioknocks", "RadioKnocksCaption", "house.knocks", row=2,
                         comps=[{"type": "AudioSource", "clip": "knocks", "playOnAwake": True,
                                 "spatialBlend": 0}])]))

    # ---- the corridor: the chained back door, the hat man, a lamp that swings ----------------------------
    cor = []
    cor.append(rug("CorridorRunner", -27, 0, 30, 1.4, (0.17, 0.07, 0.06)))
    cor += wainscot("CorridorPanel", -44, -10, -2, 2,
                    gaps=[("s", -32, 1.4), ("s", -14, 1.4), ("n", -39, 1.4), ("n", -29, 1.4), ("n", -20, 1.4),
                          ("n", -13, 1.4), ("w", 0, 1.4)])
    cor.append(table("SideTable", -35.5, -1.6, 0.9, 0.4, h=0.78, material=dark_wood))
    cor.append(box("Clock", (-35.5, 1.05, -1.7), (0.3, 0.5, 0.15), dark_wood, collider=False,
                   children=[box("Face", (0, 0.1, -0.55), (0.8, 0.5, 0.1), mat(None, (0.7, 0.66, 0.55)),
                                 collider=False)]))
    for i, x in enumerate([-41, -34, -25, -17]):
        cor.append(box("Frame%d" % (i + 1), (x, 1.6, 1.88), (0.5, 0.6, 0.03), dark_wood, collider=False,
                       children=[box("Print", (0, 0, -0.6), (0.8, 0.8, 0.5),
                                     mat("paper", (0.3, 0.27, 0.22)), collider=False)]))
    objs.append(group("CorridorFurniture", (-27, 0, 0), local(cor, (-27, 0, 0)), tag="Cullable"))
    objs.append(light("CorridorBulbWest", (-40, 2.45, 0), 0.5, 6.5))
    objs.append(light("CorridorBulbMiddle", (-29.5, 2.45, 0), 0.35, 5.5))
    objs.append(inst("chained_door", "backdoor", (-44, 1.05, 0), rot=(0, 90, 0), name="BackDoor"))
    objs.append(inst("hatman", "hatman", (-11.2, 0, 0), rot=(0, -90, 0)))
    objs.append(hatman_light("hatmanlight", "CorridorLampEast", (-11.2, H - 0.05, 0), 0.8, 7))
    objs.append(trigger("HatManVanish", (-20, 1.2, 0), (8, 2.4, 3.9), [
        {"type": "TriggerEvent", "onPlayerEnter": [
            {"target": "hatman", "call": "GameObject.SetActive", "arg": "false"},
            {"target": "hatmancaption", "call": "Desactive.Unable"},
            {"target": "player/fps", "call": "UnableAll.UnableAllButtons"}]},
        ], oid="hatmanvanish"))
    objs.append({"id": "hatmancaption", "name": "HatManCaptionTimer",
                 "components": [{"type": "Desactive", "unabled": "hatmancaptiontext"}],
                 "children": [hud_text("hatmancaptiontext", "HatManCaption", "house.hat_man",
                                       comps=[{"type": "AudioSource", "clip": "scare_stinger", "playOnAwake": True,
                                               "spatialBlend": 0, "volume": 0.9}])]})

    # ---- the study (door 1, the kitchen's key): the father's note, a battery, the album -------------------
    objs.append(locked_door("door1", 1, "key1", (-39, 1.05, 2)))
    st = []
    st.append(table("Desk", -39, 11.2, 1.5, 0.7, h=0.76, material=dark_wood))
    st.append(chair("DeskChair", -39.3, 10.25, dark_wood, rot=180))
    st.append(cabinet("BookcaseWest", -43.75, 8.5, 3.0, 2.2, 0.4, dark_wood, rot=-90, handles=False))
    for i, z in enumerate([7.4, 8.1, 8.9, 9.6]):
        st.append(box("Books%d" % (i + 1), (-43.55, 1.45 - 0.5 * (i % 2), z), (0.05, 0.3, 0.6),
                      mat("paper", (0.25 + 0.05 * i, 0.14, 0.1)), collider=False))
    st.append(box("Armchair", (-36, 0.3, 5), (0.8, 0.6, 0.8), fabric))
    st.append(box("Filing", (-34.5, 0.6, 11.4), (0.6, 1.2, 0.5), metal))
    st.append(box("Papers", (-38.6, 0.775, 11.1), (0.4, 0.01, 0.3), paper, collider=False, rot=(0, 12, 0)))
    st.append(rug("StudyRug", -39, 7, 3, 3.4, (0.14, 0.1, 0.08)))
    st.append(window("StudyWindow", (-36.5, 1.6, 11.88), (1.2, 1.2), "-z"))
    objs.append(group("StudyFurniture", (-39, 0, 7), local(st, (-39, 0, 7)), tag="Cullable"))
    objs.append(light("StudyDeskLamp", (-39.6, 1.05, 11.3), 0.55, 4, cord=0.05))
    objs.append(light("StudyMoonlight", (-36.5, 2.0, 10.9), 0.6, 5.5, color=MOON, bulb=False))
    objs.append(note("note3", 3, (-38.5, 0.78, 11.0), "house.note_dad", rot=(0, 10, 0)))
    objs.append(table("AlbumTable", -42.9, 4.0, 0.6, 0.6, h=0.7, material=dark_wood))
    objs.append(interactable(
        "album", "Album", (-42.9, 0.74, 4.0), "LookAlbum", "prompt.look_at_album", "house.album",
        meshes=[box("Cover", (0, 0.02, 0), (0.34, 0.04, 0.26), mat("dirt", (0.3, 0.08, 0.06)), collider=False,
                    rot=(0, 15, 0))]))

    # ---- Lia's room (the door that slams behind the player): the crowbar, her diary, the music box, the duct
    objs.append(inst("self_closing_door", "bedroomdoor", (-29, 1.05, 2), rot=(0, 180, 0), name="BedroomDoor",
                     objects={"closed": {"name": "BedroomDoorClosed"}, "open": {"name": "BedroomDoorOpen"}}))
    bed = []
    bed.append(box("BedFrame", (-33, 0.2, 9), (1.9, 0.4, 0.95), pale_wood))
    bed.append(box("Mattress", (-33, 0.47, 9), (1.8, 0.14, 0.9), linen, collider=False))
    bed.append(box("Pillow", (-33.7, 0.58, 9), (0.35, 0.1, 0.6), linen, collider=False))
    bed.append(box("Blanket", (-32.7, 0.55, 9.05), (1.1, 0.04, 0.95), mat("dirt", (0.35, 0.2, 0.24)),
                   collider=False))
    bed.append(box("Teddy", (-33.5, 0.68, 8.75), (0.18, 0.22, 0.14), mat("dirt", (0.34, 0.24, 0.16)),
                   collider=False))
    bed.append(table("LiaDesk", -26.5, 11.4, 1.2, 0.6, h=0.66, material=pale_wood))
    bed.append(cabinet("Wardrobe", -25.0, 11.5, 1.2, 2.0, 0.6, pale_wood))
    bed.append(cabinet("Dresser", -33.6, 4.0, 0.8, 0.9, 0.5, pale_wood, rot=-90))
    bed.append(rug("BedroomRug", -30, 7.5, 2.4, 2.4, (0.3, 0.2, 0.26)))
    for i, (x, y, c) in enumerate([(-31.5, 1.5, (0.7, 0.6, 0.3)), (-30.2, 1.7, (0.45, 0.55, 0.7)),
                                   (-28.9, 1.4, (0.6, 0.35, 0.35)), (-27.6, 1.65, (0.5, 0.62, 0.4))]):
        bed.append(box("Drawing%d" % (i + 1), (x, y, 11.88), (0.42, 0.32, 0.01), mat("paper", c), collider=False))
    bed.append(window("BedroomWindow", (-29.6, 1.6, 11.88), (0.9, 1.0), "-z"))
    objs.append(group("BedroomFurniture", (-29, 0, 7), local(bed, (-29, 0, 7)), tag="Cullable"))
    objs.append(light("BedroomMoonlight", (-29.6, 2.0, 10.8), 0.75, 6, color=MOON, bulb=False))
    objs.append(light("BedroomNightLight", (-33.6, 1.05, 4.0), 0.25, 3, color=(1.0, 0.6, 0.5), cord=0.02))
    objs.append(inst("hatch_tool", "crowbar", (-31.55, 0.04, 8.2), rot=(0, 75, 0)))
    objs.append(note("note2", 2, (-26.6, 0.68, 11.3), "house.note_lia", rot=(0, -8, 0)))
    objs.append(interactable(
        "musicbox", "MusicBox", (-33.6, 0.98, 4.0), "WindMusicBox", "prompt.wind_music_box", "house.music_box",
        calls=[{"target": "musicbox", "call": "Desactive.Unable"}],
        comps=[{"type": "Desactive", "unabled": "lullaby"}],
        meshes=[box("Box", (0, 0.06, 0), (0.22, 0.12, 0.16), mat("wood", (0.4, 0.18, 0.2)), collider=False),
                box("Dancer", (0, 0.17, 0), (0.03, 0.1, 0.03), mat(None, (0.8, 0.75, 0.7)), collider=False),
                hud_text("lullaby", "LullabyCaption", "house.lullaby", row=2)]))
    # the child's drawings under the night light: the tall man, over and over
    shadows = []
    for i, (x, hgt) in enumerate([(-33.2, 1.9), (-32.2, 2.1), (-31.0, 1.8), (-27.8, 2.2), (-26.4, 2.0)]):
        shadows.append(box("HatManDrawing%d" % (i + 1), (x, 0.25 + hgt / 2, 2.13), (0.28, hgt, 0.01),
                           mat(None, (0.02, 0.02, 0.02)), collider=False,
                           children=[box("Brim", (0, 0.5 - 0.03, 0), (2.4, 0.04, 1), mat(None, (0.02, 0.02, 0.02)),
                                         collider=False)]))
    objs.append(group("BedroomHiddenDrawings", (-29, 0, 2.13), local(shadows, (-29, 0, 2.13)), oid="hiddendrawings",
                      active=False))
    objs.append({"id": "drawingswatch", "name": "HiddenDrawingsWatch",
                 "components": [{"type": "CamHideObject", "cam": "camhud", "c1": "hiddendrawings"}]})
    # the duct from Lia's room into the laundry, only a crouched player gets through
    duct = mat("metal", (0.5, 0.49, 0.46), smooth=0.35)
    dt = []
    dt.append(box("DuctFloor", (-24, 0.006, 9), (2.4, 0.012, 1.0), duct, collider=False))
    dt.append(box("DuctRoof", (-24, CRAWL + 0.1, 9), (2.4, 0.2, 1.2), duct))
    dt.append(box("DuctSideSouth", (-24, CRAWL / 2, 8.45), (2.4, CRAWL, 0.1), duct))
    dt.append(box("DuctSideNorth", (-24, CRAWL / 2, 9.55), (2.4, CRAWL, 0.1), duct))
    dt.append(box("VentGrilleWest", (-25.22, CRAWL + 0.03, 9), (0.03, 0.06, 1.2), rust, collider=False))
    dt.append(box("VentGrilleEast", (-22.78, CRAWL + 0.03, 9), (0.03, 0.06, 1.2), rust, collider=False))
    objs.append(group("Duct", (-24, 0, 9), local(dt, (-24, 0, 9))))
    # what the rooms' light lets in through the grilles: enough to see the metal round the player, whose
    # own lamp only reaches ahead
    objs.append(light("DuctGlow", (-24, CRAWL - 0.15, 9), 0.8, 1.8, color=(0.8, 0.78, 0.74), bulb=False))
    objs.append(trigger("DuctVolume", (-24, CRAWL / 2, 9), (2.4, CRAWL, 1.0), [
        {"type": "Duto", "CrouchButton": "player/crouch"}], oid="duct"))

    # ---- the laundry: the stairwell's key, a jump scare ---------------------------------------------------
    lau = []
    lau.append(box("Washer", (-23.4, 0.45, 4.2), (0.65, 0.9, 0.65), enamel))
    lau.append(box("Dryer", (-23.4, 0.45, 5.0), (0.65, 0.9, 0.65), enamel))
    lau.append(box("Tub", (-16.5, 0.45, 4.0), (0.8, 0.9, 1.2), mat("concrete", (0.4, 0.4, 0.38))))
    lau.append(cabinet("Shelves", -16.3, 8.0, 1.6, 1.9, 0.5, pale_wood, rot=90, handles=False))
    lau.append(box("Line", (-20, 2.1, 10), (6, 0.01, 0.01), mat(None, (0.5, 0.5, 0.5)), collider=False))
    for i, x in enumerate([-22, -20.6, -19.2, -18]):
        lau.append(box("Sheet%d" % (i + 1), (x, 1.55, 10), (0.9, 1.1, 0.02), linen, collider=False))
    lau.append(box("Basket", (-21.5, 0.2, 5.0), (0.5, 0.4, 0.4), mat("wood", (0.4, 0.32, 0.2))))
    objs.append(group("LaundryFurniture", (-20, 0, 7), local(lau, (-20, 0, 7)), tag="Cullable"))
    objs.append(flicker("laundryflicker", "LaundryFlickerLight", (-20, H - 0.05, 6.5), 0.5, 0.0, 0.9, 0.05, 1.2, 6))
    objs.append(key("key2", 2, (-23.4, 0.92, 4.2), rot=(0, 90, 0)))
    objs.append(inst("jump_scare", "laundryscare", (-20, 1.5, 7.5), name="LaundryScare",
                     sets={"BoxCollider.size": [6.5, 3, 8.5]}))

    # ---- the stairwell (door 2, the laundry's key): the stairs up to the hatch ----------------------------
    objs.append(locked_door("door2", 2, "key2", (-13, 1.05, 2)))
    stairs = []
    steps = int(round(SLAB / STAIR_RISE))
    sx = (STAIR_X[0] + STAIR_X[1]) / 2
    sw = STAIR_X[1] - STAIR_X[0]
    for i in range(1, steps + 1):
        z0 = STAIR_Z0 + STAIR_RISE * (i - 1)
        stairs.append(box("Step%d" % i, (sx, STAIR_RISE * i / 2, z0 + STAIR_RISE / 2), (sw, STAIR_RISE * i, STAIR_RISE),
                          pale_wood, per=1.0))
    stairs.append(box("Landing", (sx, SLAB / 2, 7.5), (sw, SLAB, 1.0), pale_wood, per=1.0))
    stairs.append(box("RailWest", (STAIR_X[0] - 0.04, 1.9, 5.5), (0.06, 0.06, 3.6), dark_wood, collider=False,
                      rot=(-40, 0, 0)))
    stairs.append(box("StairWallWest", (STAIR_X[0] - 0.1, H / 2, 5.9), (0.2, H, 3.8), wallpaper))
    stairs.append(box("StairWallEast", (STAIR_X[1] + 0.1, H / 2, 5.9), (0.2, H, 3.8), wallpaper))
    objs.append(group("AtticStairs", (sx, 0, 6), local(stairs, (sx, 0, 6))))
    objs.append(light("StairwellBulb", (-11.2, 2.45, 3.2), 0.45, 5))
    objs.append(inst("sound_trigger", "atticknocks", (-13, 1.5, 3.3), name="AtticKnockTrigger",
                     sets={"BoxCollider.size": [2.4, 3, 1.2]}))
    objs.append(inst("ceiling_hatch", "hatch", HATCH, scale=HATCH_SCALE, sets={"lock:TetoCanRemove.item": "crowbar"}))

    # ---- the attic: the flashback, the drawing with the code, the apparition, a jump scare ------------------
    att = []
    for i, z in enumerate([3.5, 6.5, 9.5]):
        att.append(box("Beam%d" % (i + 1), (-17, ROOF - 0.15, z), (14, 0.2, 0.2), dark_wood, collider=False))
    att.append(box("Trunk", (-22.8, SLAB + 0.3, 10.8), (1.0, 0.6, 0.6), dark_wood))
    att.append(box("CrateA", (-11, SLAB + 0.3, 10.9), (0.8, 0.6, 0.8), pale_wood))
    att.append(box("CrateB", (-11.1, SLAB + 0.8, 11.05), (0.6, 0.4, 0.5), pale_wood))
    att.append(box("DustSheet", (-16, SLAB + 0.5, 3.2), (1.6, 1.0, 0.9), linen))
    att.append(box("Rocker", (-18.5, SLAB + 0.35, 4.3), (0.6, 0.7, 0.7), dark_wood))
    att.append(table("OldDesk", -21, 9.5, 1.0, 0.6, h=0.72, material=dark_wood))
    att[-1]["position"][1] = SLAB
    att.append(window("AtticWindow", (-10.12, SLAB + 1.3, 7), (0.8, 0.8), "-x"))
    objs.append(group("AtticFurniture", (-17, 0, 7), local(att, (-17, 0, 7)), tag="Cullable"))
    objs.append(light("AtticMoonlight", (-11.2, SLAB + 1.6, 7), 1.0, 8, color=MOON, bulb=False))
    objs.append(light("AtticBulb", (-19, ROOF - 0.3, 8), 0.3, 5.5))
    objs.append(inst("flashback", "flashback", (-13, SLAB + 1.5, 9.5), name="AtticFlashback",
                     sets={"Flashback.FlashbackID": 0, "BoxCollider.size": [3, 3, 2]}))
    objs.append(note("note4", 4, (-21.1, SLAB + 0.73, 9.4), "house.note_drawing", rot=(0, -20, 0)))
    objs.append(inst("apparition", "samara", (-22.6, SLAB + 0.92, 3.4), name="Samara"))
    objs.append(inst("jump_scare", "atticscare", (-18.5, SLAB + 1.5, 6.5), name="AtticScare",
                     sets={"BoxCollider.size": [7, 3, 7]}))
    prints = []
    for i, (x, y, rz) in enumerate([(-18, 4.1, 10), (-17.4, 4.5, -15), (-16.7, 4.0, 25), (-16.1, 4.4, -5),
                                    (-15.4, 3.9, 40), (-14.8, 4.6, 0)]):
        prints.append(box("Handprint%d" % (i + 1), (x, y, 11.88), (0.14, 0.18, 0.01),
                          mat(None, (0.25, 0.02, 0.02), emission=(0.06, 0, 0)), collider=False, rot=(0, 0, rz)))
    objs.append(group("AtticHandprints", (-16.5, 4.2, 11.88), local(prints, (-16.5, 4.2, 11.88)), oid="atticprints",
                      active=False))
    objs.append({"id": "atticprintswatch", "name": "AtticHandprintsWatch",
                 "components": [{"type": "CamHideObject", "cam": "camhud", "c1": "atticprints"}]})

    # ---- the cellar (the code door): the manhole down into the sewer ------------------------------------
    objs.append(inst("code_door", "cellardoor", (-14, 1.05, -2), rot=(0, 180, 0), name="CellarDoor",
                     sets={"Dev_Room.CodeToAcess": "0412"},
                     objects={"closed": {"name": "CellarDoorClosed"}, "open": {"name": "CellarDoorOpen"}}))
    cel = []
    cel.append(box("Boiler", (-10.8, 1.0, -12), (1.0, 2.0, 1.2), rust))
    cel.append(box("Flue", (-10.8, 2.4, -12), (0.25, 0.8, 0.25), rust, collider=False))
    for i, y in enumerate([0.6, 1.2, 2.5]):
        cel.append(box("Pipe%d" % (i + 1), (-14, y, -15.8), (8, 0.1, 0.1), rust, collider=False))
    cel.append(cabinet("CellarShelves", -17.65, -8, 2.4, 1.8, 0.5, pale_wood, rot=-90, handles=False))
    for i, z in enumerate([-8.8, -8.1, -7.3]):
        cel.append(box("Jar%d" % (i + 1), (-17.6, 1.0, z), (0.14, 0.2, 0.14),
                       mat(None, (0.3, 0.35, 0.2), smooth=0.8, transparent=True), collider=False))
    cel.append(box("OldMattress", (-11.0, 0.1, -5), (0.9, 0.2, 1.9), mat("dirt", (0.3, 0.26, 0.2))))
    objs.append(group("CellarFurniture", (-14, 0, -9), local(cel, (-14, 0, -9)), tag="Cullable"))
    objs.append(light("CellarBulb", (-12, 2.45, -9), 0.4, 6))
    objs.append(inst("anim_sound_trigger", "swinglamp", (-14, -0.1, -4.2), name="SwingLampTrigger",
                     sets={"BoxCollider.size": [3, 3, 1.6]}))
    manhole_meshes = [
        box("Hole", (0, 0.004, 0), (0.9, 0.01, 0.9), mat(None, (0, 0, 0), unlit=True), collider=False,
            mesh="cylinder"),
        box("Rim", (0, 0.02, 0), (1.1, 0.02, 1.1), rust, collider=False, mesh="cylinder"),
        box("Lid", (0.85, 0.02, 0.35), (0.9, 0.02, 0.9), rust, collider=False, mesh="cylinder"),
        box("RungRailW", (-0.25, 0.25, -0.38), (0.04, 0.5, 0.04), rust, collider=False),
        box("RungRailE", (0.25, 0.25, -0.38), (0.04, 0.5, 0.04), rust, collider=False),
        {"id": "manholereach", "name": "ManholeReach", "position": [0, 0.9, 0]},
    ]
    objs.append(interactable(
        "manhole", "Manhole", (-14, 0, -11), "ClimbDown", "prompt.climb_down", "house.manhole",
        measure="manholereach", meshes=manhole_meshes,
        calls=[{"target": "manhole", "call": "Load.LoadScene", "arg": "LoadingLevel2"}],
        comps=[{"type": "Load"}]))
    objs.append(light("ManholeGlow", (-14, -0.4, -11), 0.4, 2.5, color=(0.35, 0.5, 0.45), bulb=False))

    # ---- the rooms as they sound, and the floors underfoot ------------------------------------------------
    shaft = ((HATCH_HOLE[0] + HATCH_HOLE[1]) / 2, (HATCH_HOLE[2] + HATCH_HOLE[3]) / 2)
    objs.append(sound_zones([
        ("GroundFloor", "default", (-27, H / 2, -2), (34.2, H, 28.2)),
        ("Corridor", "corridor", (-27, H / 2, 0), (34, H, 4)),
        ("Study", "bedroom", (-39, H / 2, 7), (10, H, 10)),
        ("LiasRoom", "bedroom", (-29, H / 2, 7), (10, H, 10)),
        ("Laundry", "bathroom", (-20, H / 2, 7), (8, H, 10)),
        ("Cellar", "basement", (-14, H / 2, -9), (8, H, 14)),
        # the room at the foot of the stairs up to the slab, and the way up through the hatch's opening
        ("Stairwell", "stairwell", (-13, SLAB / 2, 7), (6, SLAB, 10), 1),
        ("StairShaft", "stairwell", (shaft[0], SLAB + 0.7, shaft[1]),
         (HATCH_HOLE[1] - HATCH_HOLE[0], 1.4, HATCH_HOLE[3] - HATCH_HOLE[2]), 1),
        ("Attic", "default", (-17, (SLAB + ROOF) / 2, 7), (14, ROOF - SLAB, 10)),
        ("Duct", "duct", (-24, CRAWL / 2, 9), (2.4, CRAWL, 1.0), 2),
    ]))
    with_surfaces(objs, {
        # the attic's floor is the top of the ceiling's slab
        "wood": ["FloorLiving", "FloorHall", "FloorCorridor", "FloorNorth", "Ceiling#", "Step#", "Landing"],
        # the kitchen's tiles sound as hard as the cellar's slab
        "concrete": ["FloorKitchen", "FloorCellar"],
    })

    return {"comment": "Level 1, the house (Save sceneID 1). Written by make_levels.py: edit the layout there.",
            "objects": with_level_box(objs)}


# ---- the sewer (level 2) ------------------------------------------------------------------------------

SEWER_WALK = 0.0       # walkways
CHANNEL_BOTTOM = -1.2
WATER_Y = -0.42
HOLE = (-28.0, -24.0, -1.0, 1.5)   # the collapsed stretch of walkway over the drop


def sewer():
    brick = mat("concrete", (0.24, 0.25, 0.21), smooth=0.55)
    brick_dark = mat("concrete", (0.18, 0.19, 0.16), smooth=0.6)
    walk = mat("concrete", (0.22, 0.22, 0.19), smooth=0.5)
    grime = mat("dirt", (0.16, 0.15, 0.11), smooth=0.3)
    rust = mat("metal", (0.34, 0.2, 0.12), smooth=0.4)
    iron = mat("metal", (0.26, 0.25, 0.23), smooth=0.5)
    wood = mat("wood", (0.24, 0.18, 0.12), smooth=0.2)
    red = mat("metal", (0.45, 0.06, 0.04), smooth=0.4)

    # water dripping close by, a knock far off in the pipes, a draught from the street
    ambience = [layer(["drip_1", "drip_2", "drip_3"], (1.5, 6), 0.3, (2, 8), (0, 2.5)),
                layer(["knock_distant_1"], (40, 90), 0.25, (10, 16), (-3, 4)),
                layer(["wind_gust_2"], (20, 45), 0.2, (6, 12), (1, 3))]
    objs = level_base(2, {"ambient": [0.022, 0.028, 0.026], "fogColor": [0.006, 0.009, 0.008], "fogDensity": 0.08},
                      ambience, water="water", camera_held=True)
    objs[0]["comment"] = ("The flooded sewer under the house, level 2. Spawn (-32.822, 1, -12.02) at the foot of "
                          "the ladder; respawn (-20, 1, 0) on the main tunnel's walkway. Written by make_levels.py.")

    shell = []
    # the inlet chamber under the manhole, and the short tunnel north to the main one
    shell.append(box("FloorInlet", (-33, -0.1, -12), (10, 0.2, 8), walk))
    shell += slab("CeilingInlet", -38.1, -27.9, -16.1, -7.9, 3.2, 3.4, brick_dark, holes=[(-33.4, -32.2, -15.9, -14.7)])
    shell += wall_x("InletWallSouth", -16, -38.1, -27.9, 0, 3.2, brick)
    shell += wall_x("InletWallNorth", -8, -38.1, -27.9, 0, 3.2, brick, holes=[(-33, DOOR_W, DOOR)])
    shell += wall_z("InletWallWest", -38, -16, -8, 0, 3.2, brick)
    shell += wall_z("InletWallEast", -28, -16, -8, 0, 3.2, brick)
    shell.append(box("ShaftUp", (-32.8, 4.4, -15.3), (1.4, 2.0, 0.1), brick_dark, collider=False))
    shell.append(box("FloorLink", (-33, -0.1, -5.5), (4, 0.2, 5), walk))
    shell.append(box("LinkWater", (-33, 0.004, -5.6), (3.8, 0.01, 4.6), mat(None, (0.02, 0.03, 0.03), smooth=0.95),
                     collider=False))
    shell.append(box("CeilingLink", (-33, 3.0, -5.5), (4.2, 0.2, 5), brick_dark))
    shell += wall_z("LinkWallWest", -35, -8, -3, 0, 3.0, brick)
    shell += wall_z("LinkWallEast", -31, -8, -3, 0, 3.0, brick)
    # the main tunnel: a walkway to the south, the channel to the north, the drop in the walkway
    shell += slab("Walkway", -44, -10, -3, 1.5, -0.3, SEWER_WALK, walk, holes=[HOLE])
    shell.append(box("ChannelBed", (-27, CHANNEL_BOTTOM - 0.1, 3.25), (34, 0.2, 3.5), grime))
    shell.append(box("ChannelWallSouth", (-27, (CHANNEL_BOTTOM + -0.3) / 2, 1.45), (34, 0.9, 0.1), brick_dark))
    shell += slab("CeilingMain", -44.1, -9.9, -3.1, 5.1, 3.4, 3.6, brick_dark)
    shell += wall_x("MainWallSouth", -3, -44.1, -9.9, -0.3, 3.4, brick,
                    holes=[(-33, 4.0, 3.0), (-16, 1.0, CRAWL)])
    shell += wall_x("MainWallNorth", 5, -44.1, -9.9, CHANNEL_BOTTOM, 3.4, brick)
    shell += wall_z("MainWallWest", -44, -3, 5, CHANNEL_BOTTOM, 3.4, brick)
    shell += wall_z("MainWallEast", -10, -3, 5, CHANNEL_BOTTOM, 3.4, brick, holes=[(-1, DOOR_W, DOOR)])
    # the railing between the walkway and the channel (it keeps the player out of the water)
    rail = []
    for x0, x1 in [(-44, HOLE[0]), (HOLE[1], -10)]:
        rail.append(box("RailBar", ((x0 + x1) / 2, 1.0, 1.42), (x1 - x0, 0.05, 0.05), rust, collider=False))
        rail.append({"name": "RailStop", "position": r3(((x0 + x1) / 2, 0.6, 1.42)), "scale": r3((x1 - x0, 1.2, 0.12)),
                     "components": [{"type": "BoxCollider"}]})
        for x in range(int(math.ceil(x0)) + 1, int(x1), 2):
            rail.append(box("RailPost", (x, 0.5, 1.42), (0.05, 1.0, 0.05), rust, collider=False))
    shell += rail
    # the drop: a shaft under the broken walkway, its respawn volume at the bottom
    shell += [
        box("DropWallWest", (HOLE[0] - 0.1, -6.3, (HOLE[2] + HOLE[3]) / 2), (0.2, 12, HOLE[3] - HOLE[2] + 0.2), brick_dark),
        box("DropWallEast", (HOLE[1] + 0.1, -6.3, (HOLE[2] + HOLE[3]) / 2), (0.2, 12, HOLE[3] - HOLE[2] + 0.2), brick_dark),
        box("DropWallSouth", ((HOLE[0] + HOLE[1]) / 2, -6.3, HOLE[2] - 0.1), (HOLE[1] - HOLE[0], 12, 0.2), brick_dark),
        box("DropWallNorth", ((HOLE[0] + HOLE[1]) / 2, -6.7, HOLE[3] + 0.1), (HOLE[1] - HOLE[0], 11, 0.2), brick_dark),
        box("DropBottom", ((HOLE[0] + HOLE[1]) / 2, -12.4, (HOLE[2] + HOLE[3]) / 2), (4.4, 0.2, 2.9), grime),
        box("BrokenSlab", (HOLE[0] + 0.6, -0.25, -0.7), (1.2, 0.15, 0.7), walk, rot=(0, 10, -25), collider=False),
    ]
    # the crawl pipe south to the pump room, and the pump room
    pipe = mat("metal", (0.4, 0.38, 0.34), smooth=0.3)
    shell += [
        box("PipeRoof", (-16, CRAWL + 0.1, -4.05), (1.2, 0.2, 2.3), pipe),
        box("PipeSideWest", (-16.55, CRAWL / 2, -4.05), (0.1, CRAWL, 2.3), pipe),
        box("PipeSideEast", (-15.45, CRAWL / 2, -4.05), (0.1, CRAWL, 2.3), pipe),
        box("PipeFloor", (-16, -0.1, -4.05), (1.2, 0.2, 2.3), pipe),
        box("FloorPump", (-16, -0.1, -8.6), (8, 0.2, 7.2), walk),
        box("CeilingPump", (-16, 2.7, -8.6), (8.2, 0.2, 7.4), brick_dark),
    ]
    shell += wall_x("PumpWallNorth", -5.1, -20.1, -11.9, 0, 2.6, brick, holes=[(-16, 1.0, CRAWL)])
    shell += wall_x("PumpWallSouth", -12.1, -20.1, -11.9, 0, 2.6, brick)
    shell += wall_z("PumpWallWest", -20, -12.1, -5.1, 0, 2.6, brick)
    shell += wall_z("PumpWallEast", -12, -12.1, -5.1, 0, 2.6, brick)
    # beyond the bulkhead: the tunnel east and the outfall chamber with the ladder to the street
    shell += [
        box("FloorEast", (-4, -0.1, -1), (12, 0.2, 4), walk),
        box("CeilingEast", (-4, 3.0, -1), (12.2, 0.2, 4.2), brick_dark),
        box("FloorOutfall", (5, -0.1, -1), (6, 0.2, 8), walk),
    ]
    shell += wall_x("EastWallSouth", -3, -10, 2, 0, 3.0, brick)
    shell += wall_x("EastWallNorth", 1, -10, 2, 0, 3.0, brick)
    shell += slab("CeilingOutfall", 1.9, 8.1, -5.1, 3.1, 3.6, 3.8, brick_dark, holes=[(6.6, 7.9, -1.7, -0.3)])
    shell += wall_x("OutfallWallSouth", -5, 2, 8, 0, 3.6, brick)
    shell += wall_x("OutfallWallNorth", 3, 2, 8, 0, 3.6, brick)
    shell += wall_z("OutfallWallWest", 2, -5, 3, 0, 3.6, brick, holes=[(-1, 4.0, 3.0)])
    shell += wall_z("OutfallWallEast", 8, -5, 3, 0, 3.6, brick)
    shell.append(box("StreetShaft", (7.3, 5.2, -1), (0.1, 3.0, 1.4), brick_dark, collider=False))
    objs.append(group("Shell", children=shell))

    # ---- the inlet chamber: the ladder down, the father's note, the valve and the grate -------------------
    inl = []
    for i in range(8):
        inl.append(box("Rung%d" % (i + 1), (-32.8, 0.35 + 0.4 * i, -15.8), (0.5, 0.04, 0.04), rust, collider=False))
    inl.append(box("LadderRailW", (-33.05, 2.3, -15.8), (0.04, 4.6, 0.04), rust, collider=False))
    inl.append(box("LadderRailE", (-32.55, 2.3, -15.8), (0.04, 4.6, 0.04), rust, collider=False))
    inl.append(box("Crate", (-30.2, 0.3, -12.5), (0.8, 0.6, 0.8), wood))
    inl.append(box("Debris", (-36.8, 0.12, -14.6), (1.2, 0.24, 0.9), grime, rot=(0, 25, 0)))
    for i, y in enumerate([0.5, 2.6]):
        inl.append(box("Pipe%d" % (i + 1), (-37.8, y, -12), (0.14, 0.14, 8), rust, collider=False))
    objs.append(group("InletDetails", (-33, 0, -12), local(inl, (-33, 0, -12))))
    objs.append(light("InletGlowFromAbove", (-32.8, 3.6, -15.3), 0.6, 5, color=(0.7, 0.6, 0.45), bulb=False))
    objs.append(light("InletCageLamp", (-29, 2.8, -8.6), 0.55, 6.5, color=(1.0, 0.8, 0.5), cord=0.1))
    objs.append(note("note1", 1, (-30.2, 0.62, -12.5), "sewer.note_dad", rot=(0, -30, 0)))
    objs.append(inst("sewer_doors", "grate", (-33, 1.05, -8), name="InletGrate"))
    objs.append(interactable(
        "valve", "Valve", (-35.2, 1.2, -8.25), "TurnValve", "prompt.turn_valve", "sewer.valve",
        calls=[{"target": "grate", "call": "Esgoto_Door.SetDoors"}],
        meshes=[box("Wheel", (0, 0, 0), (0.32, 0.03, 0.32), red, collider=False, rot=(90, 0, 0), mesh="cylinder"),
                box("Stem", (0, 0, 0.08), (0.06, 0.08, 0.06), iron, collider=False, rot=(90, 0, 0), mesh="cylinder"),
                box("PipeDown", (0, -0.6, 0.12), (0.08, 0.6, 0.08), iron, collider=False, mesh="cylinder")]))

    # ---- the main tunnel: the water, the broken walkway, a lamp that swings, the crawl pipe --------------
    objs.append({"id": "water", "name": "ChannelWater", "position": [-27, WATER_Y, 3.25],
                 "components": [{"type": "Water", "size": [34, 3.5], "color": [0.04, 0.07, 0.06, 0.88]}]})
    main = []
    for i, x in enumerate([-42, -36, -30, -22, -16, -12]):
        main.append(box("Arch%d" % (i + 1), (x, 3.2, 1), (0.3, 0.4, 8), brick_dark, collider=False))
    for i, y in enumerate([2.3, 2.7]):
        main.append(box("PipeMain%d" % (i + 1), (-27, y, -2.85), (34, 0.18, 0.18), rust, collider=False))
    main.append(box("Outflow", (-43.9, -0.4, 3.25), (0.1, 1.2, 1.2), mat(None, (0, 0, 0), unlit=True),
                    collider=False, mesh="cylinder", rot=(0, 0, 90)))
    main.append(box("Sludge", (-38, CHANNEL_BOTTOM + 0.02, 3.6), (3, 0.05, 1.6), grime, collider=False))
    objs.append(group("MainTunnelDetails", (-27, 0, 1), local(main, (-27, 0, 1)), tag="Cullable"))
    objs.append(light("MainCageLampWest", (-38, 3.0, -2.4), 0.5, 7.5, color=(1.0, 0.78, 0.5), cord=0.1))
    objs.append(flicker("mainflicker", "MainFlickerLight", (-24, 3.35, -2), 0.8, 0.05, 1.2, 0.02, 0.5, 8,
                        color=(0.75, 0.9, 0.7)))
    objs.append(light("MainCageLampEast", (-13, 3.0, -2.4), 0.45, 7, color=(1.0, 0.78, 0.5), cord=0.1))
    objs.append(light("WaterGlow", (-30, -0.1, 3.2), 0.35, 6, color=(0.3, 0.5, 0.45), bulb=False))
    objs.append(interactable(
        "ledge", "BrokenWalkway", (-29.2, 1.0, -1.7), "LookDown", "prompt.look_down", "sewer.ledge", reach=1.8,
        meshes=[box("Sign", (0, 0.4, -1.25), (0.6, 0.4, 0.03), mat("metal", (0.5, 0.4, 0.1)), collider=False)]))
    objs.append(trigger("DropVolume", ((HOLE[0] + HOLE[1]) / 2, -9.5, (HOLE[2] + HOLE[3]) / 2), (4, 4, 2.5),
                        [{"type": "GoBackMap", "Player": "player/fps", "Person": "player/fps", "plr": "player/fps"}],
                        oid="drop"))
    objs.append(inst("anim_sound_trigger", "swinglamp", (-30.5, SEWER_WALK, -1.8), name="SwingLampTrigger",
                     sets={"BoxCollider.size": [2, 3, 2.4]}))
    objs.append(inst("sound_trigger", "knocks", (-33, 1.5, -5.5), name="PipeKnockTrigger",
                     sets={"BoxCollider.size": [3.6, 3, 1.2]}))
    objs.append(trigger("PipeVolume", (-16, CRAWL / 2, -4.05), (1.0, CRAWL, 2.3),
                        [{"type": "Duto", "CrouchButton": "player/crouch"}], oid="pipe"))
    # the pump room's lamp, a glimmer of it down the pipe
    objs.append(light("PipeGlow", (-16, CRAWL - 0.15, -4.05), 0.8, 2.0, color=(0.8, 0.9, 0.75), bulb=False))
    objs.append(inst("apparition", "samara", (-42.5, CHANNEL_BOTTOM + 0.92, 3.3), name="Samara"))

    # ---- the pump room, through the pipe: key 1 (it releases the bulkhead), a battery ----------------------
    pump = []
    pump.append(box("Pump", (-13.2, 0.7, -8.8), (1.2, 1.4, 1.8), rust))
    pump.append(box("PumpPipe", (-12.6, 1.9, -8.8), (0.25, 1.2, 0.25), rust, collider=False))
    pump.append(table("Workbench", -16, -11.5, 1.6, 0.6, h=0.9, material=wood))
    pump.append(box("Toolboard", (-16, 1.6, -11.97), (1.4, 0.8, 0.03), wood, collider=False))
    pump.append(box("Drum", (-19.4, 0.45, -6.0), (0.6, 0.45, 0.6), red, mesh="cylinder"))
    pump.append(box("Chain", (-16.0, 0.03, -6.2), (0.06, 0.02, 2.6), iron, collider=False))
    objs.append(group("PumpRoomDetails", (-16, 0, -8.6), local(pump, (-16, 0, -8.6)), tag="Cullable"))
    objs.append(light("PumpRoomLamp", (-16, 2.45, -9), 0.5, 6, color=(0.85, 0.95, 0.75)))
    objs.append(key("key1", 1, (-16.2, 0.93, -11.45), rot=(0, 60, 0)))
    objs.append(battery("battery1", 1, (-19.3, 0.95, -6.0)))

    # ---- the bulkhead (it stands until key 1 is taken) and the tunnel beyond ---------------------------
    objs.append(inst("sewer_door", "bulkhead", (-10, 1.05, -1), rot=(0, 90, 0), name="Bulkhead"))
    objs.append(interactable(
        "bulkheadsign", "BulkheadChain", (-10.4, 1.0, -2.3), "ExamineBulkhead", "prompt.examine_bulkhead", "sewer.bulkhead",
        meshes=[box("Chain", (0.1, -0.95, 0), (0.04, 0.03, 0.8), iron, collider=False)]))
    east = []
    east.append(box("PipeEast", (-4, 2.5, 0.85), (12, 0.16, 0.16), rust, collider=False))
    east.append(box("Puddle", (-5, 0.004, -1.6), (2.5, 0.01, 1.2), mat(None, (0.02, 0.03, 0.03), smooth=0.95),
                    collider=False))
    objs.append(group("EastTunnelDetails", (-4, 0, -1), local(east, (-4, 0, -1)), tag="Cullable"))
    objs.append(flicker("eastflicker", "EastFlickerLight", (-5, 2.95, -1), 0.6, 0.0, 1.0, 0.05, 0.9, 7))
    objs.append(box("NoteCrate", (-6.5, 0.25, -2.5), (0.5, 0.5, 0.5), wood))
    objs.append(note("note2", 2, (-6.5, 0.52, -2.45), "sewer.note_last", rot=(0, 35, 0)))
    objs.append(inst("jump_scare", "eastscare", (-3, 1.5, -1), name="EastScare",
                     sets={"BoxCollider.size": [6, 3, 3.6]}))

    # ---- the outfall: the hat man under the streetlight, the ladder up -------------------------------------
    out = []
    for i in range(9):
        out.append(box("Rung%d" % (i + 1), (7.8, 0.35 + 0.4 * i, -1), (0.04, 0.04, 0.5), rust, collider=False))
    out.append(box("LadderRailS", (7.8, 2.6, -1.25), (0.04, 5.2, 0.04), rust, collider=False))
    out.append(box("LadderRailN", (7.8, 2.6, -0.75), (0.04, 5.2, 0.04), rust, collider=False))
    for i, z in enumerate([-1.6, -1.2, -0.8, -0.4]):
        out.append(box("StreetGrate%d" % (i + 1), (7.25, 3.7, z), (1.3, 0.05, 0.05), iron, collider=False))
    out.append(box("Rubble", (3.2, 0.2, -4.2), (1.4, 0.4, 1.0), grime, rot=(0, 15, 0)))
    objs.append(group("OutfallDetails", (5, 0, -1), local(out, (5, 0, -1)), tag="Cullable"))
    objs.append(light("StreetLight", (7.2, 5.5, -1), 1.4, 9, color=(1.0, 0.72, 0.4), kind=1, rot=(90, 0, 0), spot=55,
                      bulb=False))
    objs.append(inst("hatman", "hatman", (3.0, 0, 2.3), rot=(0, 150, 0)))
    objs.append(hatman_light("hatmanlight", "OutfallLamp", (3.0, 2.95, 2.3), 0.8, 7))
    objs.append(interactable(
        "exit", "StreetLadder", (7.2, 0.9, -1), "ClimbOut", "prompt.climb_out", "sewer.exit", reach=1.6,
        calls=[{"target": "exit", "call": "Load.LoadScene", "arg": "Ending"}], comps=[{"type": "Load"}]))

    # ---- the tunnels as they sound, and what is underfoot -------------------------------------------------
    objs.append(sound_zones([
        ("InletChamber", "basement", (-33, 1.6, -12), (10, 3.2, 8)),
        ("Link", "tunnel", (-33, 1.5, -5.5), (4, 3, 5)),
        ("MainTunnel", "tunnel", (-27, (CHANNEL_BOTTOM + 3.4) / 2, 1), (34, 3.4 - CHANNEL_BOTTOM, 8)),
        ("CrawlPipe", "duct", (-16, CRAWL / 2, -4.05), (1.1, CRAWL, 2.3), 2),
        ("PumpRoom", "basement", (-16, 1.3, -8.6), (8, 2.6, 7.2)),
        ("EastTunnel", "tunnel", (-4, 1.5, -1), (12, 3, 4)),
        ("Outfall", "tunnel", (5, 1.8, -1), (6, 3.6, 8)),
    ]))
    with_surfaces(objs, {
        "concrete": ["FloorInlet", "Walkway#", "FloorPump", "FloorOutfall", "PipeFloor"],
        # the link and the tunnel east stand in water, like the bottom of the drop and the channel's bed
        "water": ["FloorLink", "FloorEast", "DropBottom", "ChannelBed"],
    })

    return {"comment": "Level 2, the sewer (Save sceneID 2). Written by make_levels.py: edit the layout there.",
            "objects": with_level_box(objs)}


# ---- the ending --------------------------------------------------------------------------------------------


SUMMARY_COLOR = [0.78, 0.76, 0.71, 0.85]


def finds(name, scene_id, level):
    """What the ending counts of a level: its Save, the ids of the notes it holds and how many batteries lie
    in it."""
    objs = level["objects"]
    return {"save": name.lower() + "save", "name": name + "Save", "sceneID": scene_id,
            "notes": sorted(o["set"]["Paper.PaperID"] for o in objs if o.get("prefab") == "note"),
            "batteries": sum(1 for o in objs if o.get("prefab") == "battery")}


def ending(levels):
    """`levels`: what finds() says of each level."""
    def form(oid, name, key):
        """A text of the table in the language in force, not drawn: what a number is written into."""
        return {"id": oid, "name": name, "components": [text(key, enabled=False), translator(key)]}

    def found_text(oid, name, form_id, side, x, places):
        return {"id": oid, "name": name,
                "rect": {"anchor": [0.5, 0.5], "pivot": [side, 0.5], "anchoredPosition": [x, 0],
                         "sizeDelta": [430, 36]},
                "components": [{"type": "Text", "text": "", "fontSize": 22, "alignment": 5 if side else 3,
                                "color": SUMMARY_COLOR},
                               {"type": "FoundCount", "levels": places, "form": form_id, "textFound": oid}]}

    def txt(oid, name, key, y, size, w, h, color=TEXT_COLOR, anchor=(0.5, 0.5)):
        return {"id": oid, "name": name,
                "rect": {"anchor": list(anchor), "pivot": [0.5, 0.5], "anchoredPosition": [0, y], "sizeDelta": [w, h]},
                "components": [text(key, fontSize=size, color=color), translator(key)]}

    canvas = {"id": "canvas", "name": "EndingCanvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "backdrop", "name": "EndingBackdrop", "rect": dict(copy.deepcopy(FILL), ignoreSafeArea=True),
         "components": [{"type": "Image", "color": [0, 0, 0, 0.72]}]},
        txt("title", "EndingTitle", "game.title", 265, 64, 800, 80, color=[0.85, 0.82, 0.75, 0.9]),
        txt("story", "EndingStory", "ending.story", 90, 26, 900, 250),
        txt("thanks", "EndingThanks", "game.thanks", -70, 30, 800, 44, color=[0.9, 0.86, 0.78, 0.85]),
        txt("credits", "EndingCredits", "ending.credits", -122, 22, 900, 56, color=SUMMARY_COLOR),
        {"id": "playtime", "name": "PlayTimeLine",
         "rect": {"anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "anchoredPosition": [0, -176], "sizeDelta": [600, 36]},
         "children": [
             {"id": "playtimelabel", "name": "PlayTimeLabel",
              "rect": {"anchor": [0.5, 0.5], "pivot": [1, 0.5], "anchoredPosition": [-6, 0], "sizeDelta": [280, 36]},
              "components": [text("ending.play_time", fontSize=22, alignment=5, color=SUMMARY_COLOR),
                             translator("ending.play_time")]},
             {"id": "playtimevalue", "name": "PlayTimeValue",
              "rect": {"anchor": [0.5, 0.5], "pivot": [0, 0.5], "anchoredPosition": [6, 0], "sizeDelta": [280, 36]},
              "components": [{"type": "Text", "text": "", "fontSize": 22, "alignment": 3, "color": SUMMARY_COLOR},
                             {"type": "PlayTimeText", "SV": "settings", "textPlayed": "playtimevalue",
                              "minutesForm": "playtimeminutes", "hoursForm": "playtimehours"}]},
             form("playtimeminutes", "PlayTimeMinutesForm", "ending.time_minutes"),
             form("playtimehours", "PlayTimeHoursForm", "ending.time_hours"),
             # the stored play-time text, which the game itself never writes, after the time counted
             {"id": "playtimestored", "name": "PlayTimeStored",
              "rect": {"anchor": [0.5, 0.5], "pivot": [0, 0.5], "anchoredPosition": [160, 0], "sizeDelta": [140, 36]},
              "components": [{"type": "Text", "text": "", "fontSize": 22, "alignment": 3, "color": SUMMARY_COLOR},
                             {"type": "playTime", "SV": "settings", "textPlayTime": "playtimestored"}]}]},
        # what was found on the way: the notes read and the batteries taken in each level
        {"id": "found", "name": "FoundLine",
         "rect": {"anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "anchoredPosition": [0, -214], "sizeDelta": [900, 36]},
         "children": [
             found_text("notesfound", "NotesFound", "notesform", 1, -12,
                        [{"SV": l["save"], "key": "PlayerSettings_Readed", "ids": l["notes"]} for l in levels]),
             form("notesform", "NotesForm", "ending.notes_read"),
             found_text("batteriesfound", "BatteriesFound", "batteriesform", 0, 12,
                        [{"SV": l["save"], "key": "PlayerSettings_Batterys", "total": l["batteries"]}
                         for l in levels]),
             form("batteriesform", "BatteriesForm", "ending.batteries_taken")]},
        {"id": "backbutton", "name": "BackToMenuButton",
         "rect": {"anchor": [0.5, 0], "pivot": [0.5, 0.5], "anchoredPosition": [0, 60], "sizeDelta": [380, 100]},
         "components": [{"type": "Image", "sprite": "white", "color": [0.1, 0.1, 0.1, 0.65]},
                        {"type": "Button", "onClick": [{"target": "flow", "call": "Load.LoadScene",
                                                        "arg": "LoadingMainMenu"}]}],
         "children": [{"name": "BackToMenuLabel", "rect": copy.deepcopy(FILL),
                       "components": [text("ending.back", fontSize=24, alignment=4, color=[0.9, 0.9, 0.85, 0.85]),
                                      translator("ending.back")]}]},
    ]}
    street = mat("concrete", (0.18, 0.18, 0.17), smooth=0.7)
    objs = [
        {"id": "settings", "name": "Settings", "components": [{"type": "Save", "sceneID": 0}]},
    ] + [{"id": l["save"], "name": l["name"], "components": [{"type": "Save", "sceneID": l["sceneID"]}]}
         for l in levels] + [
        {"id": "env", "name": "Environment",
         "components": [{"type": "Environment", "ambient": [0.01, 0.01, 0.014], "fogColor": [0.01, 0.01, 0.014],
                         "fogDensity": 0.12}]},
        {"id": "camera", "name": "EndingCamera", "tag": "MainCamera", "position": [0, 1.6, -6], "rotation": [8, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 60, "backgroundColor": [0, 0, 0, 1]},
                        {"type": "AudioListener"},
                        {"type": "VignetteAndChromaticAberration", "intensity": 0.9}]},
        box("Street", (0, -0.1, 4), (12, 0.2, 24), street, collider=False),
        box("Kerb", (-2.5, 0.06, 4), (0.25, 0.12, 24), mat("concrete", (0.3, 0.3, 0.28)), collider=False),
        box("LampPost", (-3, 2.2, 6), (0.12, 4.4, 0.12), mat("metal", (0.2, 0.2, 0.2)), collider=False),
        box("LampHead", (-2.7, 4.4, 6), (0.6, 0.1, 0.2), mat("metal", (0.2, 0.2, 0.2)), collider=False),
        box("Grating", (1.5, 0.01, 1.5), (1.2, 0.02, 1.2), mat("metal", (0.1, 0.1, 0.1)), collider=False),
        light("StreetLamp", (-2.5, 4.2, 6), 1.6, 9, color=(1.0, 0.7, 0.4), kind=1, rot=(90, 0, 0), spot=60,
              bulb=False),
        {"id": "figures", "name": "FiguresUnderTheLamp", "position": [-2.6, 0, 7.2], "rotation": [0, 180, 0],
         "children": [
             box("Tall", (0, 1.15, 0), (0.3, 2.3, 0.2), mat(None, (0.02, 0.02, 0.02)), collider=False),
             box("Hat", (0, 2.33, 0), (0.6, 0.04, 0.5), mat(None, (0.02, 0.02, 0.02)), collider=False),
             box("Small", (0.45, 0.55, 0), (0.22, 1.1, 0.16), mat(None, (0.5, 0.5, 0.48)), collider=False)]},
        canvas,
        {"id": "flow", "name": "EndingFlow",
         "comment": "the button goes back to the menu through its loading screen; left alone, the credits return "
                    "to the menu by themselves after a minute",
         "components": [{"type": "Load"},
                        {"type": "Loading", "cenaACarregar": "MainMenu", "TempoFixoSeg": 60,
                         "TipoDeCarregamento": 1}]},
        {"id": "rain", "name": "Rain",
         "components": [{"type": "AudioSource", "clip": "ambience_loop", "loop": True, "playOnAwake": True,
                         "spatialBlend": 0, "volume": 0.4, "group": "ambience"}]},
    ]
    return {"comment": "The ending: the last tape, the credits and the way back to the main menu. Written by "
                       "make_levels.py.", "objects": objs}


# ---- the journal ----------------------------------------------------------------------------------------

# What the pause menu's journal calls each note and picture of the game, and the hint a note leaves as
# the objective on the pause page (a picture leaves none).
JOURNAL_TEXTS = {
    "house.note_mum": ("flow.title_mum", "flow.goal_mum"),
    "picture.girl_on_the_stairs": ("flow.title_picture", None),
    "house.note_dad": ("flow.title_dad", "flow.goal_dad"),
    "house.note_lia": ("flow.title_lia", "flow.goal_lia"),
    "house.note_drawing": ("flow.title_drawing", "flow.goal_drawing"),
    "sewer.note_dad": ("flow.title_sewer_dad", "flow.goal_sewer_dad"),
    "sewer.note_last": ("flow.title_sewer_last", "flow.goal_sewer_last"),
}


def _prefab_root(name):
    with open(os.path.join(HERE, os.pardir, "prefabs", name + ".json"), encoding="utf-8") as f:
        return json.load(f)["root"]


def readings(name, scene_id, level):
    """The notes and pictures of a level in the order its file places them: what the journal lists."""
    found = []
    for o in level["objects"]:
        if o.get("prefab") == "note":
            sets = o["set"]
            found.append({"level": name, "sceneID": scene_id, "prefab": "note", "oid": o["id"],
                          "key": "PlayerSettings_Readed", "id": sets["Paper.PaperID"],
                          "text": sets["writing:Text.textId"]})
        elif o.get("prefab") == "picture":
            sets = o.get("set", {})
            found.append({"level": name, "sceneID": scene_id, "prefab": "picture", "oid": o["id"],
                          "key": "PlayerSettings_Seen", "id": sets.get("view:MarkSeen.id", 1),
                          "text": _first_text(_find_local(_prefab_root("picture"), "view"))})
    for r in found:
        if r["text"] not in JOURNAL_TEXTS:
            raise SystemExit("make_levels.py: the journal has no title for \"%s\"" % r["text"])
    return found


def _first_text(o):
    """The text id of the first text a view shows (a picture's caption)."""
    for c in o.get("components", []):
        if c.get("type") == "Text" and "textId" in c:
            return c["textId"]
    for c in o.get("children", []):
        hit = _first_text(c)
        if hit:
            return hit
    return None


def _find_local(o, oid):
    if o.get("id") == oid:
        return o
    for c in o.get("children", []):
        hit = _find_local(c, oid)
        if hit:
            return hit
    return None


def _view_copy(r, prefix):
    """The full-screen view of a note or picture of another level, as its prefab shows it: the prefab's view
    with its ids made the scene's own, its text set, and nothing left that reaches the level it came from."""
    view = copy.deepcopy(_find_local(_prefab_root(r["prefab"]), "view"))
    ids = set()

    def collect(o):
        if "id" in o:
            ids.add(o["id"])
        for c in o.get("children", []):
            collect(c)
    collect(view)

    def ref(v):
        return prefix + v if isinstance(v, str) and v in ids else v

    def visit(o):
        if "id" in o:
            o["id"] = prefix + o["id"]
        comps = []
        for c in o.get("components", []):
            if c.get("type") == "MarkSeen":
                continue  # seen in its own level
            c = {k: ([dict(e, target=ref(e["target"])) for e in v if e.get("target") in ids]
                     if isinstance(v, list) and v and isinstance(v[0], dict) and "call" in v[0] else ref(v))
                 for k, v in c.items()}
            if c.get("type") in ("Text", "Translator") and o.get("id") == prefix + "writing":
                c["textId"] = text_id(r["text"])  # a note's writing; a picture's caption is its prefab's
            comps.append(c)
        o["components"] = comps
        for c in o.get("children", []):
            visit(c)
    visit(view)
    # not to be taken for the level's own views
    view["name"] = "Journal%s%d%s" % (view.get("name", "View"), r["id"], r["level"])
    return view


def with_journal(level, name, everything):
    """Gives the level's journal every note and picture of the game (`everything`, what readings() says of
    each level, in the game's order): their names, hints and views. A view of this level is its own; one of
    another level is a copy of it, under a Save of that level's sceneID."""
    objs = level["objects"]
    texts, views, saves, entries = [], [], {}, []
    for r in everything:
        title, goal = JOURNAL_TEXTS[r["text"]]
        tag = "%s%d_%s" % (r["prefab"], r["id"], r["level"].lower())
        own = r["level"] == name
        if own:
            sv, view = "save", r["oid"] + "/view"
        else:
            sv = saves.setdefault(r["level"], r["level"].lower() + "save")
            view = "jv_" + tag + "_view"
            views.append(_view_copy(r, "jv_" + tag + "_"))
        entry = {"SV": sv, "key": r["key"], "id": r["id"], "title": "jt_" + tag + "_title", "view": view}
        texts.append({"id": "jt_" + tag + "_title", "name": "Title", "components": [text(title, enabled=False),
                                                                                     translator(title)]})
        if goal:
            entry["objective"] = "jt_" + tag + "_goal"
            texts.append({"id": "jt_" + tag + "_goal", "name": "Objective",
                          "components": [text(goal, enabled=False), translator(goal)]})
        entries.append(entry)
    player = next(o for o in objs if o.get("prefab") == "player")
    player.setdefault("set", {})["journal:Journal.entries"] = entries
    extra = [{"id": sv, "name": lvl + "Save",
              "components": [{"type": "Save", "sceneID": next(r["sceneID"] for r in everything if r["level"] == lvl)}]}
             for lvl, sv in saves.items()]
    extra.append({"id": "journaltexts", "name": "JournalTexts",
                  "comment": "what the journal calls each reading and the hint it leaves, in the language in force",
                  "children": texts})
    extra += views
    level["objects"] = objs + extra
    return level


# ---- the loading screen before the sewer -----------------------------------------------------------------


def loading_level2():
    with open(os.path.join(HERE, "LoadingLevel1.json"), encoding="utf-8") as f:
        doc = json.load(f)
    doc["comment"] = ("The loading screen on the way down into the sewer: loads it asynchronously and shows the "
                      "engine's progress (Loading kind 0, Carregamento). Written by make_levels.py from "
                      "LoadingLevel1.")
    for o in doc["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "Loading":
                c["cenaACarregar"] = "Sewer"
    return doc


if __name__ == "__main__":
    args = argparse.ArgumentParser(description="Writes the levels and the scenes around them.")
    args.add_argument("--out", default=HERE, help="the folder to write the scene files into (this one)")
    OUT = args.parse_args().out
    levels = [house(), sewer()]
    everything = readings("House", 1, levels[0]) + readings("Sewer", 2, levels[1])
    write("House", with_journal(copy.deepcopy(levels[0]), "House", everything))
    write("Sewer", with_journal(copy.deepcopy(levels[1]), "Sewer", everything))
    write("Ending", ending([finds("House", 1, levels[0]), finds("Sewer", 2, levels[1])]))
    write("LoadingLevel2", loading_level2())

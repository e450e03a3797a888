#!/usr/bin/env python3
"""Builds the two figures of the scare events as glTF files (run from this folder):

  samara.gltf  the apparition: a girl in a long stained gown, her black hair hanging over her face,
               arms hanging with long fingers. Pivot at the height of the player's middle (her feet
               0.92 below it), so that turning to face the player barely tilts her. Uses the atlas
               "samara_skin": u 0-0.25 skin, 0.25-0.5 gown, 0.5-0.75 hair, 0.75-1 shadow.
  hatman.gltf  the hat man: very tall and thin, a long coat, arms to his knees, a wide-brimmed hat.
               Pivot at his feet. Uses the tiling texture "hatman_cloth".

Both face +z (the glTF front). Only the standard library is needed; the output is deterministic.
"""
import base64
import json
import math
import random
import struct


class Mesh:
    def __init__(self):
        self.pos, self.uv, self.tri = [], [], []

    def vertex(self, p, uv):
        self.pos.append(p)
        self.uv.append(uv)
        return len(self.pos) - 1

    def quad(self, a, b, c, d):
        # a b on the lower ring, c d above; counter-clockwise seen from outside
        self.tri += [(a, b, c), (a, c, d)]

    def grid(self, rows, flip=False):
        """Joins rings of vertex indices (each ring closed by a doubled seam vertex)."""
        for r in range(len(rows) - 1):
            lo, hi = rows[r], rows[r + 1]
            for i in range(len(lo) - 1):
                if flip:
                    self.quad(lo[i + 1], lo[i], hi[i], hi[i + 1])
                else:
                    self.quad(lo[i], lo[i + 1], hi[i + 1], hi[i])


def lathe(m, profile, segments, u0, u1, v0, v1, jag=None, flip=False, centre=(0.0, 0.0)):
    """A surface of revolution around y. profile: (y, rx, rz) from the bottom up. Angles run so
    that the outside faces out; u goes round the part's column of the atlas, v along the profile."""
    rows = []
    n = len(profile)
    for k, (y, rx, rz) in enumerate(profile):
        row = []
        for i in range(segments + 1):
            a = 2 * math.pi * i / segments
            yy = y + (jag(i % segments, k) if jag else 0.0)
            x = centre[0] + rx * math.sin(a)
            z = centre[1] + rz * math.cos(a)
            row.append(m.vertex((x, yy, z), (u0 + (u1 - u0) * i / segments, v0 + (v1 - v0) * k / (n - 1))))
        rows.append(row)
    m.grid(rows, flip)
    return rows


def cap(m, ring, centre, uv, up=True):
    c = m.vertex(centre, uv)
    for i in range(len(ring) - 1):
        if up:
            m.tri.append((ring[i], ring[i + 1], c))
        else:
            m.tri.append((ring[i + 1], ring[i], c))


def tube(m, path, radii, segments, u0, u1, v0, v1, close_end=True):
    """A tube along a path of points with a radius at each, closed at both ends (its winding is set
    by orient_outward)."""
    rows = []
    for k, p in enumerate(path):
        q = path[min(k + 1, len(path) - 1)]
        o = path[max(k - 1, 0)]
        d = [q[j] - o[j] for j in range(3)]
        dl = math.sqrt(sum(c * c for c in d)) or 1.0
        d = [c / dl for c in d]
        ref = (0.0, 0.0, 1.0) if abs(d[2]) < 0.9 else (1.0, 0.0, 0.0)
        s = cross(d, ref)
        s = normalise(s)
        t = cross(s, d)
        row = []
        for i in range(segments + 1):
            a = 2 * math.pi * i / segments
            r = radii[k]
            pt = tuple(p[j] + r * (math.cos(a) * s[j] + math.sin(a) * t[j]) for j in range(3))
            row.append(m.vertex(pt, (u0 + (u1 - u0) * i / segments, v0 + (v1 - v0) * k / (len(path) - 1))))
        rows.append(row)
    m.grid(rows)
    if close_end:
        cap(m, rows[-1], path[-1], (u0, v1), up=False)
        cap(m, rows[0], path[0], (u0, v0), up=True)
    return rows


def ellipsoid(m, c, r, rings, segments, u0, u1, v0, v1, tilt=0.0):
    rows = []
    for k in range(rings + 1):
        th = math.pi * k / rings  # 0 at the bottom
        y = -math.cos(th)
        rr = math.sin(th)
        row = []
        for i in range(segments + 1):
            a = 2 * math.pi * i / segments
            x, yy, z = r[0] * rr * math.sin(a), r[1] * y, r[2] * rr * math.cos(a)
            # tilt forward about x (chin down for a positive tilt)
            ct, st = math.cos(tilt), math.sin(tilt)
            yy, z = yy * ct - z * st, yy * st + z * ct
            row.append(m.vertex((c[0] + x, c[1] + yy, c[2] + z), (u0 + (u1 - u0) * i / segments, v0 + (v1 - v0) * k / rings)))
        rows.append(row)
    m.grid(rows)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalise(v):
    l = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / l for c in v)


def orient_outward(m, groups):
    """Turns every triangle of each vertex range to face away from the range's centroid, which
    holds for the tubes and ellipsoids here (straight enough, and convex)."""
    for (first, last) in groups:
        pts = m.pos[first:last]
        cx = sum(p[0] for p in pts) / len(pts)
        cz = sum(p[2] for p in pts) / len(pts)
        cy = sum(p[1] for p in pts) / len(pts)
        for t_i, (a, b, c) in enumerate(m.tri):
            if not (first <= a < last):
                continue
            pa, pb, pc = m.pos[a], m.pos[b], m.pos[c]
            n = cross([pb[j] - pa[j] for j in range(3)], [pc[j] - pa[j] for j in range(3)])
            mid = [(pa[j] + pb[j] + pc[j]) / 3 for j in range(3)]
            out = (mid[0] - cx, mid[1] - cy, mid[2] - cz)
            if n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0:
                m.tri[t_i] = (a, c, b)


def normals(m):
    acc = {}
    key = lambda p: (round(p[0], 5), round(p[1], 5), round(p[2], 5))
    for a, b, c in m.tri:
        pa, pb, pc = m.pos[a], m.pos[b], m.pos[c]
        n = cross([pb[j] - pa[j] for j in range(3)], [pc[j] - pa[j] for j in range(3)])
        for v in (a, b, c):
            k = key(m.pos[v])
            s = acc.get(k, (0.0, 0.0, 0.0))
            acc[k] = (s[0] + n[0], s[1] + n[1], s[2] + n[2])
    return [normalise(acc[key(p)]) for p in m.pos]


def write_gltf(path, m, name):
    nrm = normals(m)
    pos = b''.join(struct.pack('<3f', *p) for p in m.pos)
    nor = b''.join(struct.pack('<3f', *n) for n in nrm)
    uvs = b''.join(struct.pack('<2f', *u) for u in m.uv)
    idx = b''.join(struct.pack('<3I', *t) for t in m.tri)
    blob = pos + nor + uvs + idx
    lo = [min(p[j] for p in m.pos) for j in range(3)]
    hi = [max(p[j] for p in m.pos) for j in range(3)]
    n = len(m.pos)
    doc = {
        "asset": {"version": "2.0", "generator": "Gloam make_figures.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0, "name": name}],
        "meshes": [{"name": name, "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3}]}],
        "buffers": [{"byteLength": len(blob), "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": len(pos), "target": 34962},
            {"buffer": 0, "byteOffset": len(pos), "byteLength": len(nor), "target": 34962},
            {"buffer": 0, "byteOffset": len(pos) + len(nor), "byteLength": len(uvs), "target": 34962},
            {"buffer": 0, "byteOffset": len(pos) + len(nor) + len(uvs), "byteLength": len(idx), "target": 34963},
        ],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": n, "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5126, "count": n, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": n, "type": "VEC2"},
            {"bufferView": 3, "componentType": 5125, "count": len(m.tri) * 3, "type": "SCALAR"},
        ],
    }
    with open(path, 'w') as f:
        json.dump(doc, f, separators=(',', ':'))
        f.write('\n')
    print(path, n, 'vertices', len(m.tri), 'triangles', 'height', round(hi[1] - lo[1], 3))


SKIN, GOWN, HAIR, SHADOW = (0.0, 0.25), (0.25, 0.5), (0.5, 0.75), (0.75, 1.0)


def samara():
    rnd = random.Random(7)
    m = Mesh()
    floor = -0.92
    parts = []

    def part(fn, orient=True):
        # lathed parts wind outward (and their inner shells inward) as built; the rest is turned
        first = len(m.pos)
        fn()
        if orient:
            parts.append((first, len(m.pos)))

    seg = 28
    hem_jag = [rnd.uniform(-0.05, 0.04) for _ in range(seg)]

    def gown():
        prof = [(0.03, 0.31, 0.27), (0.3, 0.27, 0.22), (0.7, 0.2, 0.16), (0.95, 0.155, 0.115),
                (1.15, 0.165, 0.115), (1.28, 0.185, 0.11), (1.35, 0.12, 0.085), (1.39, 0.05, 0.045)]
        prof = [(floor + y, rx, rz) for (y, rx, rz) in prof]
        lathe(m, prof, seg, GOWN[0], GOWN[1], 1.0, 0.0, jag=lambda i, k: hem_jag[i] if k == 0 else 0.0)
        # the inside of the hem, in shadow
        lathe(m, [(floor + 0.03, 0.3, 0.26), (floor + 0.5, 0.22, 0.17)], seg, SHADOW[0], SHADOW[1], 0, 1,
                      jag=lambda i, k: hem_jag[i] if k == 0 else 0.0, flip=True)

    part(gown, orient=False)

    def neck():
        tube(m, [(0, floor + 1.36, 0.0), (0, floor + 1.47, 0.01)], [0.038, 0.034], 12, SKIN[0], SKIN[1], 0.2, 0.4)

    part(neck)

    def head():
        ellipsoid(m, (0, floor + 1.57, 0.03), (0.082, 0.108, 0.094), 12, 18, SKIN[0], SKIN[1], 0.4, 0.9, tilt=0.35)

    part(head)

    hair_jag = [rnd.uniform(-0.18, 0.05) for _ in range(seg)]

    def hair():
        prof = [(1.0, 0.155, 0.15), (1.15, 0.158, 0.15), (1.3, 0.15, 0.14), (1.45, 0.125, 0.125),
                (1.58, 0.112, 0.118), (1.66, 0.09, 0.095), (1.7, 0.05, 0.055), (1.715, 0.012, 0.012)]
        prof = [(floor + y, rx, rz) for (y, rx, rz) in prof]
        jag = lambda i, k: hair_jag[i] * (1.0 if k == 0 else 0.0)
        lathe(m, prof, seg, HAIR[0], HAIR[1], 1.0, 0.0, jag=jag, centre=(0.0, 0.035))
        lathe(m, prof[:4], seg, HAIR[0], HAIR[1], 1.0, 0.6, jag=jag, flip=True, centre=(0.0, 0.035))

    part(hair, orient=False)

    for side in (-1, 1):
        def arm(side=side):
            sx = side
            path = [(sx * 0.17, floor + 1.3, 0.0), (sx * 0.215, floor + 1.18, -0.01), (sx * 0.225, floor + 1.02, -0.02),
                    (sx * 0.235, floor + 0.86, 0.01), (sx * 0.24, floor + 0.78, 0.03)]
            tube(m, path, [0.04, 0.034, 0.03, 0.026, 0.022], 10, SKIN[0], SKIN[1], 0.0, 0.3)

        part(arm)
        for f in range(4):
            def finger(f=f, side=side):
                sx = side
                base = (sx * 0.243, floor + 0.77, 0.03 + (f - 1.5) * 0.011)
                tip = (sx * (0.25 + 0.006 * f), floor + 0.6 - 0.02 * (1 - abs(f - 1.5) / 1.5), 0.04 + (f - 1.5) * 0.018)
                mid = tuple((base[j] + tip[j]) / 2 + (0.006 * sx if j == 0 else 0) for j in range(3))
                tube(m, [base, mid, tip], [0.008, 0.007, 0.004], 6, SKIN[0], SKIN[1], 0.9, 1.0)

            part(finger)

    for side in (-1, 1):
        def foot(side=side):
            ellipsoid(m, (side * 0.07, floor + 0.02, 0.09), (0.035, 0.02, 0.07), 6, 10, SKIN[0], SKIN[1], 0.0, 0.1)

        part(foot)

    orient_outward(m, parts)
    write_gltf('samara.gltf', m, 'Samara')


def hatman():
    rnd = random.Random(11)
    m = Mesh()
    parts = []

    def part(fn, orient=True):
        # lathed parts wind outward (and their inner shells inward) as built; the rest is turned
        first = len(m.pos)
        fn()
        if orient:
            parts.append((first, len(m.pos)))

    seg = 28
    hem = [rnd.uniform(-0.04, 0.03) for _ in range(seg)]

    def coat():
        prof = [(0.42, 0.3, 0.24), (0.9, 0.25, 0.18), (1.2, 0.215, 0.155), (1.5, 0.24, 0.155),
                (1.7, 0.275, 0.15), (1.77, 0.16, 0.11), (1.81, 0.075, 0.07)]
        lathe(m, prof, seg, 0, 2, 0, 3, jag=lambda i, k: hem[i] if k == 0 else 0.0)
        lathe(m, [(0.42, 0.29, 0.23), (0.8, 0.22, 0.16)], seg, 0, 2, 0, 1,
              jag=lambda i, k: hem[i] if k == 0 else 0.0, flip=True)

    part(coat, orient=False)
    for side in (-1, 1):
        def leg(side=side):
            tube(m, [(side * 0.08, 0.0, 0.0), (side * 0.085, 0.3, 0.0), (side * 0.09, 0.6, 0.0)],
                 [0.055, 0.06, 0.07], 10, 0, 1, 0, 1)

        part(leg)

        def shoe(side=side):
            ellipsoid(m, (side * 0.08, 0.03, 0.06), (0.05, 0.035, 0.12), 6, 12, 0, 1, 0, 1)

        part(shoe)

        def arm(side=side):
            path = [(side * 0.24, 1.7, 0.0), (side * 0.29, 1.5, -0.01), (side * 0.31, 1.25, -0.02),
                    (side * 0.32, 1.0, 0.01), (side * 0.33, 0.85, 0.03)]
            tube(m, path, [0.07, 0.065, 0.06, 0.055, 0.045], 10, 0, 1, 0, 3)

        part(arm)
        for f in range(4):
            def finger(f=f, side=side):
                base = (side * 0.335, 0.84, 0.03 + (f - 1.5) * 0.014)
                tip = (side * (0.34 + 0.008 * f), 0.62, 0.05 + (f - 1.5) * 0.025)
                tube(m, [base, tip], [0.011, 0.006], 6, 0, 1, 0, 1)

            part(finger)

    def head():
        ellipsoid(m, (0, 1.93, 0.0), (0.1, 0.13, 0.11), 10, 16, 0, 1, 0, 1)

    part(head)

    def brim():
        lathe(m, [(2.02, 0.36, 0.33), (2.035, 0.14, 0.13)], 32, 0, 2, 0, 0.3)
        lathe(m, [(2.005, 0.36, 0.33), (2.02, 0.14, 0.13)], 32, 0, 2, 0, 0.3, flip=True)
        lathe(m, [(2.005, 0.36, 0.33), (2.02, 0.36, 0.33)], 32, 0, 2, 0, 0.05)

    part(brim, orient=False)

    def crown():
        rows = lathe(m, [(2.0, 0.135, 0.125), (2.12, 0.128, 0.12), (2.17, 0.11, 0.1), (2.185, 0.06, 0.055)], 24, 0, 2, 0, 0.6)
        cap(m, rows[-1], (0.0, 2.19, 0.0), (0.5, 0.5), up=True)

    part(crown, orient=False)
    orient_outward(m, parts)
    write_gltf('hatman.gltf', m, 'HatMan')


if __name__ == '__main__':
    samara()
    hatman()

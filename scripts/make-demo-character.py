#!/usr/bin/env python3
"""Writes the demo's skeletal character from flat shapes: the atlas image (PNG), the atlas and
the skeleton (JSON) under examples/demo/project/Assets/AssetsPackage/Spine. The character is a
body, a head with two eyes and two arms on a five-bone skeleton, with an "idle" (the body bobs,
the head nods) and a "wave" (the right arm waves) animation. Run it again after changing it."""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "examples", "demo", "project", "Assets", "AssetsPackage", "Spine")
W, H = 64, 32  # the atlas page; every region is drawn at twice the skeleton's units


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def image():
    pixels = [[(0, 0, 0, 0)] * W for _ in range(H)]  # rows from the top

    def fill(x0, y0, w, h, colour):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                pixels[y][x] = colour

    fill(0, 0, 32, 32, (40, 90, 200, 255))      # body: a blue square with a lighter middle
    fill(4, 4, 24, 24, (60, 120, 230, 255))
    fill(10, 20, 12, 4, (250, 250, 250, 255))   # a white belt
    fill(32, 0, 24, 24, (250, 210, 60, 255))    # head: yellow, two eyes and a mouth
    fill(38, 8, 4, 4, (30, 30, 30, 255))
    fill(46, 8, 4, 4, (30, 30, 30, 255))
    fill(40, 16, 8, 2, (180, 60, 40, 255))
    fill(56, 0, 8, 24, (210, 50, 40, 255))      # arm: red
    fill(56, 20, 8, 4, (250, 210, 60, 255))     # with a yellow hand
    return png(W, H, [[c for p in row for c in p] for row in pixels])


ATLAS = {"pages": [{"image": "Spine/Hero.png", "width": W, "height": H, "regions": [
    {"name": "body", "x": 0, "y": 0, "width": 32, "height": 32},
    {"name": "head", "x": 32, "y": 0, "width": 24, "height": 24},
    {"name": "arm", "x": 56, "y": 0, "width": 8, "height": 24}]}]}

EASE = [0.4, 0, 0.6, 1]
SKELETON = {
    "skeleton": {"name": "hero", "width": 40, "height": 60, "atlas": "Spine/Hero.atlas", "scale": 3,
                 "defaultMix": 0.25, "mixes": [{"from": "idle", "to": "wave", "duration": 0.4}]},
    "bones": [
        {"name": "root"},
        {"name": "body", "parent": "root", "y": 10},
        {"name": "head", "parent": "body", "y": 14},
        {"name": "armL", "parent": "body", "x": -9, "y": 6, "rotation": -160},
        {"name": "armR", "parent": "body", "x": 9, "y": 6, "rotation": -20},
    ],
    "slots": [
        {"name": "armL", "bone": "armL", "attachment": "arm"},
        {"name": "body", "bone": "body", "attachment": "body"},
        {"name": "head", "bone": "head", "attachment": "head"},
        {"name": "armR", "bone": "armR", "attachment": "arm"},
    ],
    "skins": [{"name": "default", "attachments": {
        "body": {"body": {"width": 16, "height": 16}},
        "head": {"head": {"width": 12, "height": 12, "y": 4}},
        # the arm's image stands upright with the hand at the bottom: turned to lie along the
        # bone, the hand at its end
        "armL": {"arm": {"width": 4, "height": 12, "x": 5, "rotation": 90}},
        "armR": {"arm": {"width": 4, "height": 12, "x": 5, "rotation": 90}},
    }}],
    "animations": {
        "idle": {"bones": {
            "body": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": EASE},
                                   {"time": 0.6, "x": 0, "y": -1.5, "curve": EASE},
                                   {"time": 1.2, "x": 0, "y": 0}]},
            "head": {"rotate": [{"time": 0, "value": 0, "curve": EASE}, {"time": 0.6, "value": 6, "curve": EASE},
                                {"time": 1.2, "value": 0}]},
            "armL": {"rotate": [{"time": 0, "value": 0, "curve": EASE}, {"time": 0.6, "value": 8, "curve": EASE},
                                {"time": 1.2, "value": 0}]}}},
        "wave": {"bones": {
            "armR": {"rotate": [{"time": 0, "value": 90, "curve": EASE}, {"time": 0.3, "value": 140, "curve": EASE},
                                {"time": 0.6, "value": 90}]},
            "head": {"rotate": [{"time": 0, "value": -8}]}}},
    },
}


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "Hero.png"), "wb") as f:
        f.write(image())
    with open(os.path.join(OUT, "Hero.atlas"), "w") as f:
        json.dump(ATLAS, f, indent=1)
        f.write("\n")
    with open(os.path.join(OUT, "Hero.skeleton"), "w") as f:
        json.dump(SKELETON, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()

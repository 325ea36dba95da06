#!/usr/bin/python3
"""Decodes an animated GIF with Pillow, a decoder of its own, and checks it against PNGs.

    check_gif.py GIF DELAY_MS PNG...

The GIF must loop for ever, have exactly one frame per PNG, each shown for DELAY_MS, and each
frame, as a viewer shows it (composited over the frames before), must equal its PNG pixel for
pixel. Exits 1 with the first difference."""
import sys

from PIL import Image


def fail(message):
    print(message)
    sys.exit(1)


def main():
    gif_path, delay_ms, png_paths = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    gif = Image.open(gif_path)
    if gif.format != "GIF":
        fail(f"{gif_path} is {gif.format}, not a GIF")
    if gif.info.get("loop") != 0:
        fail(f"{gif_path} does not loop for ever: loop is {gif.info.get('loop')}")
    frames = getattr(gif, "n_frames", 1)
    if frames != len(png_paths):
        fail(f"{gif_path} has {frames} frames, expected {len(png_paths)}")
    partial = 0
    for index, png_path in enumerate(png_paths):
        gif.seek(index)
        if gif.info.get("duration") != delay_ms:
            fail(f"frame {index} stays {gif.info.get('duration')} ms, expected {delay_ms}")
        box = gif.tile[0][1] if gif.tile else None
        if box is not None and (box[2] - box[0]) * (box[3] - box[1]) < gif.size[0] * gif.size[1]:
            partial += 1
        shown = gif.convert("RGB")
        expected = Image.open(png_path).convert("RGB")
        if shown.size != expected.size:
            fail(f"frame {index} is {shown.size}, {png_path} is {expected.size}")
        if shown.tobytes() != expected.tobytes():
            a, b = shown.load(), expected.load()
            differ = [(x, y) for y in range(shown.size[1]) for x in range(shown.size[0]) if a[x, y] != b[x, y]]
            x, y = differ[0]
            fail(f"frame {index} differs from {png_path} in {len(differ)} pixels, first ({x},{y}): "
                 f"{a[x, y]} instead of {b[x, y]}")
    print(f"{gif_path}: {frames} frames equal to their PNGs ({partial} encoded as a part of the screen)")


main()

#!/usr/bin/env python3
"""What a crowd leaves behind: N moving balls in a 640x480 frame, bouncing off its borders, all
destroyed after 200 ms (tick 12 or so); the game then plays on empty. Played twice, with and
without the balls also bouncing off each other (a collision event of their type against itself),
it prints the resident memory of each near the end and the difference: the memory that the
collision tests took for the crowd and kept after it was gone.

With --frame-end the balls collide in both games, and the game goes on to an empty second frame
after 400 ms: in one the balls were destroyed in their frame before, in the other they go with the
frame ("next frame", as a level's objects usually go). The difference is what a frame's end keeps
of a crowd that a destroy gives back.

Usage: Bench/crowd_memory.py [--frame-end] BUILD_DIR [N] [TICKS]   (BUILD_DIR holds gvdrun and gvdpack)"""
import json, os, random, subprocess, sys, tempfile, time


def game(n, colliding, destroyed=True, frame_end=False):
    random.seed(1)
    rows = ["".join("abcd"[(x // 8 + y // 8) % 4] for x in range(32)) for y in range(32)]
    ball = [{"object": 0, "x": random.randint(0, 608), "y": random.randint(0, 448)} for _ in range(n)]
    events = [{"conditions": [{"object": 0, "number": -12, "params": [{"border": 15}]}],
               "actions": [{"object": 0, "number": 9}]}]
    if colliding:
        events.append({"conditions": [{"object": 0, "number": -14, "params": [{"object": 0}]}],
                       "actions": [{"object": 0, "number": 9}]})
    # Timer above 200 ms: every ball is destroyed.
    if destroyed:
        events.append({"conditions": [{"object": "timer", "number": -1, "params": [{"time": 200}]}],
                       "actions": [{"object": 0, "number": 24}]})
    frames = [{"name": "Scene", "width": 640, "height": 480, "background": "#000000",
               "maxObjects": min(32767, n + 16), "layers": [{"name": "L", "actives": ball}],
               "events": events}]
    if frame_end:
        # Timer above 400 ms: the next frame, empty, where the game plays on.
        events.append({"conditions": [{"object": "timer", "number": -1, "params": [{"time": 400}]}],
                       "actions": [{"object": "frame", "number": 0}]})
        frames.append({"name": "Empty", "width": 640, "height": 480, "background": "#000000",
                       "layers": [{"name": "L"}], "events": []})
    return {
        "name": "Crowd", "window": {"width": 640, "height": 480}, "frameRate": 60,
        "images": [{"handle": 0, "xSpot": 0, "ySpot": 0,
                    "palette": {"a": "#203080", "b": "#8090F0", "c": "#F09020", "d": "#20A040"}, "rows": rows}],
        "objects": [{"handle": 0, "name": "Ball", "type": "active",
                     "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [0]}]}],
                     "movements": [{"kind": "ball", "speed": 30, "angles": 2,
                                    "startDirections": [2, 6, 10, 14, 18, 22, 26, 30]}]}],
        "frames": frames,
    }


def resident_near_end(gvdrun, path, ticks):
    """The last VmRSS and heap (KiB) read while the game played, sampled every few milliseconds."""
    p = subprocess.Popen([gvdrun, "--headless", "--fixed-step", "--ticks", str(ticks), path],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    last = (0, 0)
    while p.poll() is None:
        try:
            rss = heap = 0
            with open(f"/proc/{p.pid}/status") as f:
                rss = next((int(line.split()[1]) for line in f if line.startswith("VmRSS:")), 0)
            with open(f"/proc/{p.pid}/smaps") as f:
                in_heap = False
                for line in f:
                    if line[0] in "0123456789abcdef" and "-" in line.split()[0]:
                        in_heap = line.rstrip().endswith("[heap]")
                    elif in_heap and line.startswith("Rss:"):
                        heap = int(line.split()[1])
            if rss:
                last = (rss, heap)
        except OSError:
            break
        time.sleep(0.005)
    if p.wait() != 0:
        sys.exit(f"gvdrun failed on {path}")
    return last


def played(build, ticks, forms):
    """The last resident memory and heap (KiB) of each game of `forms` (name: game) played."""
    kib = {}
    with tempfile.TemporaryDirectory() as t:
        for form, g in forms.items():
            src, out = os.path.join(t, form + ".json"), os.path.join(t, form + ".gvd")
            json.dump(g, open(src, "w"))
            subprocess.run([os.path.join(build, "gvdpack"), src, out], check=True, stdout=subprocess.DEVNULL)
            kib[form] = resident_near_end(os.path.join(build, "gvdrun"), out, ticks)
    return kib


def main():
    args = sys.argv[1:]
    frame_end = "--frame-end" in args
    args = [a for a in args if a != "--frame-end"]
    if not args:
        sys.exit(__doc__)
    build = args[0]
    n = int(args[1]) if len(args) > 1 else 10000
    ticks = int(args[2]) if len(args) > 2 else 4000
    if frame_end:
        kib = played(build, ticks, {"destroyed": game(n, True, True, True), "next frame": game(n, True, False, True)})
        (d, dh), (f, fh) = ([v / 1024 for v in kib[form]] for form in ("destroyed", "next frame"))
        print(f"crowd of {n} colliding, {ticks} ticks: resident {f:.1f} MiB left by the next frame, {d:.1f} MiB "
              f"destroyed in its frame: {f - d:+.1f} MiB; heap {fh:.1f} MiB against {dh:.1f} MiB: {fh - dh:+.1f} MiB")
        return
    kib = played(build, ticks, {"moving": game(n, False), "colliding": game(n, True)})
    (m, mh), (c, ch) = ([v / 1024 for v in kib[form]] for form in ("moving", "colliding"))
    print(f"crowd of {n} destroyed, {ticks} ticks: resident {c:.1f} MiB with collisions, {m:.1f} MiB without: "
          f"{c - m:+.1f} MiB; heap {ch:.1f} MiB against {mh:.1f} MiB: {ch - mh:+.1f} MiB")


main()

#!/usr/bin/env python3
"""Measures the pacing of a live mode13 run from its trace (--trace FILE; in a live run the last column is
the real clock in ms).

Per scene: how late each frame came against its due time, due = the scene's first frame + k/fps (median and
worst). Pictures: due when the previous frame's period or hold ended. The whole show: from the first
frame's stamp to the last, against the sum of the scene frames' periods and the picture holds before it.

  scripts/pacing.py TRACE [--fps N] [--hold NAME=MS]... [--time-v FILE]

--time-v reads the output of `/usr/bin/time -v` for the same run and adds its CPU use.
Standard library only.
"""
import argparse
import re
import statistics
import sys

# Every picture holds for 1000 ms; the show waits a further 1000 ms after untitled.tga.
DEFAULT_HOLDS = {"untitled.tga": 2000.0}
PICTURE_HOLD_MS = 1000.0


def read_trace(path):
    """Yields (kind, name, k, ms): kind 'picture' or 'scene'."""
    events = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            parts = line.split()
            if not parts:
                continue
            if len(parts) != 5:
                sys.exit(f"pacing.py: {path}:{n}: not a trace line: {line.rstrip()}")
            if parts[0] == "picture":
                events.append(("picture", parts[1], -1, float(parts[4])))
            else:
                events.append(("scene", parts[0], int(parts[1]), float(parts[4])))
    return events


def cpu_use(path):
    """(cpu seconds, elapsed seconds) from `/usr/bin/time -v` output."""
    text = open(path, encoding="utf-8").read()

    def field(label):
        m = re.search(re.escape(label) + r":\s*([0-9.:]+)", text)
        if not m:
            sys.exit(f"pacing.py: {path}: no '{label}' line")
        return m.group(1)

    cpu = float(field("User time (seconds)")) + float(field("System time (seconds)"))
    seconds = 0.0
    for part in field("Elapsed (wall clock) time (h:mm:ss or m:ss)").split(":"):
        seconds = seconds * 60 + float(part)
    return cpu, seconds


def main():
    ap = argparse.ArgumentParser(description="Pacing of a live mode13 run, from its trace.")
    ap.add_argument("trace")
    ap.add_argument("--fps", type=float, default=70.0, help="the run's --fps (default 70)")
    ap.add_argument("--hold", action="append", default=[], metavar="NAME=MS",
                    help="a picture's hold in ms, when it is not 1000 (untitled.tga: 2000)")
    ap.add_argument("--time-v", metavar="FILE", help="output of /usr/bin/time -v for the same run")
    args = ap.parse_args()

    holds = dict(DEFAULT_HOLDS)
    for h in args.hold:
        name, _, ms = h.partition("=")
        holds[name] = float(ms)
    period = 1000.0 / args.fps

    events = read_trace(args.trace)
    if not events:
        sys.exit("pacing.py: the trace is empty")

    scenes = []  # [name, [lateness...]] in show order
    pictures = []
    due = None  # when the current event was due
    first_of_scene = None
    for i, (kind, name, k, ms) in enumerate(events):
        if i == 0:
            due = ms
        else:
            prev_kind, prev_name = events[i - 1][0], events[i - 1][1]
            due += holds.get(prev_name, PICTURE_HOLD_MS) if prev_kind == "picture" else period
        if kind == "scene":
            if k == 0:
                # The clock starts a scene's count afresh when its first frame comes late.
                due = max(due, ms)
                first_of_scene = ms
                scenes.append([name, []])
            elif first_of_scene is None or not scenes or scenes[-1][0] != name:
                sys.exit(f"pacing.py: {name} {k} does not follow its scene's frame 0")
            due_k = first_of_scene + k * period
            scenes[-1][1].append(ms - due_k)
            due = due_k
        else:
            pictures.append(ms - due)
            due = max(due, ms)

    print(f"{'':16} {'frames':>6} {'median ms':>10} {'worst ms':>10}")
    for name, late in scenes:
        print(f"{name:16} {len(late):6d} {statistics.median(late):10.3f} {max(late):10.3f}")
    if pictures:
        print(f"{'pictures':16} {len(pictures):6d} {statistics.median(pictures):10.3f} {max(pictures):10.3f}")
    all_late = [x for _, late in scenes for x in late]
    if all_late:
        print(f"{'all scene frames':16} {len(all_late):6d} {statistics.median(all_late):10.3f} {max(all_late):10.3f}")

    shown = events[-1][3] - events[0][3]
    expected = 0.0
    for kind, name, _, _ in events[:-1]:
        expected += holds.get(name, PICTURE_HOLD_MS) if kind == "picture" else period
    off = (shown - expected) / expected * 100.0 if expected > 0 else 0.0
    frames = sum(len(late) for _, late in scenes)
    print(f"total: {shown:.1f} ms from first frame to last; due {expected:.1f} ms "
          f"({frames} scene frames at {args.fps:g} fps plus the holds): {off:+.3f} %")

    if args.time_v:
        cpu, elapsed = cpu_use(args.time_v)
        print(f"cpu: {cpu:.2f} s in {elapsed:.2f} s: {cpu / elapsed * 100.0:.1f} % of one core")


if __name__ == "__main__":
    main()

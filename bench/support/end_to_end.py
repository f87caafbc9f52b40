#!/usr/bin/env python3
"""End to end through the tarvex program, beside Python on the same bytes.

    end_to_end.py [--once] TARVEX [RUNNER...]

Reads an 8 MiB file of random bytes into a list of integers with
tvReadBinFile and with Python's list(bytes), each as a fresh process, the two
run in turn seven times and the best of each taken; then reads a 64 MiB text
file whole with tvReadFile and reports the peak memory against the file's
size. RUNNER (e.g. the wine runner and its
prefix) goes before TARVEX; the Python arm always runs natively. Every run
must print what its script computes (the count of the list, the length of
the text), or the run ends with status 1. --once (or TARVEX_BENCH_ONCE=1)
runs each arm once on a tiny file, for those results alone, and judges no
goal. The last line
tells the goals met and missed.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def run(command, expected):
    """Seconds and peak resident bytes of one run of `command`, which must
    print `expected`."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE)
    printed = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"end_to_end: {' '.join(command)} failed with status {status}")
    if printed.replace(b"\r\n", b"\n") != expected.encode():
        sys.exit(f"end_to_end: WRONG RESULT: {' '.join(command)} printed {printed[:80]!r}, not {expected!r}")
    return seconds, usage.ru_maxrss * 1024


def best(command, expected, passes=5):
    runs = [run(command, expected) for _ in range(passes)]
    return min(r[0] for r in runs), max(r[1] for r in runs)


def best_side_by_side(commands, passes=7):
    """Best time and peak of each command, the commands run in turn, so that
    a machine whose speed drifts during the run treats them alike."""
    runs = [[] for _ in commands]
    for _ in range(passes):
        for i, (command, expected) in enumerate(commands):
            runs[i].append(run(command, expected))
    return [(min(r[0] for r in rs), max(r[1] for r in rs)) for rs in runs]


def main():
    arguments = sys.argv[1:]
    once = arguments[:1] == ["--once"]
    if once:
        arguments = arguments[1:]
    once = once or os.environ.get("TARVEX_BENCH_ONCE", "0") not in ("", "0")
    if not arguments:
        sys.exit(__doc__)
    tarvex = arguments
    binary_bytes = (64 << 10) if once else (8 << 20)
    text_bytes = (256 << 10) if once else (64 << 20)
    passes = 1 if once else 7
    met = missed = 0
    folder = tempfile.mkdtemp(prefix="tarvex-end-to-end-")
    try:
        binary = os.path.join(folder, "data.bin")
        with open(binary, "wb") as f:
            f.write(os.urandom(binary_bytes))
        script = os.path.join(folder, "readbin.ls")
        with open(script, "w") as f:
            f.write('x = tvReadBinFile("@/data.bin")\nput count(x)\n')
        empty = os.path.join(folder, "empty.ls")
        with open(empty, "w") as f:
            f.write('put 1\n')
        (start, _), (ours, ours_memory), (python, python_memory) = best_side_by_side([
            (tarvex + ["run", empty, "--movie-path", folder], "-- 1\n"),
            (tarvex + ["run", script, "--movie-path", folder], f"-- {binary_bytes}\n"),
            ([sys.executable, "-c", f"x = list(open({binary!r}, 'rb').read()); print(len(x))"], f"{binary_bytes}\n"),
        ], passes)
        if not once:
            print(f"tvReadBinFile 8 MiB through tarvex: {ours:.3f} s, peak {ours_memory / 2**20:.0f} MiB "
                  f"(a script of one put: {start:.3f} s)")
            print(f"Python list(bytes) of the same file: {python:.3f} s, peak {python_memory / 2**20:.0f} MiB")
            print(f"tarvex as a multiple of Python's speed: {python / ours:.2f}x "
                  f"(goal above 1x: {'met' if ours < python else 'NOT MET'})")
            met, missed = (met + 1, missed) if ours < python else (met, missed + 1)

        text = os.path.join(folder, "data.txt")
        # Written in small pieces: a child's peak counts what this process
        # held when it started the child.
        piece = bytes(range(1, 256)) * 4112
        with open(text, "wb") as f:
            for _ in range(text_bytes // len(piece)):
                f.write(piece)
            f.write(piece[: text_bytes % len(piece)])
        with open(script, "w") as f:
            f.write('x = tvReadFile("@/data.txt")\nput length(x)\n')
        _, base = best(tarvex + ["run", empty, "--movie-path", folder], "-- 1\n", 1 if once else 3)
        _, peak = best(tarvex + ["run", script, "--movie-path", folder], f"-- {text_bytes}\n", 1 if once else 3)
        if not once:
            fits = peak - base <= 2 * text_bytes + (4 << 20)
            print(f"tvReadFile 64 MiB through tarvex: peak {(peak - base) / text_bytes:.2f}x the file above an empty "
                  f"script's {base / 2**20:.0f} MiB (goal at most 2x plus a few MiB: {'met' if fits else 'NOT MET'})")
            met, missed = (met + 1, missed) if fits else (met, missed + 1)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if once:
        print("goals: not judged (run once on a tiny input, for the results)")
    else:
        print(f"goals: {met} met, {missed} missed")


main()

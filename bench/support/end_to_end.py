#!/usr/bin/env python3
"""End to end through the tarvex program, beside Python on the same bytes.

    end_to_end.py TARVEX [RUNNER...]

Reads an 8 MiB file of random bytes into a list of integers with
tvReadBinFile and with Python's list(bytes), each as a fresh process, the two
run in turn seven times and the best of each taken; then reads a 64 MiB text
file whole with tvReadFile and reports the peak memory against the file's
size. RUNNER (e.g. the wine runner and its
prefix) goes before TARVEX; the Python arm always runs natively.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def run(command):
    """Seconds and peak resident bytes of one run of `command`."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"end_to_end: {' '.join(command)} failed with status {status}")
    return seconds, usage.ru_maxrss * 1024


def best(command, passes=5):
    runs = [run(command) for _ in range(passes)]
    return min(r[0] for r in runs), max(r[1] for r in runs)


def best_side_by_side(commands, passes=7):
    """Best time and peak of each command, the commands run in turn, so that
    a machine whose speed drifts during the run treats them alike."""
    runs = [[] for _ in commands]
    for _ in range(passes):
        for i, command in enumerate(commands):
            runs[i].append(run(command))
    return [(min(r[0] for r in rs), max(r[1] for r in rs)) for rs in runs]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tarvex = sys.argv[1:]
    folder = tempfile.mkdtemp(prefix="tarvex-end-to-end-")
    try:
        binary = os.path.join(folder, "data.bin")
        with open(binary, "wb") as f:
            f.write(os.urandom(8 << 20))
        script = os.path.join(folder, "readbin.ls")
        with open(script, "w") as f:
            f.write('x = tvReadBinFile("@/data.bin")\nput count(x)\n')
        empty = os.path.join(folder, "empty.ls")
        with open(empty, "w") as f:
            f.write('put 1\n')
        (start, _), (ours, ours_memory), (python, python_memory) = best_side_by_side([
            tarvex + ["run", empty, "--movie-path", folder],
            tarvex + ["run", script, "--movie-path", folder],
            [sys.executable, "-c", f"x = list(open({binary!r}, 'rb').read()); print(len(x))"],
        ])
        print(f"tvReadBinFile 8 MiB through tarvex: {ours:.3f} s, peak {ours_memory / 2**20:.0f} MiB "
              f"(a script of one put: {start:.3f} s)")
        print(f"Python list(bytes) of the same file: {python:.3f} s, peak {python_memory / 2**20:.0f} MiB")
        print(f"tarvex as a multiple of Python's speed: {python / ours:.2f}x "
              f"(goal above 1x: {'met' if ours < python else 'NOT MET'})")

        text = os.path.join(folder, "data.txt")
        size = 64 << 20
        # Written in small pieces: a child's peak counts what this process
        # held when it started the child.
        piece = bytes(range(1, 256)) * 4112
        with open(text, "wb") as f:
            for _ in range(size // len(piece)):
                f.write(piece)
            f.write(piece[: size % len(piece)])
        with open(script, "w") as f:
            f.write('x = tvReadFile("@/data.txt")\nput length(x)\n')
        _, base = best(tarvex + ["run", empty, "--movie-path", folder], 3)
        _, peak = best(tarvex + ["run", script, "--movie-path", folder], 3)
        print(f"tvReadFile 64 MiB through tarvex: peak {(peak - base) / size:.2f}x the file above an empty "
              f"script's {base / 2**20:.0f} MiB (goal at most 2x plus a few MiB)")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


main()

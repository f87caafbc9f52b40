#!/usr/bin/env python3
"""End to end through the tarvex program, beside Python, Lua and OpenSSL on the same bytes.

    end_to_end.py [--once] TARVEX [RUNNER...]

Every arm is a fresh process; the arms of a row run in turn, several passes,
so that a machine whose speed drifts treats them alike. The rows:

- an 8 MiB file of random bytes read into a list of integers, tvReadBinFile
  beside Python's list(bytes), best of each; Python's own time for the read
  inside its process is given beside its whole process;
- a 64 MiB text file read whole with tvReadFile: the peak memory of the
  tarvex process alone (by /usr/bin/time, which starts it from a process of
  its own size, not from this one), above an empty script's peak;
- 200,000 lines written with tvWriteLine, beside Python's f.write loop and
  Lua's f:write; the file each leaves is checked;
- a 1 GiB text file read whole in a fresh process with tvReadFile, beside
  Python's open(f).read() (which also makes a second copy, the text); 768
  MiB under wine, where 32-bit wine's address space has no room for two
  contiguous blocks of 1 GiB;
- 10 MB enciphered with tarvex encipher and deciphered with tarvex decipher,
  beside openssl enc -bf-ecb and enc -d, each round trip checked, each arm
  writing files that are not there yet.

RUNNER (e.g. the wine runner and its prefix) goes before TARVEX; Python, Lua
and OpenSSL always run natively. Every run must print what its script
computes (the count of the list, the length of the text) and leave the
bytes it is to write, or the run ends with status 1. --once (or
TARVEX_BENCH_ONCE=1) runs each arm once on a tiny file, for those results
alone, and judges no goal. The last line tells the goals met and missed.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

LUA = shutil.which("lua5.4")
OPENSSL = shutil.which("openssl")
TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None

# The whole-process time of 200,000 tvWriteLine lines under wine before the
# writes became one system call each (13.5-14.9 s measured); the goal is at
# least 4 times that speed.
OLD_WINE_LINES_SECONDS = 13.5


class Verdicts:
    """The goals met and missed."""

    def __init__(self):
        self.met = 0
        self.missed = 0

    def judge(self, met):
        if met:
            self.met += 1
        else:
            self.missed += 1
        return "met" if met else "NOT MET"


def run(command, expected, stdin=None, stdout_file=None):
    """Seconds and peak resident bytes of one run of `command`, which must
    print `expected` (nothing is checked when stdout goes to `stdout_file`).
    Whatever it prints after `expected` is given back too."""
    source = open(stdin, "rb") if stdin else None
    sink = open(stdout_file, "wb") if stdout_file else subprocess.PIPE
    try:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=source, stdout=sink)
        printed = child.stdout.read() if child.stdout else b""
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
    finally:
        if source:
            source.close()
        if stdout_file:
            sink.close()
    if status != 0:
        sys.exit(f"end_to_end: {' '.join(command)} failed with status {status}")
    printed = printed.replace(b"\r\n", b"\n").decode("latin-1")
    if stdout_file is None and not printed.startswith(expected):
        sys.exit(f"end_to_end: WRONG RESULT: {' '.join(command)} printed {printed[:80]!r}, not {expected!r}")
    return seconds, usage.ru_maxrss * 1024, printed[len(expected):] if stdout_file is None else ""


def peak_alone(command, expected):
    """The peak resident bytes of `command` alone, measured by /usr/bin/time:
    a child forked from this process would count the pages it shared with
    it at the fork."""
    with tempfile.NamedTemporaryFile("r") as report:
        run([TIME, "-f", "%M", "-o", report.name] + command, expected)
        return int(report.read().split()[-1]) * 1024


def side_by_side(commands, passes):
    """Every run of each command, the commands run in turn. Each command is
    (arguments, expected output) or a function of no arguments that runs
    its arm and gives run()'s triple."""
    runs = [[] for _ in commands]
    for _ in range(passes):
        for i, command in enumerate(commands):
            runs[i].append(command() if callable(command) else run(*command))
    return runs


def spread(seconds):
    """Fastest, median and slowest of the times, as a text."""
    s = sorted(seconds)
    return f"{s[0]:.3f} / {s[len(s) // 2]:.3f} / {s[-1]:.3f} s"


def python_timed(body, result):
    """A Python program that runs `body`, prints `result`, then on a line of
    its own the seconds the body took inside the process."""
    return (f"import sys, time\nstart = time.perf_counter()\n{body}\nseconds = time.perf_counter() - start\n"
            f"print({result})\nprint(seconds)\n")


def write_repeated(path, piece, size):
    """A file of `size` bytes, `piece` over and over, written a piece at a
    time: a child's peak would count what this process held at its start."""
    with open(path, "wb") as f:
        for _ in range(size // len(piece)):
            f.write(piece)
        f.write(piece[: size % len(piece)])
    return path


def write_script(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def read_binary_row(tarvex, folder, once, verdicts):
    """tvReadBinFile of 8 MiB beside Python's list(bytes)."""
    binary_bytes = (64 << 10) if once else (8 << 20)
    passes = 1 if once else 7
    binary = os.path.join(folder, "data.bin")
    with open(binary, "wb") as f:
        f.write(os.urandom(binary_bytes))
    script = write_script(folder, "readbin.ls", 'x = tvReadBinFile("@/data.bin")\nput count(x)\n')
    empty = write_script(folder, "empty.ls", 'put 1\n')
    python = python_timed(f"x = list(open({binary!r}, 'rb').read())", "len(x)")
    start, ours, theirs = side_by_side([
        (tarvex + ["run", empty, "--movie-path", folder], "-- 1\n"),
        (tarvex + ["run", script, "--movie-path", folder], f"-- {binary_bytes}\n"),
        ([sys.executable, "-c", python], f"{binary_bytes}\n"),
    ], passes)
    if once:
        return
    best = min(r[0] for r in ours)
    python_best = min(r[0] for r in theirs)
    inside = min(float(r[2]) for r in theirs)
    print(f"tvReadBinFile 8 MiB through tarvex, whole process: {spread([r[0] for r in ours])}, "
          f"peak {max(r[1] for r in ours) / 2**20:.0f} MiB (a script of one put: {min(r[0] for r in start):.3f} s)")
    print(f"Python list(bytes) of the same file, whole process: {spread([r[0] for r in theirs])}; "
          f"the read and the list alone, inside the process: {spread([float(r[2]) for r in theirs])}")
    print(f"tarvex's whole process as a multiple of Python's whole process: {python_best / best:.2f}x "
          f"(goal above 1x: {verdicts.judge(best < python_best)})")
    print(f"tarvex's whole process as a multiple of Python's read alone: {inside / best:.2f}x")


def text_peak_row(tarvex, folder, once, verdicts):
    """The peak memory of tvReadFile of 64 MiB, the tarvex process alone."""
    if not TIME:
        print("tvReadFile peak: not measured, /usr/bin/time is missing (scripts/setup installs it)")
        return
    text_bytes = (256 << 10) if once else (64 << 20)
    write_repeated(os.path.join(folder, "data.txt"), bytes(range(1, 256)) * 4112, text_bytes)
    script = write_script(folder, "readtext.ls", 'x = tvReadFile("@/data.txt")\nput length(x)\n')
    empty = os.path.join(folder, "empty.ls")
    passes = 1 if once else 3
    base = max(peak_alone(tarvex + ["run", empty, "--movie-path", folder], "-- 1\n") for _ in range(passes))
    peak = max(peak_alone(tarvex + ["run", script, "--movie-path", folder], f"-- {text_bytes}\n")
               for _ in range(passes))
    if once:
        return
    fits = peak - base <= 2 * text_bytes + (4 << 20)
    print(f"tvReadFile 64 MiB through tarvex: peak of the process alone {peak / 2**20:.0f} MiB, "
          f"{(peak - base) / text_bytes:.2f}x the file above an empty script's {base / 2**20:.0f} MiB "
          f"(goal at most 2x plus a few MiB: {verdicts.judge(fits)})")


def write_lines_row(tarvex, folder, once, verdicts, wine):
    """200,000 lines by tvWriteLine beside Python's f.write and Lua's f:write."""
    lines = 200 if once else 200_000
    passes = 1 if once else 5
    expected = "".join(f"line number {i}\n" for i in range(1, lines + 1)).encode()
    script = write_script(folder, "writelines.ls",
                          f'f = tvGetFile("@/lines-tarvex.txt", "w")\ntvReturnStyle("Unix")\n'
                          f'repeat with i = 1 to {lines}\n  tvWriteLine(f, "line number " & i)\nend repeat\n'
                          f'tvCloseFile(f)\nput tvFileResult()\n')
    python = python_timed(f"f = open({os.path.join(folder, 'lines-python.txt')!r}, 'w')\n"
                          f"for i in range(1, {lines + 1}):\n    f.write('line number %d\\n' % i)\nf.close()", "0")
    lua_script = write_script(folder, "writelines.lua",
                              f'local f = io.open("{os.path.join(folder, "lines-lua.txt")}", "w")\n'
                              f'for i = 1, {lines} do f:write("line number ", i, "\\n") end\nf:close()\nprint(0)\n')

    def arm(command, expected_output, written):
        def go():
            path = os.path.join(folder, written)
            if os.path.exists(path):
                os.remove(path)
            result = run(command, expected_output)
            with open(path, "rb") as f:
                if f.read() != expected:
                    sys.exit(f"end_to_end: WRONG RESULT: {' '.join(command)} did not leave the {lines} lines")
            return result
        return go

    arms = [arm(tarvex + ["run", script, "--movie-path", folder], "-- 0\n", "lines-tarvex.txt"),
            arm([sys.executable, "-c", python], "0\n", "lines-python.txt")]
    if LUA:
        arms.append(arm([LUA, lua_script], "0\n", "lines-lua.txt"))
    runs = side_by_side(arms, passes)
    if once:
        return
    ours = min(r[0] for r in runs[0])
    python_best = min(r[0] for r in runs[1])
    print(f"{lines:,} lines by tvWriteLine through tarvex, whole process: {spread([r[0] for r in runs[0]])}")
    print(f"Python's f.write loop, whole process: {spread([r[0] for r in runs[1]])}; "
          f"the loop alone, inside the process: {spread([float(r[2]) for r in runs[1]])}")
    if LUA:
        print(f"Lua's f:write loop, whole process: {spread([r[0] for r in runs[2]])}: "
              f"tarvex {min(r[0] for r in runs[2]) / ours:.2f}x Lua's speed")
    else:
        print("Lua's f:write loop: not run, lua5.4 is missing (scripts/setup installs it)")
    if wine:
        print(f"tarvex as a multiple of Python's speed: {python_best / ours:.2f}x")
        print(f"tarvex.exe under wine as a multiple of its old speed ({OLD_WINE_LINES_SECONDS} s): "
              f"{OLD_WINE_LINES_SECONDS / ours:.2f}x (goal at least 4x: "
              f"{verdicts.judge(OLD_WINE_LINES_SECONDS / ours >= 4)})")
    else:
        print(f"tarvex as a multiple of Python's speed: {python_best / ours:.2f}x "
              f"(goal at least 0.5x: {verdicts.judge(python_best / ours >= 0.5)})")


def whole_read_row(tarvex, folder, once, verdicts, wine):
    """A 1 GiB text file read whole, each read in a fresh process, tvReadFile
    beside Python's open(f).read(). Under wine 768 MiB: the program holds
    the library's block and the script's text of the file at once, and
    tarvex.exe, though large-address aware, runs in 32-bit wine's address
    space, where wine's own libraries leave no room for two blocks of 1 GiB
    (900 MiB still fits, 1000 MiB does not)."""
    text_bytes = (1 << 20) if once else (768 << 20) if wine else (1 << 30)
    size = f"{text_bytes >> 20} MiB" if text_bytes < (1 << 30) else "1 GiB"
    passes = 1 if once else 5
    line = (b"abcdefghij klmnopqrstuvwxyz ABCDEFGHIJ KLMNOPQRSTUVWXYZ 0123456789 " * 2)[:127] + b"\n"
    text = write_repeated(os.path.join(folder, "big.txt"), line * 8192, text_bytes)
    script = write_script(folder, "readbig.ls", 'x = tvReadFile("@/big.txt")\nput length(x)\n')
    python = python_timed(f"x = open({text!r}).read()", "len(x)")
    ours, theirs = side_by_side([
        (tarvex + ["run", script, "--movie-path", folder], f"-- {text_bytes}\n"),
        ([sys.executable, "-c", python], f"{text_bytes}\n"),
    ], passes)
    os.remove(text)
    if once:
        return
    best = min(r[0] for r in ours)
    python_best = min(r[0] for r in theirs)
    print(f"tvReadFile of {size} in a fresh tarvex, whole process: {spread([r[0] for r in ours])}")
    print(f"Python open(f).read() of the same file, whole process: {spread([r[0] for r in theirs])}; "
          f"the read alone, inside the process: {spread([float(r[2]) for r in theirs])}")
    print(f"tarvex as a multiple of Python's speed: {python_best / best:.2f}x "
          f"(goal at least 1x: {verdicts.judge(best <= python_best)})")


def cipher_row(tarvex, folder, once, verdicts):
    """10 MB through tarvex encipher and decipher beside openssl enc -bf-ecb."""
    if not OPENSSL:
        print("encipher and decipher beside openssl: not run, openssl is missing (scripts/setup installs it)")
        return
    text_bytes = (64 << 10) if once else 10_000_000
    passes = 1 if once else 7
    plain = os.path.join(folder, "plain.txt")
    # No zero byte: a text ends at its first one.
    content = os.urandom(text_bytes).translate(bytes(b % 255 + 1 for b in range(256)))
    with open(plain, "wb") as f:
        f.write(content)
    # Sixteen bytes, the key length openssl's Blowfish takes from -K.
    key = "sixteen byte key"
    hex_key = key.encode().hex()
    # OpenSSL 3 keeps Blowfish in its legacy provider.
    providers = ["-provider", "legacy", "-provider", "default"]
    probe = subprocess.run([OPENSSL, "enc", "-bf-ecb", "-K", hex_key] + providers, input=b"x",
                           capture_output=True)
    if probe.returncode != 0:
        providers = []
    enciphered, deciphered = os.path.join(folder, "plain.tv"), os.path.join(folder, "plain.out")
    ossl_enc, ossl_dec = os.path.join(folder, "plain.bf"), os.path.join(folder, "plain.bfout")

    def round_trip(encipher, decipher, written):
        def go():
            # Both arms write new files: an old one's pages would serve one
            # arm's writes and not the other's.
            for path in written:
                if os.path.exists(path):
                    os.remove(path)
            first = encipher()
            second = decipher()
            with open(written[-1], "rb") as f:
                if f.read() != content:
                    sys.exit(f"end_to_end: WRONG RESULT: the round trip into {written[-1]} did not give the text back")
            return first[0] + second[0], max(first[1], second[1]), ""
        return go

    ours = round_trip(lambda: run(tarvex + ["encipher", enciphered, "--key", key], "", stdin=plain),
                      lambda: run(tarvex + ["decipher", enciphered, "--key", key], "", stdout_file=deciphered),
                      [enciphered, deciphered])
    theirs = round_trip(
        lambda: run([OPENSSL, "enc", "-bf-ecb", "-K", hex_key, "-in", plain, "-out", ossl_enc] + providers, ""),
        lambda: run([OPENSSL, "enc", "-d", "-bf-ecb", "-K", hex_key, "-in", ossl_enc, "-out", ossl_dec] + providers,
                    ""),
        [ossl_enc, ossl_dec])
    runs = side_by_side([ours, theirs], passes)
    if once:
        return
    best, openssl_best = min(r[0] for r in runs[0]), min(r[0] for r in runs[1])
    print(f"10 MB through tarvex encipher, then decipher: {spread([r[0] for r in runs[0]])}")
    print(f"the same through openssl enc -bf-ecb, then enc -d: {spread([r[0] for r in runs[1]])}")
    print(f"tarvex as a multiple of openssl's speed: {openssl_best / best:.2f}x "
          f"(goal at least 2x: {verdicts.judge(openssl_best / best >= 2)})")


def main():
    arguments = sys.argv[1:]
    once = arguments[:1] == ["--once"]
    if once:
        arguments = arguments[1:]
    once = once or os.environ.get("TARVEX_BENCH_ONCE", "0") not in ("", "0")
    if not arguments:
        sys.exit(__doc__)
    tarvex = arguments
    wine = any("wine" in part for part in tarvex)
    verdicts = Verdicts()
    folder = tempfile.mkdtemp(prefix="tarvex-end-to-end-")
    try:
        read_binary_row(tarvex, folder, once, verdicts)
        text_peak_row(tarvex, folder, once, verdicts)
        write_lines_row(tarvex, folder, once, verdicts, wine)
        whole_read_row(tarvex, folder, once, verdicts, wine)
        cipher_row(tarvex, folder, once, verdicts)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if once:
        print("goals: not judged (run once on a tiny input, for the results)")
    else:
        print(f"goals: {verdicts.met} met, {verdicts.missed} missed")


main()

#!/usr/bin/env python3
"""Scripts through the tarvex program beside Python 3 and Lua 5.4 on the same work.

    script_speed.py [--once] TARVEX [RUNNER...]

Each workload is one script per language doing the same work on the same
bytes. The three run in turn, each as a fresh process, several passes, and
the best time of each is taken, so a machine whose speed drifts treats them
alike. Times are whole processes; the start-up of each (an empty script) is
given beside them. RUNNER (e.g. the wine runner and its prefix) goes before
TARVEX; Python and Lua always run natively, so under wine the rows compare
tarvex.exe under wine with native Python and Lua.

The speed rows are sized so that Python's run takes about a second or more;
the growth rows run each workload at sizes ten times apart and give the time
of each step over the one before (linear work gives about 10x). Every run
must print the number its script computes, the same in all three languages,
or the run ends with status 1. --once (or TARVEX_BENCH_ONCE=1) runs each
workload once at tiny sizes, for those results alone, and judges no goal.
The last line tells the goals met and missed.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

LUA = shutil.which("lua5.4")


def run(command, cwd):
    """Seconds, peak resident bytes and the printed result of one run of
    `command`: its last line, without put's "-- " and quotes."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, cwd=cwd)
    printed = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"script_speed: {' '.join(command)} failed with status {status}")
    lines = printed.decode("latin-1").replace("\r\n", "\n").strip().split("\n")
    result = lines[-1].removeprefix("-- ").strip('"').replace("\t", " ")
    return seconds, usage.ru_maxrss * 1024, result


class Bench:
    def __init__(self, tarvex, folder, passes, once):
        self.tarvex = tarvex
        self.once = once
        wine = any("wine" in part for part in tarvex)
        # Under wine only tarvex.exe runs under wine: the labels say so.
        self.arms = ["tarvex.exe under wine", "native Python", "native Lua"] if wine else ["tarvex", "Python",
                                                                                         "Lua"]
        self.folder = folder
        self.passes = passes
        self.goals = []

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def commands(self, name, lingo, python, lua, wrap=True):
        """The three programs of one workload, as commands. Python's runs
        inside a function, where its variables are fastest (and s += x
        appends in place)."""
        if wrap:
            python = "def main():\n" + "".join("    " + line + "\n" for line in python.splitlines()) + "main()\n"
        commands = [self.tarvex + ["run", self.write(name + ".ls", lingo), "--movie-path", self.folder],
                    [sys.executable, self.write(name + ".py", python)]]
        if LUA:
            commands.append([LUA, self.write(name + ".lua", lua)])
        return commands

    def best(self, commands):
        """Best time and largest peak of each command, run in turn; every run
        must print what the first printed."""
        runs = [[] for _ in commands]
        for _ in range(self.passes):
            for i, command in enumerate(commands):
                runs[i].append(run(command, self.folder))
        expected = runs[0][0][2]
        for command, rs in zip(commands, runs):
            for r in rs:
                if r[2] != expected:
                    sys.exit(f"script_speed: WRONG RESULT: {' '.join(command)} printed {r[2][:80]!r}, "
                             f"not {expected!r}")
        return [(min(r[0] for r in rs), max(r[1] for r in rs)) for rs in runs]

    def goal(self, text, met):
        if self.once:
            return
        self.goals.append((f"{text}: {'met' if met else 'NOT MET'}", met))


def speed_rows(b, quick):
    scale = 1000 if quick else 1
    lines = 3_000_000 // scale
    with open(os.path.join(b.folder, "lines.txt"), "w") as f:
        for i in range(lines):
            f.write(f"line {i} of the file, with some words in it\n")
    data_bytes = (8 << 20) // scale
    with open(os.path.join(b.folder, "data.bin"), "wb") as f:
        f.write(os.urandom(data_bytes))
    turns = 20_000_000 // scale
    calls = 6_000_000 // scale

    rows = [
        ("line loop", f"{lines:,} lines read with tvReadLine and tvFileResult, counting lines and characters "
         "(Python: for line in f; Lua: io.lines)",
         """on startMovie
  f = tvGetFile("@/lines.txt", "r")
  n = 0
  c = 0
  repeat while TRUE
    s = tvReadLine(f)
    if tvFileResult() <> 0 then exit repeat
    n = n + 1
    c = c + length(s)
  end repeat
  tvCloseFile(f)
  put n && c
end
""",
         """n = c = 0
for line in open("lines.txt"):
    n += 1
    c += len(line) - 1
print(n, c)
""",
         """local n, c = 0, 0
for line in io.lines("lines.txt") do
  n = n + 1
  c = c + #line
end
print(n, c)
"""),
        ("counting loop", f"x = x + 1, {turns:,} turns of a counted loop",
         f"""x = 0
repeat with i = 1 to {turns}
  x = x + 1
end repeat
put x
""",
         f"""x = 0
for i in range(1, {turns} + 1):
    x = x + 1
print(x)
""",
         f"""local x = 0
for i = 1, {turns} do
  x = x + 1
end
print(x)
"""),
        ("handler calls", f"{calls:,} calls of a one-line handler",
         f"""on one a
  return a + 1
end
on startMovie
  x = 0
  repeat with i = 1 to {calls}
    x = one(x)
  end repeat
  put x
end
""",
         f"""def one(a):
    return a + 1
x = 0
for i in range({calls}):
    x = one(x)
print(x)
""",
         f"""local function one(a)
  return a + 1
end
local x = 0
for i = 1, {calls} do
  x = one(x)
end
print(x)
"""),
        ("method loop", f"tvReadUByte over {data_bytes >> 20} MiB, summing the bytes (Python: f.read(1); "
         "Lua: f:read(1))",
         f"""on startMovie
  f = tvGetFile("@/data.bin", "r")
  n = {data_bytes}
  t = 0
  repeat with i = 1 to n
    t = t + tvReadUByte(f)
  end repeat
  tvCloseFile(f)
  put t
end
""",
         """t = 0
with open("data.bin", "rb") as f:
    while True:
        b = f.read(1)
        if not b:
            break
        t += b[0]
print(t)
""",
         """local f = io.open("data.bin", "rb")
local t = 0
while true do
  local b = f:read(1)
  if not b then break end
  t = t + b:byte()
end
f:close()
print(t)
"""),
    ]
    start = b.best(b.commands("empty", "put 1\n", "print(1)\n", "print(1)\n"))
    arms = b.arms
    print(f"start-up (an empty script): {arms[0]} {start[0][0]:.3f} s, {arms[1]} {start[1][0]:.3f} s" +
          (f", {arms[2]} {start[2][0]:.3f} s" if LUA else ""))
    results = {}
    for name, label, lingo, python, lua in rows:
        times = [t for t, _ in b.best(b.commands(name.replace(" ", "_"), lingo, python, lua))]
        results[name] = times
        line = f"{name}: {label}\n    {arms[0]} {times[0]:.3f} s, {arms[1]} {times[1]:.3f} s"
        if LUA:
            line += f", {arms[2]} {times[2]:.3f} s"
        line += f"; {arms[0]} {times[1] / times[0]:.2f}x {arms[1]}'s speed"
        if LUA:
            line += f", {times[2] / times[0]:.2f}x {arms[2]}'s"
        print(line)
    for name in ("counting loop", "handler calls", "method loop"):
        t = results[name]
        b.goal(f"{name}: {arms[0]} at least 2x {arms[1]} ({t[1] / t[0]:.2f}x)", t[1] / t[0] >= 2)
    t = results["line loop"]
    b.goal(f"line loop: {arms[0]} at least {arms[1]}'s speed ({t[1] / t[0]:.2f}x)", t[1] / t[0] >= 1)
    if LUA:
        b.goal(f"line loop: {arms[0]} at least 0.5x {arms[2]}'s speed ({t[2] / t[0]:.2f}x)", t[2] / t[0] >= 0.5)


def growth_rows(b, quick):
    """Each workload at sizes ten times apart: the time of every step."""
    def steps(sizes):
        return [n // 1000 for n in sizes[:2]] if quick else sizes

    def row(name, label, sizes, make, wrap=True):
        times = [[] for _ in range(3 if LUA else 2)]
        peaks = [[] for _ in times]
        for n in steps(sizes):
            lingo, python, lua = make(n)
            for i, (t, peak) in enumerate(b.best(b.commands(f"{name}_{n}", lingo, python, lua, wrap))):
                times[i].append(t)
                peaks[i].append(peak)
        shown = steps(sizes)
        print(f"{name}: {label}, n = " + ", ".join(f"{n:,}" for n in shown))
        for arm, ts in zip(b.arms, times):
            growth = ", ".join(f"{ts[i] / ts[i - 1]:.1f}x" for i in range(1, len(ts)))
            print(f"    {arm}: " + ", ".join(f"{t:.3f} s" for t in ts) + f" (each step: {growth})")
        return times, peaks

    times, _ = row("appends", "put x after s, n appends of 8 bytes (Python: s += x; Lua: a table and "
                   "table.concat, as Lua's manual advises)", [10_000, 100_000, 1_000_000],
                   lambda n: (f'''s = ""
repeat with i = 1 to {n}
  put "abcdefgh" after s
end repeat
put length(s)
''', f'''s = ""
for i in range({n}):
    s += "abcdefgh"
print(len(s))
''', f'''local t = {{}}
for i = 1, {n} do t[#t + 1] = "abcdefgh" end
print(#table.concat(t))
'''))
    ours = times[0]
    b.goal("appends: each 10x step at most about 10x (" + ", ".join(
        f"{ours[i] / ours[i - 1]:.1f}x" for i in range(1, len(ours))) + ")",
        all(ours[i] / ours[i - 1] < 15 for i in range(1, len(ours))))
    b.goal(f"appends: 10^6 at least as fast as {b.arms[1]}'s s += x ({times[1][-1] / ours[-1]:.2f}x)",
           ours[-1] <= times[1][-1])

    times, _ = row("line i of s", "line i of s for every line of a text of n lines (Python: s.split once, "
                   "then [i]; Lua: a table of the lines)", [10_000, 100_000, 1_000_000],
                   lambda n: (f'''s = ""
repeat with i = 1 to {n}
  put "line" && i & RETURN after s
end repeat
c = 0
repeat with i = 1 to {n}
  c = c + length(line i of s)
end repeat
put c
''', f'''s = "".join("line %d\\r" % i for i in range(1, {n} + 1))
lines = s.split("\\r")
c = 0
for i in range(1, {n} + 1):
    c += len(lines[i - 1])
print(c)
''', f'''local t = {{}}
for i = 1, {n} do t[#t + 1] = "line " .. i .. "\\r" end
local s = table.concat(t)
local lines = {{}}
for l in s:gmatch("([^\\r]*)\\r") do lines[#lines + 1] = l end
local c = 0
for i = 1, {n} do c = c + #lines[i] end
print(c)
'''))
    ours = times[0]
    b.goal("line i of s: each 10x step at most about 10x (" + ", ".join(
        f"{ours[i] / ours[i - 1]:.1f}x" for i in range(1, len(ours))) + ")",
        all(ours[i] / ours[i - 1] < 15 for i in range(1, len(ours))))

    times, _ = row("property list", "n names set with p[#k] = v (made with symbol()) and read back with "
                   "getaProp, the values summed (Python: a dict; Lua: a table)", [10_000, 100_000, 1_000_000],
                   lambda n: (f'''p = [:]
repeat with i = 1 to {n}
  p[symbol("k" & i)] = i mod 1000
end repeat
t = 0
repeat with i = 1 to {n}
  t = t + getaProp(p, symbol("k" & i))
end repeat
put t
''', f'''p = {{}}
for i in range(1, {n} + 1):
    p["k" + str(i)] = i % 1000
t = 0
for i in range(1, {n} + 1):
    t += p["k" + str(i)]
print(t)
''', f'''local p = {{}}
for i = 1, {n} do p["k" .. i] = i % 1000 end
local t = 0
for i = 1, {n} do t = t + p["k" .. i] end
print(t)
'''))
    ours = times[0]
    b.goal("property list: each 10x step at most about 10x (" + ", ".join(
        f"{ours[i] / ours[i - 1]:.1f}x" for i in range(1, len(ours))) + ")",
        all(ours[i] / ours[i - 1] < 15 for i in range(1, len(ours))))

    sizes = [10_000, 100_000, 1_000_000]
    times, peaks = row("reading a script", "a script of n lines x = 1, read and run (Python and Lua the "
                       "same lines)", sizes,
                       lambda n: ("x = 1\n" * n, "x = 1\n" * n, "x = 1\n" * n), wrap=False)
    _, base = b.best([b.tarvex + ["run", b.write("empty.ls", "put 1\n")]])[0]
    ours = times[0]
    shown = steps(sizes)
    # The peak of a process under wine is wine's, not the program's alone.
    print(f"    {b.arms[0]}'s peak above an empty script's, per byte of script: " + ", ".join(
        f"{max(p - base, 0) / (6 * n):.1f}" for p, n in zip(peaks[0], shown)))
    b.goal("reading a script: each 10x step at most about 10x (" + ", ".join(
        f"{ours[i] / ours[i - 1]:.1f}x" for i in range(1, len(ours))) + ")",
        all(ours[i] / ours[i - 1] < 15 for i in range(1, len(ours))))
    b.goal(f"reading a script: peak at most a few times its size ({(peaks[0][-1] - base) / (6 * shown[-1]):.1f}x)",
           (peaks[0][-1] - base) / (6 * shown[-1]) <= 8)

    times, _ = row("handlers", "a script of n handlers, read (Python: def; Lua: function)",
                   [10_000, 100_000], lambda n: (
                       "".join(f"on h{i}\nend\n" for i in range(n)) + "put 1\n",
                       "".join(f"def h{i}():\n    pass\n" for i in range(n)) + "print(1)\n",
                       "".join(f"function h{i}() end\n" for i in range(n)) + "print(1)\n"), wrap=False)
    ours = times[0]
    if len(ours) > 1:
        b.goal(f"handlers: a 10x step at most about 10x ({ours[1] / ours[0]:.1f}x)", ours[1] / ours[0] < 15)


def main():
    args = sys.argv[1:]
    quick = args[:1] == ["--once"]
    if quick:
        args = args[1:]
    quick = quick or os.environ.get("TARVEX_BENCH_ONCE", "0") not in ("", "0")
    if not args:
        sys.exit(__doc__)
    folder = tempfile.mkdtemp(prefix="tarvex-script-speed-")
    try:
        # The programs run in the scratch folder: paths given become absolute.
        command = [os.path.abspath(a) if os.path.exists(a) else a for a in args]
        b = Bench(command, folder, 1 if quick else 3, quick)
        if not LUA:
            print("lua5.4 is not installed: the Lua arm is left out (scripts/setup installs it)")
        speed_rows(b, quick)
        growth_rows(b, quick)
        for text, _ in b.goals:
            print("    " + text)
        met = sum(1 for _, m in b.goals if m)
        print(f"goals: {met} met, {len(b.goals) - met} missed")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


main()

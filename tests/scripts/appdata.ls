-- test: posix-only
-- A bare name lands in the --appdata folder, an "@/" name in the --movie-path
-- folder; the test runner puts both side by side.
f = tvGetFile("bare.txt", "w")
put tvWriteText(f, "written by bare name")
tvCloseFile(f)
g = tvGetFile("@/../appdata/bare.txt", "r")
put tvReadText(g, 100)
tvCloseFile(g)

-- test: --product Authorware
-- A host that is not Director has no path service, so "@" is not expanded:
-- "@/x.txt" is then a folder named "@" in the current folder.
f = tvGetFile("@/x.txt", "w")
put tvWriteText(f, "not expanded")
tvCloseFile(f)
g = tvGetFile("./@/x.txt", "r")
put tvReadText(g, 100)
tvCloseFile(g)

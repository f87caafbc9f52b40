-- After 51 reads that ended with a bad record, tvReadList reads no more
-- files for as long as the Xtra stays loaded, and leaves tvFileResult alone.
put tvWriteList("@/good.lst", [#ok: 1], "key")
repeat with i = 1 to 51
  bad = tvReadList("@/good.lst", "not the key")
end repeat
put bad
put tvFileResult()
put tvReadList("@/missing.lst")
put tvFileResult()
put tvReadList("@/good.lst", "key")
put tvFileResult()

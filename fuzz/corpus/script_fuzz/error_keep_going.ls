-- test: --keep-going
-- With --keep-going each error is reported and the next statement runs.
put 1 / 0
put [1, 2][3]
noSuchMethod(1)
put "abc" + 1
repeat with i = 1 to 2
  put getProp([#a: 1], #b)
  put i
end repeat
put "the end"

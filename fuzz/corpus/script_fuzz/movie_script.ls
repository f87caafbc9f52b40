global gScores
on startMovie
  gScores = [:]
  put addUp(3, 4)
  settings = "name=Ann" & RETURN & "level=3" & RETURN
  repeat with i = 1 to the number of lines in settings
    l = line i of settings
    at = offset("=", l)
    gScores[symbol(chars(l, 1, at - 1))] = value(chars(l, at + 1, l.length))
  end repeat
  put gScores
  put gScores.level + 1
  case gScores[#name] of
    "bob": put "bob"
    "ann", "joe":
      put "ann or joe"
    otherwise put "other"
  end case
  s = "a,b,c"
  put "x" into item 5 of s
  put s
  put the last item of s && the number of items in s
  repeat with x in [1, 2, 3]
    if x = 2 then next repeat
    put x
  end repeat
  put numToChar(27) & "[2J"
end

on addUp a, b
  return a + b
end

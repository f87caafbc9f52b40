-- Control: case with value lists and otherwise, repeat with in, down to, next and exit repeat.
repeat with x in ["a", 2, #c, "z"]
  case x of
    "a", "b": put "a or b"
    2:
      put "two"
      put "still two"
    #c: put "symbol c"
    otherwise
      put "other:" && x
  end case
end repeat
total = 0
repeat with i = 10 down to 1
  if i mod 2 = 0 then next repeat
  if i < 4 then exit repeat
  total = total + i
end repeat
put total
repeat with item in [:]
  put "never"
end repeat
n = 5
if n = 1 then
  put "one"
else if n = 5 then
  put "five"
else if n = 5 then
  put "not reached"
else
  put "other"
end if
if n = 1 then put "one" else if n = 2 then put "two" else put "neither"
if n = 1 then put "one"
else if n = 5 then put "five, from the line below"
else put "neither"
repeat with i = 1 to 2
  if i = 1 then put "first"
  else
    put "not first"
  end if
end repeat

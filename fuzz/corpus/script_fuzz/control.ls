-- Statements: assignment, if, the repeat loops, exit and next repeat.
x = 10
set y = 20
set z to x + y
put z
if z = 30 then put "single-line if"
if z > 100 then put "not printed"
if z > 100 then
  put "not printed"
else if z > 20 then
  put "else if"
else
  put "not printed"
end if
repeat with i = 1 to 3
  put i
end repeat
repeat with i = 3 down to 1
  put i * 10
end repeat
repeat with i = 1 to 0
  put "never"
end repeat
total = 0
repeat with i = 1 to 100
  if i mod 2 = 1 then next repeat
  if i > 10 then exit repeat
  total = total + i
end repeat
put total
n = 1
repeat while n < 1000
  n = n * 2
end repeat
put n
REPEAT WITH Count = 1 TO 2 -- names and keywords ignore case
  PUT count
END REPEAT
if n > 1000 then put "one-line if" else put "one-line else"

-- Handlers: parameters, return, missing arguments, recursion, globals, both call forms.
-- test: --keep-going
on addUp a, b
  return a + b
end

on describe x
  if voidP(x) then return "nothing"
  return "got" && x
end describe

on factorial n
  if n <= 1 then return 1
  return n * factorial(n - 1)
end

on remember value
  global gSeen
  append gSeen, value
end

on setsLocal
  secret = 1
  put secret
end

on undeclared
  put gOther
end

on early
  put "before exit"
  exit
  put "never"
end

global gSeen
gSeen = []
put addUp(2, 3)
put describe()
put describe(7)
put factorial(10)
remember 1
remember("two")
put gSeen
early
put addUp(1, 2, 99)
setsLocal
put secret
gOther = 1
undeclared
put forever()
on forever
  return forever()
end
on optional fileName
  if paramCount() < 2 then return fileName && "without a key"
  return fileName && "with key" && param(2)
end
put optional("a.txt")
put optional("a.txt", "secret")

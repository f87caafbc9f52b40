-- Lists are shared by reference; the built-ins that work on them.
a = [1, 2]
b = a
append(b, 3)
put a
put count(a)
put a[2]
put getAt(a, 3)
p = [:]
addProp(p, #name, "Tarvex")
addProp(p, "size", 49)
put p
put getProp(p, #name)
put p[2]
nested = [a, p]
append(a, 4)
put nested
put [length("four"), charToNum("A"), string(12), string(1.5), integer("42"), integer(2.6), float(3)]
put voidP(VOID)

-- Lists and property lists: access, change, search, and shared references.
-- test: --keep-going
l = [10, 20, 30]
put [l[2], getAt(l, 3), count(l), l.count, getLast(l), getLast([])]
l[2] = 21
setAt(l, 5, 50)
put l
append l, 60
add(l, 70)
addAt(l, 1, 5)
deleteAt(l, 2)
put l
put [getPos(l, 30), getPos(l, 99), getOne(l, 50)]
deleteOne(l, 30)
put l
p = [#name: "ann", #age: 30]
put [p[#name], p.age, p[2], getaProp(p, #zip), getProp(p, #age)]
p[#age] = 31
p[#city] = "Oslo"
setaProp(p, #zip, 1234)
addProp(p, #tag, "x")
put p
put [getPropAt(p, 1), getOne(p, 31), getPos(p, "Oslo")]
deleteProp(p, #tag)
deleteAt(p, 1)
put p
put getProp(p, #nothing)
a = [1, [2]]
b = a
c = duplicate(a)
append(b[2], 3)
put [a, c]
put count("text")
put getAt(l, 99)
s = [3, 1, 2]
sort s
q = [#b: 2, #a: 1]
q.sort()
put [s, q]

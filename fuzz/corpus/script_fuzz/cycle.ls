a = [1]
append(a, a)
put a
b = [a, a]
put a = b
put tvEcho(a)

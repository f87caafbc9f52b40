a = []
b = []
repeat with i = 1 to 30
 a = [a, a]
 b = [b, b]
end repeat
put a = b
put string(a)

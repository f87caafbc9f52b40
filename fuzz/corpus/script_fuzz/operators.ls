-- Arithmetic, concatenation, comparison and logic, with their precedence.
put 1 + 2 * 3
put (1 + 2) * 3
put 7 / 2
put -7 / 2
put 7 mod 3
put 7.0 / 2
put 1 + 0.5
put 2147483647 + 1
put -(3 - 5)
put "Tar" & "vex"
put "Tar" && "vex"
put "n = " & 1 + 2
put "list: " & [1, #a]
put 1 < 2
put 2 <= 1
put 3 > 2.5
put 3 >= 3
put 1 = 1.0
put "abc" = "ABC"
put "abc" <> "abd"
put "apple" < "Banana"
put #a = #A
put [1, [2]] = [1, [2]]
put 1 and 0
put 1 or 0
put not 0
put 1 < 2 and 2 < 3
put not voidP(5)

-- Every kind of value, printed as the host's message window prints it.
put 5
put -17
put -2147483648
put 2147483647
put 3000000000
put 2.5
put 0.125
put 2 / 3.0
put "a text"
put ""
put #abc
put #MixedCase
put VOID
put []
put [1, "a", #b, [2, 3]]
put [:]
put [#a: 1, "b": 2.5]
put [#outer: [#inner: [1, [2, [3, []]]]], #empty: [:]]
put [TRUE, FALSE, EMPTY, SPACE, QUOTE]
put "line" & RETURN & "tab" & TAB & "end"
put numToChar(65) & numToChar(66)
put [ilk(1), ilk(1.0), ilk("s"), ilk(#s), ilk([]), ilk([:]), ilk(VOID)]

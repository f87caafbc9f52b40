-- tvWriteList and tvReadList: lists and property lists, nested, with and
-- without a key, come back as they were written.
data = [1, -2.5, "text", #sym, VOID, [], [:], [[1, [2, [3]]], [#a: "b"]]]
put tvWriteList("@/plain.lst", data)
back = tvReadList("@/plain.lst")
put back
put back = data
put tvFileResult()

props = [#name: "Tarvex", "size": 49, #nested: [#deep: [1, 2]], #empty: []]
put tvWriteList("@/props.lst", props, "a key")
put tvReadList("@/props.lst", "a key")
put ilk(tvReadList("@/props.lst", "a key"))

-- Texts around a cipher block, and an empty one.
texts = ["", "12345678", "123456789", "x"]
put tvWriteList("@/texts.lst", texts, "k")
put tvReadList("@/texts.lst", "k")

-- One name twice: both entries keep their own values.
twice = [:]
addProp(twice, #a, 1)
addProp(twice, #a, 2)
put tvWriteList("@/twice.lst", twice)
put tvReadList("@/twice.lst")

-- An empty key writes and reads a plain file.
put tvWriteList("@/empty-key.lst", [1, 2], "")
put tvReadList("@/empty-key.lst")

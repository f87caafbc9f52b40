-- Texts are Unicode characters, as in Director 11 and later; the library gets their UTF-8 bytes.
s = "Café über"
put [length(s), char 4 of s, chars(s, 4, 6), offset("ü", s)]
-- A text measured, read by position backwards and forwards, then grown in place, is measured anew.
put [chars(s, 8, 9), chars(s, 2, 3), chars(s, 5, 5)]
put "ñ!" after s
put [length(s), chars(s, 9, 11), the number of chars in s]
s = s & "ø"
put [length(s), chars(s, 11, 12)]
put [charToNum("é"), numToChar(8364), "ÉCOLE" = "école", "Ÿ" contains "ÿ"]
put tvWriteFile("@/note.txt", "é€")
put tvReadBinFile("@/note.txt")
-- A text of another set (here Windows-1252 bytes) keeps its bytes, shown as \xHH.
put tvWriteBinFile("@/old.txt", [99, 97, 102, 233])
old = tvReadFile("@/old.txt")
put [old, length(old), charToNum(the last char of old)]

-- Texts: joining, measuring, searching, chunks, put into/after/before, conversions.
s = "Hello" && "World"
put s & "!"
put [length(s), s.length, offset("world", s), offset("z", s)]
put [s contains "lo w", s starts "hell", s starts "world"]
put chars(s, 1, 5) && chars(s, 7, 100) && "<" & chars(s, 4, 2) & ">"
put [char 1 of s, char 2 to 4 of s, word 2 of s, char 99 of s]
csv = "ann,12,,last"
put [item 2 of csv, item 3 of csv, item 4 of csv, the number of items in csv]
put the last item of csv
text = "one two" & RETURN & "three" & RETURN
put [the number of lines in text, line 2 of text, word 2 of line 1 of text]
put [the number of words in "  a  b  ", the number of chars in "abc", the last word of "x y z"]
put the itemDelimiter
set the itemDelimiter to ";"
put item 2 of "a;b;c"
the itemDelimiter = ","
put "b" into v
put "a" before v
put "c" after v
put v
put "X" into char 2 of v
put v
put "q" into item 4 of csv
put csv
put "new" into line 3 of text
put text
put [string(5), string(#sym), integer("42"), float("0.5"), value("12"), value("2.5"), value("[1, #a]"), value("nope")]
put [symbol("key"), charToNum("A"), numToChar(66)]
lf = "unix" & numToChar(10) & "line"
put [the number of lines in lf, line 2 of lf]
-- delete: the chunk and its delimiter go
s = "a,b,c"
delete item 2 of s
put s
delete the last item of s
put s
t = "one" & RETURN & "two" & RETURN & "three"
delete line 2 of t
put t
delete the last char of t
put t
w = "alpha beta gamma"
delete word 2 of w
put w
delete word 2 of w
put w
delete char 1 of w
put w
delete item 9 of s
put s
put "Z" into the last char of w

-- Warnings where Director would silently differ: one line each, the run goes on.
put tvWriteFile("@/notes.txt", "Hello")
put tvAppendFile("@/notes.txt", " again", "my key")
repeat with i = 1 to 2
  put tvAppendFile("@/notes.txt", "!", "my key", 1)
end repeat
put tvReadFile("@/notes.txt")

on startMovie
  put "never: the script has statements outside its handlers"
end

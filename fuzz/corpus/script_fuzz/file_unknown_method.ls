-- Calling a name that is neither a built-in nor a method of the table.
put tvFileResult()
tvNoSuchMethod("x")

-- test: --keep-going
-- A method whose call returns a non-zero host status is a script error: here
-- the file number must be an integer, and a declared argument left out
-- arrives as VOID, which no conversion accepts.
put tvGetPointer("not a number")
put tvGetPointer()
put "still running"

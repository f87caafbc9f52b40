-- test: posix-only
-- test: --appdata fresh/appdata
-- test: list-files
-- An application-data folder that is not there yet, as for a new user, is
-- made on the first write of a bare name.
put tvReadFile("saved.txt")
put tvFileResult()
put tvWriteFile("saved.txt", "kept")
put tvReadFile("fresh/appdata/saved.txt")

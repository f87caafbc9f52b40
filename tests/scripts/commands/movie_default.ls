-- Without --movie-path, "@" is the script's own folder: the script reads itself.
text = tvReadFile("@/movie_default.ls")
put tvFileResult()
put length(text) > 40

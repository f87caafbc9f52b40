-- tvFileResult: the outcome of the last call that stored one; 0 at the start.
put tvFileResult()
put tvFileResult
put TVFILERESULT()
r = tvFileResult()
put ilk(r)
tvFileResult()
put tvFileResult(1, "extra arguments are ignored")

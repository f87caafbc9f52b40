-- test: --trace-io --fail-io 4
-- --trace-io lists on standard error each operation the library asks of the
-- OS, numbered as --fail-io counts them, with the line of the statement that
-- asked. Here the fourth, the second write, fails: it gives 0, the pointer
-- stays and the file holds "kept". Closing the file flushes it.
f = tvGetFile("@/trace.txt", "w")
put tvWriteText(f, "kept")
put tvWriteText(f, "lost")
put tvGetPointer(f)
tvCloseFile(f)

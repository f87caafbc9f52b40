-- test: --echo
-- Each statement shows before its output, as a message-window transcript.
x = 2
put x * 3
repeat with i = 1 to 2
  put i
end repeat
put "a" & RETURN & "b"
    put "indented, with spaces after"   
  if x = 2 then  
      put "inside"
  end if	
put "one statement" && \
  "on two lines"

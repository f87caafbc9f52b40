-- put never sends a byte that moves the cursor: such bytes show as \xHH.
put "log 1" & RETURN & "log 2" & numToChar(10) & "log 3"
put "bell" & numToChar(7) & " escape" & numToChar(27) & "[2J back" & numToChar(8) & " del" & numToChar(127)
put ["tab" & TAB & "stays", "crlf" & numToChar(13) & numToChar(10) & "one break"]
put "caf" & numToChar(233) & " csi" & numToChar(155) & "x"

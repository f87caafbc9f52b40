-- A settings file read line by line and split as a script author writes it.
global gSettings

on startMovie
  put tvWriteFile("@/settings.txt", "# settings" & RETURN & "name=Ann" & RETURN & "level=3" & RETURN & "ratio=0.25")
  gSettings = readSettings("@/settings.txt")
  put gSettings
  put gSettings.level * 2
  put gSettings[#name] && "is at level" && gSettings.level
end

on readSettings fileName
  settings = [:]
  f = tvGetFile(fileName, "r")
  repeat while TRUE
    line = tvReadLine(f)
    if tvFileResult() = 8 then exit repeat
    if char 1 of line = "#" then next repeat
    at = offset("=", line)
    if at = 0 then next repeat
    key = symbol(chars(line, 1, at - 1))
    text = chars(line, at + 1, line.length)
    if voidP(value(text)) then
      settings[key] = text
    else
      settings[key] = value(text)
    end if
  end repeat
  tvCloseFile(f)
  return settings
end

-- A script of only handlers is a movie script: startMovie runs, then stopMovie.
global gLog

on startMovie
  gLog = ["start"]
  helper
  put gLog
end

on helper
  append gLog, "helper"
end

on stopMovie
  put "stop" && count(gLog)
end

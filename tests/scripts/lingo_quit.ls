-- quit ends the script where it stands, from a handler too.
on finish
  put "finishing"
  quit
  put "never"
end
put 1
finish
put 2

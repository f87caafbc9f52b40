-- Lines that do not parse are all reported, and nothing runs.
put "fine"
put "no closing quote
if 1 put 2
put (1 + 2
repeat while 0
end if

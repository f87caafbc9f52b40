s = "x"
repeat while TRUE
 s = s & s
end repeat

-- A script error stops the script with its line.
put "before"
put undefinedName + 1
put "never printed"

# The scalar toolbox as a pocket calculator: Roman numerals, angles in
# degrees/minutes/seconds, nice numbers, axis ticks, engineering notation.
run roman 1994 2026 3999
run deg 12.3456 --dms
run deg --dm --decimals 1 -10.5 47d30mS
run deg --deg 12d20m44.16s
run nice 0.0734 3.2 -3.2
run scale 0 110 5
run eng 4700 0.0000022 -3.3e9
run eng --prec -3 4700

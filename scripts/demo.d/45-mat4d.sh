# A 4-D array file (3 columns, 2 rows, 2 layers, 2 time slots; each value
# tells its place as c + 10 r + 100 l + 1000 t), extended by the second
# slot of another, then inspected whole and by one slot.
cube="${TMPDIR:-/tmp}/qel-cube.bin"
more="${TMPDIR:-/tmp}/qel-more.bin"
run mat4d make "$cube" 3 2 2 2 demo
run mat4d make "$more" 3 2 2 2
run mat4d append "$cube" "$more" 2 2
run mat4d info "$cube"
run mat4d info "$cube" 3 3
rm -f "$cube" "$more"

# The plot marks, frame styles and text label modes, drawn into a PNG
# (enlarged four times so single pixels show).
marks_png="${TMPDIR:-/tmp}/qel-marks.png"
run marks "$marks_png"
echo "Open $marks_png to see the sheet."
echo

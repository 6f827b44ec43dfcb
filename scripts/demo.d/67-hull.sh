# The convex hull and area of a small point list: the square's corners
# survive, the centre, the edge midpoint and the repeated corner do not.
hull_png="${TMPDIR:-/tmp}/qel-hull.png"
run hull --png "$hull_png" - <<'POINTS'
# x  y
0 0
2 0
2 2
0 2
1 1
1 0
2 2
POINTS
echo "Open $hull_png to see the points and their hull."
echo

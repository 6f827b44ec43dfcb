# The convex hull and area of a small point list: the square's corners
# survive, the centre, the edge midpoint and the repeated corner do not.
run hull - <<'POINTS'
# x  y
0 0
2 0
2 2
0 2
1 1
1 0
2 2
POINTS

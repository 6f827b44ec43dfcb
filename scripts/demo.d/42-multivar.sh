# Fisher's iris measurements (150 flowers, 4 variables): principal
# components of the covariance matrix (the first explains about 92 % of the
# variance), the last merges of Ward's clustering with its dendrogram, and a
# 6 x 6 Kohonen map trained on the flowers, one flower of each species mapped.
out=${TMPDIR:-/tmp}/qel-demo
mkdir -p "$out"
run pca data/math2/iris.csv
echo "\$ qel cluster --method ward --png $out/iris-ward.png data/math2/iris.csv | tail -4"
"$qel" cluster --method ward --png "$out/iris-ward.png" data/math2/iris.csv | tail -4
echo "(dendrogram in $out/iris-ward.png)"
echo
run som train --size 6x6 --steps 100 --seed 1 data/math2/iris.csv "$out/iris-som.xml"
echo "\$ qel som map $out/iris-som.xml data/math2/iris.csv | sed -n '1p;51p;101p'"
"$qel" som map "$out/iris-som.xml" data/math2/iris.csv | sed -n '1p;51p;101p'
echo

# Structure drawing: every record of the small SD file in a grid with its
# name, heteroatoms labelled; then the same records with their atoms put at
# random and mended by the randomised layout improvement (bond crossings and
# bond-length spread before and after), drawn again.
dir="${TMPDIR:-/tmp}/qel-mol"
mkdir -p "$dir"
run mol draw data/cstruct/small.sdf --all --size 240x200 "$dir/small.png"
run mol layout --seed 7 --scramble data/cstruct/small.sdf "$dir/mended.sdf"
run mol draw "$dir/mended.sdf" --all --size 240x200 "$dir/mended.png"
echo "(written: $dir/small.png, $dir/mended.png)"

#!/usr/bin/env bash
# The README's pictures of the two viewers, drawn by the Qt host on the
# offscreen platform (no display needed): Europe on the NASA Visible Earth
# picture of xplanet-images with graticule and capitals, and caffeine with
# the mouse resting on its first atom.
# Usage: scripts/qt-screenshots.sh BUILD_DIR   (a build with Qt 6: qel view exists)
set -eu
build=${1:?usage: qt-screenshots.sh BUILD_DIR}
cd "$(dirname "$0")/.."
. scripts/earth-map.sh
earth=$(earth_image)
[ -n "$earth" ] || { echo "xplanet-images is not installed (scripts/install-deps)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
write_earth_calibration "$earth" "$tmp/earth.xml"
write_capitals "$tmp/capitals.xml"
"$build/tools/qel/qel" view map "$tmp/earth.xml" --landmarks "$tmp/capitals.xml" --center 48 12 --zoom 2.5 \
  --graticule --screenshot docs/img/map_viewer_qt.png
"$build/examples/example_structure_viewer_qt" data/cstruct/small.sdf 6 --screenshot docs/img/structure_viewer_qt.png
echo "written: docs/img/map_viewer_qt.png docs/img/structure_viewer_qt.png"

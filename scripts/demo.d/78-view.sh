# The viewers in a window, drawn on Qt's offscreen platform so that the demo
# needs no display: caffeine from our small SD file in the structure viewer.
# (Interactively: qel view mol data/cstruct/small.sdf, qel view map CALIB.xml.)
# (The probe's refusal exits 2, so its text is taken apart from its status:
# the demo runs with pipefail.)
probe=$("$qel" view mol data/cstruct/small.sdf --record 0 2>&1 || true)
if [[ "$probe" != *"wants a record"* ]]; then
  echo "(qel is built without the Qt host: qel view is not available)"
  return 0 2>/dev/null || exit 0
fi
dir="${TMPDIR:-/tmp}/qel-view"
mkdir -p "$dir"
QT_QPA_PLATFORM=offscreen run view mol data/cstruct/small.sdf --record 6 --mode hetero --screenshot "$dir/caffeine.png" \
  2>/dev/null
echo "(written: $dir/caffeine.png)"

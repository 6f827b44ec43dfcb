# Round trip of the rdkit-data SD files through `qel mol convert`, judged by
# RDKit and Open Babel (Debian's python sees their modules); skipped (77)
# when they are not installed.
add_test(NAME chem/cstruct/roundtrip
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/check-ctab-roundtrip.py $<TARGET_FILE:qel>)
set_tests_properties(chem/cstruct/roundtrip PROPERTIES SKIP_RETURN_CODE 77)

# `qel mol info` on the demo file, directly and after a trip through both
# clear-text layouts and a molfile split.
add_test(NAME chem/cstruct/qel_mol
         COMMAND sh -c "set -e; d=$(mktemp -d); trap 'rm -rf $d' EXIT
                        q=$<TARGET_FILE:qel>; s=${CMAKE_SOURCE_DIR}/data/cstruct
                        $q mol info $s/small.sdf | diff - $s/small.info.tsv
                        $q mol convert $s/small.sdf $d/a.ctab; $q mol convert $d/a.ctab $d/b.ctabg
                        $q mol convert $d/b.ctabg $d/c.sdf; $q mol info $d/c.sdf | cut -f1,3- > $d/got
                        cut -f1,3- $s/small.info.tsv | diff - $d/got
                        $q mol split $s/small.sdf $d/split; $q mol info $d/split/0006.mol | cut -f2- > $d/one
                        sed -n 6p $s/small.info.tsv | cut -f2- | diff - $d/one")

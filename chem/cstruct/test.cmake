# Round trip of the rdkit-data SD files through `qel mol convert`, judged by
# RDKit and Open Babel (Debian's python sees their modules); skipped (77)
# when they are not installed.
add_test(NAME chem/cstruct/roundtrip
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/check-ctab-roundtrip.py $<TARGET_FILE:qel>)
set_tests_properties(chem/cstruct/roundtrip PROPERTIES SKIP_RETURN_CODE 77)

# Molecular formulas: Hill order with nominal, average and monoisotopic mass
# (case is read as written: CO2 is carbon dioxide, Co cobalt), the formulas
# of C, H, N and O within 2 mDa of glucose's mass that obey the valence
# rule, a drawing with isotope masses, and CAS numbers checked and hyphenated.
run formula C6H12O6 "(CH3)2CO" CO2 CoCl2 D2O 13CH4
run formula --mass 180.0634 --tol 0.002 --elements CHNO --rule
formula_png="${TMPDIR:-/tmp}/qel-formula.png"
run formula --png "$formula_png" "13C1 H3 C O O D"
echo "Open $formula_png to see the drawing."
echo
run cas 7732-18-5 64175 50-00-0

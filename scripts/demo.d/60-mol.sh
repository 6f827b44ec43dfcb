# A summary line per structure of a small SD file of our own: number, name,
# formula, average and monoisotopic mass, atoms, bonds, rings and their
# sizes, formal charge.
run mol info data/cstruct/small.sdf

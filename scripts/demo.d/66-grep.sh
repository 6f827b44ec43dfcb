# Lines of the module tour that name a library, then a case-blind search with
# a group and a repetition.
run grep '^| `qel[a-z]+`' README.md
run grep -i 'CON(VEX)? HULL' README.md

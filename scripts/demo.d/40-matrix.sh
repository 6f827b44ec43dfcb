# A small matrix from a text file: its determinant, inverse, singular values
# (largest first) and 2-norm condition number.
run matrix det data/matrix/example.txt
run matrix inv data/matrix/example.txt
run matrix svd data/matrix/example.txt
run matrix cond data/matrix/example.txt

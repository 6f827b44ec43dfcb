"""qel.math: a linear system, the singular values of a matrix, and the
principal components and clusters of Fisher's iris measurements.

Run from the project root: python3 examples/python/linear_algebra.py
"""
import pathlib

import numpy as np

import qel.math as qm

ROOT = pathlib.Path(__file__).resolve().parents[2]

a = np.array([[4.0, -2.0, 1.0], [-2.0, 4.0, -2.0], [1.0, -2.0, 4.0]])
b = np.array([11.0, -16.0, 17.0])
x = qm.solve(a, b)
print("x =", x, " det =", qm.det(a), " cond =", round(qm.cond(a), 3))
print("singular values:", qm.svd(a).s)

iris = np.loadtxt(ROOT / "data" / "math2" / "iris.csv", delimiter=",", skiprows=3)
pca = qm.pca(iris, correlation=True)
print("explained variance:", np.round(pca.explained, 3))
species = np.repeat(["setosa", "versicolor", "virginica"], 50)
for name in ["setosa", "versicolor", "virginica"]:
    print(f"  {name:10s} mean score on PC1: {pca.scores[species == name, 0].mean():+.2f}")

z = qm.linkage(iris, "ward")
print("last three Ward merges (cluster, cluster, height, size):")
print(z[-3:])

import numpy as np
import pytest

import qel
from qel import math as qm


def rng(seed=1):
    return np.random.default_rng(seed)


def test_solve_vector_and_several_right_hand_sides():
    a = rng().normal(size=(6, 6))
    b = rng(2).normal(size=6)
    np.testing.assert_allclose(a @ qm.solve(a, b), b, atol=1e-12)
    bb = rng(3).normal(size=(6, 3))
    x = qm.solve(a, bb)
    assert x.shape == (6, 3)
    np.testing.assert_allclose(x, np.linalg.solve(a, bb), rtol=1e-10, atol=1e-12)
    # Integers and lists are taken as real numbers.
    np.testing.assert_allclose(qm.solve([[2, 0], [0, 4]], [2, 2]), [1.0, 0.5])


def test_det_inv_cond_agree_with_numpy():
    a = rng(4).normal(size=(5, 5))
    assert qm.det(a) == pytest.approx(np.linalg.det(a), rel=1e-12)
    np.testing.assert_allclose(qm.inv(a), np.linalg.inv(a), rtol=1e-10, atol=1e-12)
    assert qm.cond(a) == pytest.approx(np.linalg.cond(a), rel=1e-10)
    # Not-square input addressed row-major: a transposed view is read as the matrix it shows.
    t = a.T
    assert qm.det(t) == pytest.approx(np.linalg.det(t), rel=1e-12)
    assert qm.det([[0.0, 1.0], [1.0, 0.0]]) == -1.0


@pytest.mark.parametrize("shape", [(7, 4), (4, 7), (5, 5), (1, 3)])
def test_svd_sorted_and_reconstructs(shape):
    a = rng(5).normal(size=shape)
    u, s, vt = qm.svd(a)
    k = min(shape)
    assert u.shape == (shape[0], k) and s.shape == (k,) and vt.shape == (k, shape[1])
    assert np.all(np.diff(s) <= 0)
    np.testing.assert_allclose(s, np.linalg.svd(a, compute_uv=False), rtol=1e-12)
    np.testing.assert_allclose(u @ np.diag(s) @ vt, a, atol=1e-12)
    np.testing.assert_allclose(u.T @ u, np.eye(k), atol=1e-12)
    np.testing.assert_allclose(qm.svd(a, compute_uv=False), s, rtol=1e-12)


def test_singular_and_bad_input():
    singular = [[1.0, 2.0], [2.0, 4.0]]
    with pytest.raises(qel.MathError, match="singular"):
        qm.solve(singular, [1.0, 1.0])
    with pytest.raises(qel.MathError):
        qm.inv(singular)
    assert qm.det(singular) == 0.0
    assert qm.cond(singular) > 1e15
    assert qm.cond(np.zeros((2, 2))) == np.inf
    with pytest.raises(ValueError, match="square"):
        qm.inv(np.ones((2, 3)))
    with pytest.raises(ValueError, match="rows"):
        qm.solve(np.eye(3), [1.0, 2.0])
    with pytest.raises(ValueError, match="NaN"):
        qm.det([[1.0, np.nan], [0.0, 1.0]])
    with pytest.raises(ValueError, match="2-D"):
        qm.det([1.0, 2.0])
    with pytest.raises(TypeError):
        qm.det(np.eye(2, dtype=complex))
    with pytest.raises(TypeError):
        qm.det([["a", "b"], ["c", "d"]])
    assert issubclass(qel.MathError, qel.Error)


def test_pca_matches_covariance_eigenvectors():
    x = rng(6).normal(size=(200, 3)) @ np.array([[3.0, 0, 0], [1.0, 1.0, 0], [0, 0, 0.2]])
    r = qm.pca(x)
    w, v = np.linalg.eigh(np.cov(x, rowvar=False))
    np.testing.assert_allclose(r.eigenvalues, w[::-1], rtol=1e-10)
    np.testing.assert_allclose(np.abs(r.components @ v[:, ::-1]), np.eye(3), atol=1e-8)
    np.testing.assert_allclose(r.explained.sum(), 1.0)
    np.testing.assert_allclose(r.scores, (x - x.mean(axis=0)) @ r.components.T, atol=1e-10)
    c = qm.pca(x, correlation=True)
    assert c.eigenvalues.sum() == pytest.approx(3.0)
    with pytest.raises(ValueError):
        qm.pca(np.ones((1, 3)))


def test_linkage_layout_and_ward_heights():
    # Two tight pairs far apart: the pairs merge first, then the two clusters.
    x = np.array([[0.0, 0.0], [0.0, 1.0], [10.0, 0.0], [10.0, 2.0]])
    z = qm.linkage(x, "single")
    np.testing.assert_array_equal(z[:, :2], [[0, 1], [2, 3], [4, 5]])
    np.testing.assert_allclose(z[:, 2], [1.0, 2.0, 10.0])
    np.testing.assert_array_equal(z[:, 3], [2, 2, 4])
    # Ward's heights in the Euclidean scale: sqrt(2 na nb / (na + nb)) |ca - cb|.
    zw = qm.linkage(x, "ward")
    assert zw[0, 2] == pytest.approx(1.0)
    assert zw[2, 2] == pytest.approx(np.sqrt(2 * 2 * 2 / 4) * np.hypot(10.0, 0.5))
    with pytest.raises(ValueError, match="method"):
        qm.linkage(x, "centroid")
    with pytest.raises(ValueError, match="metric"):
        qm.linkage(x, metric="cosine")

import numpy as np
import pytest

import qel
from qel import stats


def sample(path):
    return np.array([float(v) for v in open(path) if v.strip() and not v.startswith("#")])


# The classic Welch example: t, Welch-Satterthwaite df and p as published with it.
def test_ttest_kinds_against_hand_computation(data_dir):
    a = sample(data_dir / "statis" / "sample1.txt")
    b = a + np.linspace(-1.0, 2.5, a.size)
    na, nb = a.size, b.size
    va, vb = a.var(ddof=1), b.var(ddof=1)
    welch = stats.ttest(a, b)
    t = (a.mean() - b.mean()) / np.sqrt(va / na + vb / nb)
    df = (va / na + vb / nb) ** 2 / ((va / na) ** 2 / (na - 1) + (vb / nb) ** 2 / (nb - 1))
    assert welch.t == pytest.approx(t, rel=1e-12)
    assert welch.df == pytest.approx(df, rel=1e-12)
    assert welch.p == pytest.approx(2 * stats.t_cdf(-abs(t), df), rel=1e-10)
    assert (welch.mean1, welch.mean2) == pytest.approx((a.mean(), b.mean()))
    pooled = stats.ttest(a, b, kind="pooled")
    assert pooled.df == na + nb - 2
    paired = stats.ttest(a, b, kind="paired")
    d = a - b
    assert paired.t == pytest.approx(d.mean() / (d.std(ddof=1) / np.sqrt(d.size)), rel=1e-12)
    assert paired.df == d.size - 1
    # One-sided: half the two-sided p when the difference points the right way.
    greater = stats.ttest(b, a, alternative="greater")
    assert greater.p == pytest.approx(welch.p / 2, rel=1e-10)
    t_, df_, p_ = welch[:3]  # unpacks as a tuple
    assert p_ == welch.p


def test_ttest_bad_input():
    with pytest.raises(ValueError, match="kind"):
        stats.ttest([1, 2, 3], [2, 3, 4], kind="student")
    with pytest.raises(ValueError, match="paired"):
        stats.ttest([1, 2, 3], [2, 3], kind="paired")
    with pytest.raises(ValueError, match="NaN"):
        stats.ttest([1, 2, np.nan], [2, 3, 4])
    with pytest.raises(ValueError, match="at least 2"):
        stats.ttest([1.0], [2, 3, 4])
    with pytest.raises(ValueError, match="1-D"):
        stats.ttest(np.ones((2, 2)), [2, 3, 4])
    with pytest.raises(TypeError):
        stats.ttest(["a", "b"], [2, 3, 4])


def test_mannwhitney_shapiro_lilliefors():
    # Exact U distribution: completely separated samples of 3 and 4 give
    # U = 12 and the two-sided p = 2 / C(7, 3).
    r = stats.mannwhitney([10, 11, 12], [1, 2, 3, 4])
    assert r.u == 12
    assert r.p == pytest.approx(2 / 35)
    x = np.random.default_rng(1).normal(size=200)
    s = stats.shapiro(x)
    assert 0.98 < s.w <= 1 and s.p > 0.05
    skewed = np.exp(np.random.default_rng(2).normal(size=200))
    assert stats.shapiro(skewed).p < 1e-6
    assert stats.lilliefors(skewed).p < 0.01
    lf = stats.lilliefors(x)
    z = np.sort((x - x.mean()) / x.std(ddof=1))
    cdf = stats.norm_cdf(z)
    n = x.size
    d = max((np.arange(1, n + 1) / n - cdf).max(), (cdf - np.arange(n) / n).max())
    assert lf.d == pytest.approx(d, rel=1e-9)
    with pytest.raises(ValueError):
        stats.shapiro([1.0, 2.0])
    with pytest.raises(ValueError):
        stats.lilliefors([1.0, 2.0, 3.0, 4.0, 5.0])


def test_polyfit_coefficients_errors_r2():
    x = np.linspace(0, 4, 30)
    y = 1.0 - 2.0 * x + 0.5 * x ** 2 + np.random.default_rng(3).normal(scale=0.1, size=x.size)
    fit = stats.polyfit(x, y, 2)
    design = np.vander(x, 3, increasing=True)
    coef, res, *_ = np.linalg.lstsq(design, y, rcond=None)
    np.testing.assert_allclose(fit.coef, coef, rtol=1e-10)
    sigma2 = res[0] / (x.size - 3)
    np.testing.assert_allclose(fit.stderr, np.sqrt(np.diag(sigma2 * np.linalg.inv(design.T @ design))), rtol=1e-8)
    assert fit.r2 == pytest.approx(1 - res[0] / ((y - y.mean()) ** 2).sum(), rel=1e-10)
    with pytest.raises(ValueError, match="y"):
        stats.polyfit(x, y[:-1], 2)
    with pytest.raises(ValueError, match="at least 3"):
        stats.polyfit([1.0, 2.0], [1.0, 2.0], 2)


def test_distribution_functions_broadcast_like_ufuncs():
    assert isinstance(stats.norm_cdf(0.0), float)
    assert stats.norm_cdf(0.0) == pytest.approx(0.5)
    x = np.array([[-1.0, 0.0, 2.0]])
    df = np.array([[1.0], [5.0]])
    c = stats.t_cdf(x, df)
    assert c.shape == (2, 3)
    assert c[0, 0] == pytest.approx(0.25)  # Cauchy
    np.testing.assert_allclose(stats.t_ppf(c, df), np.broadcast_to(x, (2, 3)), rtol=1e-12, atol=1e-12)
    assert stats.chi2_cdf(stats.chi2_ppf(0.95, 3), 3) == pytest.approx(0.95, rel=1e-13)
    assert stats.chi2_cdf(2.0, 2) == pytest.approx(1 - np.exp(-1.0), rel=1e-13)
    assert stats.f_cdf(stats.f_ppf(0.9, 4, 7), 4, 7) == pytest.approx(0.9, rel=1e-13)
    assert stats.norm_ppf(stats.norm_cdf(1.5)) == pytest.approx(1.5, rel=1e-8)
    with pytest.raises(ValueError, match="whole"):
        stats.chi2_cdf(1.0, 2.5)
    with pytest.raises(ValueError):
        stats.norm_ppf(1.0)
    with pytest.raises(qel.MathError):
        stats.t_cdf(1.0, -1.0)

"""qel.stats: a t-test, a normality test and a line fit with standard errors.

Run from the project root: python3 examples/python/statistics.py
"""
import numpy as np

from qel import stats

rng = np.random.default_rng(42)
control = rng.normal(10.0, 2.0, 25)
treated = rng.normal(11.5, 3.0, 30)

t = stats.ttest(treated, control)  # Welch's test by default
print(f"Welch t = {t.t:.3f}, df = {t.df:.1f}, p = {t.p:.4f}")
print("pooled p =", round(stats.ttest(treated, control, kind="pooled").p, 4))
print("Mann-Whitney:", stats.mannwhitney(treated, control))
print("Shapiro-Wilk of the controls:", stats.shapiro(control))

x = np.arange(20.0)
y = 3.0 + 0.5 * x + rng.normal(0, 0.4, x.size)
fit = stats.polyfit(x, y, 1)
print(f"line: y = {fit.coef[0]:.3f} (+-{fit.stderr[0]:.3f}) + {fit.coef[1]:.4f} (+-{fit.stderr[1]:.4f}) x,"
      f" r2 = {fit.r2:.4f}")
print("t quantiles for 95 % two-sided, df 1..5:", np.round(stats.t_ppf(0.975, np.arange(1, 6)), 3))

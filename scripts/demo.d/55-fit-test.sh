# Curve fits and statistical tests: an exponential decay fitted linearised
# (ln y on t) and as a cubic, then Welch's t, Mann-Whitney and Shapiro-Wilk
# on two samples.
run fit --exp data/math2/decay.txt
run fit --poly 3 --png /tmp/qel-demo-fit.png data/math2/decay.txt
run test ttest data/statis/sample1.txt data/statis/sample2.txt
run test mwu data/statis/sample1.txt data/statis/sample2.txt
run test sw data/statis/sample1.txt
run test grubbs --alpha 0.05 data/statis/sample1.txt

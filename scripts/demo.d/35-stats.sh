# Summary statistics of the temperature column of a small CSV file, chosen by
# the name in its heading (two days without a reading are skipped), then of
# the day numbers with a few coarse bins.
run stats --column tmax data/vector/tmax.csv
run stats --bins 4 data/vector/tmax.csv

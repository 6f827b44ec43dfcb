# Summary statistics of the temperature column of a small CSV file (two days
# without a reading and the heading line are skipped), then of the day
# numbers with a few coarse bins.
run stats --column 2 data/vector/tmax.csv
run stats --bins 4 data/vector/tmax.csv

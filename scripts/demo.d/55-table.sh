# A small CSV of field plots (a quoted site name holds the delimiter; three
# cells are missing): per-column statistics, then the covariance matrix of
# the numeric columns.
run table data/datatable/plots.csv
run table --covar data/datatable/plots.csv

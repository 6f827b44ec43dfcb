# Files found by a wildcard mask in the shipped data, recursively; then the
# directories only.
run find data '*.xml'
run find --dirs data '*'

# Objects stored one after another in a tagged text file, found by root name
# and identifier (two text labels and a map calibration).
run tags data/tags/objects.xml

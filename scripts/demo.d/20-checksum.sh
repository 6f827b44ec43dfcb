# Checksums of a file the project ships, in the three kinds the tool knows.
run checksum --crc32 README.md
run checksum --crc16 README.md
run checksum --sha1 README.md

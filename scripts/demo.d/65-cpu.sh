# The processor as it identifies itself, with its clock measured over 50 ms.
run cpu --delay 50

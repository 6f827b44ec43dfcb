# Oracle of the calibration accuracy tests (never linked into the library):
# PROJ draws the synthetic map sheets.
find_package(PROJ REQUIRED CONFIG)
target_link_libraries(${exe} PRIVATE PROJ::proj)

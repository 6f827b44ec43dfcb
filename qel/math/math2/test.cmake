# Oracles of the math2 tests (never linked into the library): Boost.Geometry
# (header-only) for the polygon routines, GeographicLib for distances on a
# sphere, GSL's least-squares fits for the curve fits and regressions, and
# LAPACK from OpenBLAS for symmetric eigen decompositions. OpenBLAS also
# serves as GSL's CBLAS, so only one CBLAS is linked.
find_library(QEL_GEOGRAPHICLIB GeographicLib REQUIRED)
find_library(QEL_GSL gsl REQUIRED)
find_library(QEL_OPENBLAS openblas REQUIRED)
target_link_libraries(${exe} PRIVATE ${QEL_GEOGRAPHICLIB} ${QEL_GSL} ${QEL_OPENBLAS})
target_compile_definitions(${exe} PRIVATE BOOST_ALLOW_DEPRECATED_HEADERS)

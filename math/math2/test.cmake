# Oracles of the math2 tests (never linked into the library): Boost.Geometry
# (header-only) for the polygon routines, GeographicLib for distances on a
# sphere, GSL's least-squares fits for the curve fits and regressions.
find_library(QEL_GEOGRAPHICLIB GeographicLib REQUIRED)
find_library(QEL_GSL gsl REQUIRED)
find_library(QEL_GSLCBLAS gslcblas REQUIRED)
target_link_libraries(${exe} PRIVATE ${QEL_GEOGRAPHICLIB} ${QEL_GSL} ${QEL_GSLCBLAS})
target_compile_definitions(${exe} PRIVATE BOOST_ALLOW_DEPRECATED_HEADERS)

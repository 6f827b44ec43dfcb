# Oracle of the curve-fit tests (never linked into the library): GSL's
# least-squares fits.
find_library(QEL_GSL gsl REQUIRED)
find_library(QEL_GSLCBLAS gslcblas REQUIRED)
target_link_libraries(${exe} PRIVATE ${QEL_GSL} ${QEL_GSLCBLAS})

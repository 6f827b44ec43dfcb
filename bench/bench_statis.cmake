# Distributions beside Boost.Math (header-only); the polynomial fit beside
# GSL's multifit.
find_library(QEL_GSL gsl REQUIRED)
find_library(QEL_GSLCBLAS gslcblas REQUIRED)
target_link_libraries(${target} PRIVATE ${QEL_GSL} ${QEL_GSLCBLAS})

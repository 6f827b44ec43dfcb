# Oracle of the fitting tests (never linked into the library): GSL's
# least-squares fits for the curve fits and regressions, with OpenBLAS as
# GSL's CBLAS.
find_library(QEL_GSL gsl REQUIRED)
find_library(QEL_OPENBLAS openblas REQUIRED)
target_link_libraries(${exe} PRIVATE ${QEL_GSL} ${QEL_OPENBLAS})

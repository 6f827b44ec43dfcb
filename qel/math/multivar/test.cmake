# Oracle of the multivariate tests (never linked into the library): LAPACK
# from OpenBLAS for symmetric eigen decompositions.
find_library(QEL_OPENBLAS openblas REQUIRED)
target_link_libraries(${exe} PRIVATE ${QEL_OPENBLAS})

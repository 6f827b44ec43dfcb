# Oracles of the matrix tests (never linked into the library): LAPACK from
# OpenBLAS for inverses and determinants, Eigen for singular values.
find_package(Eigen3 REQUIRED NO_MODULE)
find_library(QEL_OPENBLAS openblas REQUIRED)
target_link_libraries(${exe} PRIVATE Eigen3::Eigen ${QEL_OPENBLAS})

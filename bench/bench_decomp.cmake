# The decompositions beside LAPACK (OpenBLAS, run single-threaded) and Eigen.
find_package(Eigen3 REQUIRED NO_MODULE)
find_library(QEL_OPENBLAS openblas REQUIRED)
target_link_libraries(${target} PRIVATE Eigen3::Eigen ${QEL_OPENBLAS})

# Peers of the matrix product: OpenBLAS dgemm (run single-threaded through
# OPENBLAS_NUM_THREADS=1) and Eigen.
find_package(Eigen3 REQUIRED NO_MODULE)
find_library(QEL_OPENBLAS openblas REQUIRED)
target_link_libraries(${target} PRIVATE Eigen3::Eigen ${QEL_OPENBLAS})

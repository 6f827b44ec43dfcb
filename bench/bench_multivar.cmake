# The Jacobi eigen decomposition beside LAPACK's dsyevd (OpenBLAS, run
# single-threaded).
find_library(QEL_OPENBLAS openblas REQUIRED)
target_link_libraries(${target} PRIVATE ${QEL_OPENBLAS})

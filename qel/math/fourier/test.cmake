# Oracle of the transform tests (never linked into the library): FFTW.
find_library(QEL_FFTW3 fftw3 REQUIRED)
target_link_libraries(${exe} PRIVATE ${QEL_FFTW3})

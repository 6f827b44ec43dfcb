# Peer of the Fourier transform: FFTW (double precision). The wavelet
# transform is compared with PyWavelets timings that
# scripts/time-pywt-wavelet.py wrote once into data/wavelet/.
find_library(QEL_FFTW3 fftw3 REQUIRED)
target_link_libraries(${target} PRIVATE ${QEL_FFTW3})
target_compile_definitions(${target} PRIVATE QEL_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

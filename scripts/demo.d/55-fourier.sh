# The spectrum of two tones sampled at 1000 Hz: lines 8 and 24 of 128 carry
# the amplitudes 1 and 0.25, line 0 the offset 0.5. Then the same with a
# Hamming window drawn on a decibel axis, and the wavelet coefficients of the
# first 8 samples (Daubechies, 4 taps, two levels).
echo "\$ qel fft --rate 1000 data/fourier/two-tones.txt   (the lines above 0.01)"
"$qel" fft --rate 1000 data/fourier/two-tones.txt | awk -F'\t' '$2 > 0.01'
echo
spectrum_png="${TMPDIR:-/tmp}/qel-spectrum.png"
echo "\$ qel fft --rate 1000 --window hamming --png $spectrum_png --db data/fourier/two-tones.txt > /dev/null"
"$qel" fft --rate 1000 --window hamming --png "$spectrum_png" --db data/fourier/two-tones.txt > /dev/null
echo "Open $spectrum_png to see the spectrum."
echo
grep -v '^#' data/fourier/two-tones.txt | head -8 > "${TMPDIR:-/tmp}/qel-eight.txt"
run dwt --order 2 --levels 2 "${TMPDIR:-/tmp}/qel-eight.txt"

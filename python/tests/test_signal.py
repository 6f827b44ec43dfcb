import numpy as np
import pytest

from qel import signal


def test_fft_matches_numpy_conventions():
    x = np.random.default_rng(1).normal(size=64)
    np.testing.assert_allclose(signal.fft(x), np.fft.fft(x), atol=1e-12)
    z = x + 1j * np.random.default_rng(2).normal(size=64)
    np.testing.assert_allclose(signal.fft(z), np.fft.fft(z), atol=1e-12)
    np.testing.assert_allclose(signal.ifft(signal.fft(z)), z, atol=1e-14)
    np.testing.assert_allclose(signal.fft(x[:50], n=64), np.fft.fft(x[:50], n=64), atol=1e-12)
    with pytest.raises(ValueError, match="power of two"):
        signal.fft(x[:50])
    with pytest.raises(TypeError):
        signal.fft(np.array(["a", "b"]))


def test_spectrum_of_two_tones(data_dir):
    x = np.array([float(v) for v in open(data_dir / "fourier" / "two-tones.txt") if not v.startswith("#")])
    s = signal.spectrum(x, rate=1000.0)
    assert s.frequency.size == x.size // 2 + 1
    assert s.frequency[1] == pytest.approx(1000.0 / x.size)
    peaks = {round(f, 3): m for f, m in zip(s.frequency, s.magnitude) if m > 0.1}
    assert peaks.keys() == {0.0, 62.5, 187.5}
    assert peaks[62.5] == pytest.approx(1.0) and peaks[187.5] == pytest.approx(0.25)
    assert peaks[0.0] == pytest.approx(0.5)
    # Padding to the next power of two; the window changes the shape, not the frequencies.
    h = signal.spectrum(x[:100], rate=1000.0, window="hamming")
    assert h.frequency.size == 65
    with pytest.raises(ValueError, match="window"):
        signal.spectrum(x, window="kaiser")
    with pytest.raises(ValueError, match="rate"):
        signal.spectrum(x, rate=0)


def test_dwt_blocks_and_round_trip():
    x = np.random.default_rng(3).normal(size=32)
    coeffs = signal.dwt(x, order=2, levels=3)
    assert [c.size for c in coeffs] == [4, 4, 8, 16]
    # Orthonormal filters in wrap mode keep the energy and invert exactly.
    assert sum((c ** 2).sum() for c in coeffs) == pytest.approx((x ** 2).sum(), rel=1e-12)
    np.testing.assert_allclose(signal.idwt(coeffs, order=2), x, atol=1e-13)
    # Haar, one level: pairwise sums and differences over sqrt 2.
    h = signal.dwt([1.0, 3.0, 5.0, 9.0], order=1)
    np.testing.assert_allclose(np.abs(h[0]), np.array([4.0, 14.0]) / np.sqrt(2))
    np.testing.assert_allclose(np.abs(h[1]), np.array([2.0, 4.0]) / np.sqrt(2))
    with pytest.raises(ValueError, match="levels"):
        signal.dwt(x, levels=6)
    with pytest.raises(ValueError, match="order"):
        signal.dwt(x, order=4)
    with pytest.raises(ValueError, match="power of two"):
        signal.dwt(x[:30])
    with pytest.raises(ValueError):
        signal.idwt([coeffs[0], coeffs[2]])

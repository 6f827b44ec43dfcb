from typing import List, Literal, NamedTuple, Optional, Sequence

import numpy as np
import numpy.typing as npt

from ._types import ArrayLike, FloatArray

Window = Literal[
    "rectangle", "triangle", "cos2", "gauss", "hamming", "blackman", "blackman-harris", "blackman-nuttall"
]
Mode = Literal["wrap", "zero", "symmetric"]

class Spectrum(NamedTuple):
    frequency: FloatArray
    magnitude: FloatArray

def fft(x: ArrayLike, n: Optional[int] = ...) -> npt.NDArray[np.complex128]: ...
def ifft(x: ArrayLike, n: Optional[int] = ...) -> npt.NDArray[np.complex128]: ...
def spectrum(x: ArrayLike, rate: float = ..., *, window: Window = ...) -> Spectrum: ...
def dwt(x: ArrayLike, order: int = ..., levels: int = ..., *, mode: Mode = ...) -> List[FloatArray]: ...
def idwt(coeffs: Sequence[ArrayLike], order: int = ..., *, mode: Mode = ...) -> FloatArray: ...

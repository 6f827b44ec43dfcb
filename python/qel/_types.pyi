from typing import Sequence, Union

import numpy as np
import numpy.typing as npt

ArrayLike = npt.ArrayLike
FloatArray = npt.NDArray[np.float64]
FloatOrArray = Union[float, FloatArray]
IntOrArray = Union[int, npt.NDArray[np.int32]]
BoolOrArray = Union[bool, npt.NDArray[np.bool_]]
Matrix = Union[Sequence[Sequence[float]], FloatArray]

from typing import Literal, NamedTuple, overload

from ._types import ArrayLike, FloatArray

class SVD(NamedTuple):
    u: FloatArray
    s: FloatArray
    vt: FloatArray

class PCA(NamedTuple):
    eigenvalues: FloatArray
    explained: FloatArray
    components: FloatArray
    scores: FloatArray
    mean: FloatArray

def solve(a: ArrayLike, b: ArrayLike) -> FloatArray: ...
def det(a: ArrayLike) -> float: ...
def inv(a: ArrayLike) -> FloatArray: ...
@overload
def svd(a: ArrayLike, compute_uv: Literal[True] = ...) -> SVD: ...
@overload
def svd(a: ArrayLike, compute_uv: Literal[False]) -> FloatArray: ...
def cond(a: ArrayLike) -> float: ...
def pca(x: ArrayLike, *, correlation: bool = ...) -> PCA: ...
def linkage(
    x: ArrayLike,
    method: Literal["single", "complete", "average", "weighted", "ward", "flexible"] = ...,
    *,
    metric: Literal["euclidean", "sqeuclidean", "cityblock"] = ...,
    flex: float = ...,
) -> FloatArray: ...

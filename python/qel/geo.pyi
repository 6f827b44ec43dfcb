from typing import Any, List, NamedTuple, Optional, Tuple, Union

from ._types import ArrayLike, BoolOrArray, FloatOrArray, IntOrArray

EllipsoidArg = Union[str, int]
DatumArg = Union[str, int]

class UTM(NamedTuple):
    zone: IntOrArray
    south: BoolOrArray
    easting: FloatOrArray
    northing: FloatOrArray

class LatLon(NamedTuple):
    lat: FloatOrArray
    lon: FloatOrArray

class ECEF(NamedTuple):
    x: FloatOrArray
    y: FloatOrArray
    z: FloatOrArray

class Geodetic(NamedTuple):
    lat: FloatOrArray
    lon: FloatOrArray
    h: FloatOrArray

class Pixel(NamedTuple):
    x: FloatOrArray
    y: FloatOrArray

class Datum(NamedTuple):
    number: int
    name: str
    area: str
    ellipsoid: str
    label: str

class Ellipsoid(NamedTuple):
    id: str
    name: str
    a: float
    b: float

class GeoItem(NamedTuple):
    id: int
    kind: str
    name: str
    lat_low: float
    lat_high: float
    lon_low: float
    lon_high: float

def utm(lat: ArrayLike, lon: ArrayLike, *, ellipsoid: EllipsoidArg = ...) -> UTM: ...
def latlon(
    zone: ArrayLike, south: ArrayLike, easting: ArrayLike, northing: ArrayLike, *, ellipsoid: EllipsoidArg = ...
) -> LatLon: ...
def ecef(lat: ArrayLike, lon: ArrayLike, h: ArrayLike = ..., *, ellipsoid: EllipsoidArg = ...) -> ECEF: ...
def geodetic(x: ArrayLike, y: ArrayLike, z: ArrayLike, *, ellipsoid: EllipsoidArg = ...) -> Geodetic: ...
def helmert(src: DatumArg, dst: DatumArg, lat: ArrayLike, lon: ArrayLike, h: ArrayLike = ...) -> Geodetic: ...
def datums() -> List[Datum]: ...
def ellipsoids() -> List[Ellipsoid]: ...

class GeoDB:
    def __init__(self, path: str, mode: str = ...) -> None: ...
    def __enter__(self) -> "GeoDB": ...
    def __exit__(self, *args: Any) -> None: ...
    def close(self) -> None: ...
    def add_point(self, name: str, lat: float, lon: float, *, attr: int = ..., category: int = ...) -> int: ...
    def bbox(
        self, south: float, west: float, north: float, east: float, *, kind: Optional[str] = ...
    ) -> List[GeoItem]: ...
    def items(self) -> List[GeoItem]: ...
    def __len__(self) -> int: ...
    @property
    def path(self) -> str: ...
    description: str

class Calibration:
    @staticmethod
    def load(path: str, id: str = ...) -> "Calibration": ...
    def pixel_to_geo(self, x: ArrayLike, y: ArrayLike) -> LatLon: ...
    def geo_to_pixel(self, lat: ArrayLike, lon: ArrayLike) -> Pixel: ...
    @property
    def model(self) -> str: ...
    @property
    def map_name(self) -> str: ...
    @property
    def image_path(self) -> str: ...
    @property
    def caption(self) -> str: ...
    @property
    def utm_zone(self) -> int: ...
    @property
    def path(self) -> str: ...

def render_map(
    calibration: Calibration,
    out: str,
    *,
    size: Tuple[int, int] = ...,
    center: Optional[Tuple[float, float]] = ...,
    zoom: Optional[float] = ...,
    graticule: bool = ...,
    utm_grid: bool = ...,
    points: bool = ...,
    landmarks: Optional[str] = ...,
) -> None: ...

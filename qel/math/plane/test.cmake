# Oracles of the plane geometry tests (never linked into the library):
# Boost.Geometry (header-only) for the polygon routines and GeographicLib for
# distances on a sphere.
find_library(QEL_GEOGRAPHICLIB GeographicLib REQUIRED)
target_link_libraries(${exe} PRIVATE ${QEL_GEOGRAPHICLIB})
target_compile_definitions(${exe} PRIVATE BOOST_ALLOW_DEPRECATED_HEADERS)

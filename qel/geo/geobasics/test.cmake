# Oracles of the geodesy tests (never linked into the library): GeographicLib
# for the exact transverse Mercator, polar stereographic, UTM/UPS and
# geocentric conversions, PROJ for the Helmert datum shifts.
find_library(QEL_GEOGRAPHICLIB NAMES GeographicLib Geographic REQUIRED)
find_path(QEL_GEOGRAPHICLIB_INCLUDE GeographicLib/TransverseMercatorExact.hpp REQUIRED)
find_package(PROJ REQUIRED CONFIG)
target_include_directories(${exe} PRIVATE ${QEL_GEOGRAPHICLIB_INCLUDE})
target_link_libraries(${exe} PRIVATE ${QEL_GEOGRAPHICLIB} PROJ::proj)

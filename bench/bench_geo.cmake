# Peers of the geodesy benchmark: GeographicLib's UTMUPS and PROJ.
find_library(QEL_GEOGRAPHICLIB NAMES GeographicLib Geographic REQUIRED)
find_path(QEL_GEOGRAPHICLIB_INCLUDE GeographicLib/UTMUPS.hpp REQUIRED)
find_package(PROJ REQUIRED CONFIG)
target_include_directories(${target} PRIVATE ${QEL_GEOGRAPHICLIB_INCLUDE})
target_link_libraries(${target} PRIVATE ${QEL_GEOGRAPHICLIB} PROJ::proj)

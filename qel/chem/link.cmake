# System libraries of the chemistry library: the IUPAC InChI library for
# identifiers and CoordgenLibs for 2-D coordinates of structures without any.
find_library(QEL_INCHI_LIBRARY inchi REQUIRED)
find_library(QEL_COORDGEN_LIBRARY coordgen REQUIRED)
target_link_libraries(${name} PRIVATE ${QEL_INCHI_LIBRARY} ${QEL_COORDGEN_LIBRARY})

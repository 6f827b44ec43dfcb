# System libraries of the chemistry library: the IUPAC InChI library for
# identifiers and CoordgenLibs for 2-D coordinates of structures without any.
find_library(QEL_INCHI_LIBRARY inchi REQUIRED)
find_library(QEL_COORDGEN_LIBRARY coordgen REQUIRED)
target_link_libraries(${name} PRIVATE ${QEL_INCHI_LIBRARY} ${QEL_COORDGEN_LIBRARY})
# Coordgen lays out difficult ring systems from its template file.
find_file(QEL_COORDGEN_TEMPLATES templates.mae PATHS /usr/share/coordgen NO_DEFAULT_PATH)
if(QEL_COORDGEN_TEMPLATES)
  get_filename_component(dir ${QEL_COORDGEN_TEMPLATES} DIRECTORY)
  target_compile_definitions(${name} PRIVATE QEL_COORDGEN_TEMPLATE_DIR="${dir}")
endif()

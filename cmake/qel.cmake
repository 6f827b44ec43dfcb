# Helpers that turn the directory layout into targets: every directory below a
# library's folder is one module (or, with MODULES, the listed ones: one folder
# may hold two libraries, as qt/ holds the host and the viewers); its *.cpp (less *_test.cpp) go into the shared
# library, its *_test.cpp into one test program run by ctest. Optional files:
# <lib>/link.cmake (extra libraries of the library, `name` set) and
# <lib>/<module>/test.cmake (oracles of the module's tests, `exe` set).

set(QEL_EXPORTED_LIBS "" CACHE INTERNAL "")

# The libraries live under <source>/qel/<lib>, and the source root is the
# include root: <qel/math/matrix/matrix.h> names the very file a reader opens.
# Only the umbrella headers <qel/<lib>.h> are generated, into the build tree's
# include root, which is on the path beside it.
set(QEL_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/qel)
set(QEL_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${QEL_INCLUDE_ROOT}/qel)
# Headers that stay private: test helpers and the kernels behind the public
# classes. vector_kernels.h is public because the arrays' headers build on it.
set(QEL_PRIVATE_HEADERS
  "(_testing|_internal)[.]h$")

# <qel/NAME.h> including every public header of the module folders.
function(qel_add_umbrella_header name module_dirs)
  set(headers "")
  foreach(dir ${module_dirs})
    file(GLOB found RELATIVE ${QEL_SOURCE_ROOT} CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  list(FILTER headers EXCLUDE REGEX ${QEL_PRIVATE_HEADERS})
  list(SORT headers)
  set(text "// Every public header of the library, for those who want all of it.\n#pragma once\n\n")
  foreach(h ${headers})
    string(APPEND text "#include <qel/${h}>\n")
  endforeach()
  file(CONFIGURE OUTPUT ${QEL_INCLUDE_ROOT}/qel/${name}.h CONTENT "${text}")
endfunction()

function(qel_add_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;MODULES" ${ARGN})
  if(ARG_MODULES)
    list(TRANSFORM ARG_MODULES PREPEND ${QEL_SOURCE_ROOT}/${ARG_DIR}/ OUTPUT_VARIABLE modules)
  else()
    file(GLOB modules LIST_DIRECTORIES true ${QEL_SOURCE_ROOT}/${ARG_DIR}/*)
  endif()
  set(module_dirs "")
  set(sources "")
  set(test_modules "")
  foreach(dir ${modules})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    list(APPEND module_dirs ${dir})
    file(GLOB cpp CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    if(tests)
      list(REMOVE_ITEM cpp ${tests})
      list(APPEND test_modules ${dir})
    endif()
    list(APPEND sources ${cpp})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} SHARED ${sources})
  string(REGEX REPLACE "^qel" "" alias ${name})
  add_library(qel::${alias} ALIAS ${name})
  qel_add_umbrella_header(${alias} "${module_dirs}")
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${QEL_INCLUDE_ROOT}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${name} PUBLIC cxx_std_20)
  # A library that uses something it does not link fails here, not in the
  # program that happens to link it last. (Clang's sanitizers leave their
  # runtime to the executable, so the fuzz build cannot ask for this.)
  if(NOT QEL_FUZZ)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
  endif()
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${alias})
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep})
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
  # Optional per-library extra settings (system libraries and the like).
  if(EXISTS ${QEL_SOURCE_ROOT}/${ARG_DIR}/link.cmake)
    include(${QEL_SOURCE_ROOT}/${ARG_DIR}/link.cmake)
  endif()
  set(QEL_EXPORTED_LIBS ${QEL_EXPORTED_LIBS} ${name} CACHE INTERNAL "")
  install(TARGETS ${name} EXPORT qelTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${module_dirs} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qel/${ARG_DIR}
    FILES_MATCHING PATTERN "*.h"
    REGEX ${QEL_PRIVATE_HEADERS} EXCLUDE)
  install(FILES ${QEL_INCLUDE_ROOT}/qel/${alias}.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qel)

  if(QEL_TESTS)
    foreach(dir ${test_modules})
      get_filename_component(module ${dir} NAME)
      file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
      set(exe ${ARG_DIR}_${module}_test)
      add_executable(${exe} ${tests})
      target_link_libraries(${exe} PRIVATE ${name} GTest::gtest GTest::gtest_main)
      target_compile_definitions(${exe} PRIVATE QEL_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
      add_test(NAME ${ARG_DIR}/${module} COMMAND ${exe})
      # A module whose tests need an oracle library (zlib, OpenSSL, LAPACK,
      # Eigen, ...) names it in <module>/test.cmake, included with `exe` set.
      if(EXISTS ${dir}/test.cmake)
        include(${dir}/test.cmake)
      endif()
      set_tests_properties(${ARG_DIR}/${module} PROPERTIES TIMEOUT 900
        ENVIRONMENT "TMPDIR=${CMAKE_BINARY_DIR}/tmp")
    endforeach()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tmp)
  endif()
endfunction()

function(qel_install_package)
  install(EXPORT qelTargets NAMESPACE qel:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qel)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qelConfig.cmake.in
    ${CMAKE_BINARY_DIR}/qelConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qel)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/qelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/qelConfig.cmake ${CMAKE_BINARY_DIR}/qelConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qel)
endfunction()

# Programs of the project (the tool, examples, benchmarks, fuzz targets) link
# every library that exists so far.
function(qel_link_all_libraries target)
  foreach(lib qelchem qelgeo qelmath qelbase qelplatform)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()

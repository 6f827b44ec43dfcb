# Installs the build tree into a scratch prefix, then configures, builds and
# runs the consumer project against that installed copy only.
# Variables: BUILD (the build tree), SRC (this folder), WORK (scratch folder),
# FLAGS (compiler flags the libraries were built with, e.g. sanitizers).
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(h math/matrix/matrix_testing.h base/filesys/filesys_testing.h math/matrix/decomp_kernels_internal.h
    math/isa/kernel_choice_internal.h math/isa/register_internal.h)
  if(EXISTS ${WORK}/prefix/include/qel/${h})
    message(FATAL_ERROR "internal header installed: ${h}")
  endif()
endforeach()
# No installed header may need the test framework.
file(GLOB_RECURSE installed_headers ${WORK}/prefix/include/qel/*.h)
foreach(h ${installed_headers})
  file(STRINGS ${h} gtest_lines REGEX "#include *[<\"]gtest/")
  if(gtest_lines)
    message(FATAL_ERROR "installed header includes GoogleTest: ${h}")
  endif()
endforeach()
# Qt is hidden from the consumer's search: asking for the math component
# alone must not need it.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SRC} -B ${WORK}/build -G Ninja
  -DCMAKE_PREFIX_PATH=${WORK}/prefix "-DCMAKE_CXX_FLAGS=${FLAGS}" -DCMAKE_BUILD_TYPE=Debug
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE -DQEL_HEADERS_OF=${WORK}/prefix/include
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configure failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build -j 2 RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "build failed: ${rc}")
endif()
execute_process(COMMAND ${WORK}/build/consumer RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "consumer failed: ${rc}")
endif()

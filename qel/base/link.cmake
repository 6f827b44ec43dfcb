# Peers that serve only as test oracles of qelbase (never linked into the
# library): the checksum tests compare against zlib and OpenSSL. The test
# programs are made after this file runs, so the linking is deferred to the
# end of the top-level directory.
if(QEL_TESTS)
  find_package(ZLIB REQUIRED)
  find_package(OpenSSL REQUIRED)
  function(qel_link_base_test_oracles)
    if(TARGET base_dstruct_test)
      target_link_libraries(base_dstruct_test PRIVATE ZLIB::ZLIB OpenSSL::Crypto)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qel_link_base_test_oracles)
endif()

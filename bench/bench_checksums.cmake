find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
target_link_libraries(${target} PRIVATE ZLIB::ZLIB OpenSSL::Crypto)

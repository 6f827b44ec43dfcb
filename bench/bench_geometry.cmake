# Boost.Geometry is header-only; quiet its notes about its own deprecated headers.
target_compile_definitions(${target} PRIVATE BOOST_ALLOW_DEPRECATED_HEADERS)

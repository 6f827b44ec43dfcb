find_library(QEL_PCRE2 pcre2-8 REQUIRED)
target_link_libraries(${target} PRIVATE ${QEL_PCRE2})

# Oracle of the pattern-search tests (never linked into the library): PCRE2.
find_library(QEL_PCRE2 pcre2-8 REQUIRED)
target_link_libraries(${exe} PRIVATE ${QEL_PCRE2})

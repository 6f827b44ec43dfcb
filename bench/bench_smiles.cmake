target_compile_definitions(${target} PRIVATE QEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

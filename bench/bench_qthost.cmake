# The Qt host and its offscreen platform.
target_link_libraries(${target} PRIVATE qelqt)

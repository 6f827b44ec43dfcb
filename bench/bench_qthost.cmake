# The Qt host with the map viewer it measures, and its offscreen platform.
target_link_libraries(${target} PRIVATE qelqtviewers)

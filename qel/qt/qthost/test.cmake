# Qt Test sends the mouse and key events; the tests run on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${exe} PRIVATE Qt6::Test)

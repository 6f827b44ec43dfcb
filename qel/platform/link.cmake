# System libraries of the platform layer: font rendering and image codecs.
find_package(Freetype REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(${name} PRIVATE Freetype::Freetype JPEG::JPEG PNG::PNG)

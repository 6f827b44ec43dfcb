# The Qt host exposes QWidget in its header: users link Qt Widgets with it.
target_link_libraries(${name} PUBLIC Qt6::Widgets)

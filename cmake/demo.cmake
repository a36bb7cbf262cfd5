# The demo: its skin artwork, installer.pkg and the self-contained demo installer (demo/).
add_subdirectory(${CMAKE_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/demo)

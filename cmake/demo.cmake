# The demo (its skin artwork, installer.pkg and the self-contained demo installer), and the
# installer's sources for the tests that run the real installer, added once the tests exist.
include_guard(GLOBAL)
add_subdirectory(${CMAKE_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/demo)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${CMAKE_SOURCE_DIR}/demo/tests.cmake)

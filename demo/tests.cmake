# Gives the installer's own test programs (those that run the real hooks, pages, wizard and
# engine) the installer's sources and the demo product. Included once the tests exist.

file(GLOB VELK_INSTALLER_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/installer/*.cpp)
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/support/installer_sources.cpp VELK_SUPPORT_INCLUDES
     REGEX "#include")
foreach(line ${VELK_SUPPORT_INCLUDES})
  if(line MATCHES "installer/([A-Za-z0-9_]+\\.cpp)")
    list(REMOVE_ITEM VELK_INSTALLER_APP_SOURCES ${CMAKE_SOURCE_DIR}/installer/${CMAKE_MATCH_1})
  endif()
endforeach()

foreach(test install_dialog_test installer_e2e_test installer_cli_test)
  if(TARGET ${test})
    target_sources(${test} PRIVATE ${VELK_INSTALLER_APP_SOURCES}
                   ${CMAKE_SOURCE_DIR}/demo/demo_product.cpp
                   ${CMAKE_SOURCE_DIR}/demo/demo_artwork.cpp)
    target_include_directories(${test} PRIVATE ${CMAKE_SOURCE_DIR}/installer
                               ${CMAKE_SOURCE_DIR}/demo)
    target_compile_definitions(${test} PRIVATE VELK_INSTALLER_APP_LINKED=1)
  endif()
endforeach()

# Gives the installer's own test programs (those that run the real hooks, pages, wizard and
# engine on the demo product) the demo's code.

foreach(test install_dialog_test installer_e2e_test installer_cli_test)
  if(TARGET ${test})
    target_link_libraries(${test} PRIVATE demo_core)
    target_compile_definitions(${test} PRIVATE VELK_INSTALLER_APP_LINKED=1)
  endif()
endforeach()

# The command-line test also runs the installer executable itself and the demo installer.
if(TARGET installer_cli_test)
  target_compile_definitions(installer_cli_test PRIVATE VELK_INSTALLER_EXE="$<TARGET_FILE:installer>")
  add_dependencies(installer_cli_test installer demo)
endif()

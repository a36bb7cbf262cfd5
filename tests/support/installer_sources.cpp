// The installer's data model, compiled into the test support library so that the installer tests
// can link it; a test program takes it only when it uses the model.
#include "../../installer/database.cpp"
#include "../../installer/database_record.cpp"
#include "../../installer/installer_state.cpp"

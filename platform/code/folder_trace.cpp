// The trace of the resolved roots, written to the "Default Path Trace" debug channel.
#include "folder.h"

void FOLDER::write_path_trace_heading(const char* heading)
{
    (void)heading;
}

void FOLDER::write_default_path_trace() {}

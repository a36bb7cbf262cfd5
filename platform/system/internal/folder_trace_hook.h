// The question the folders' trace asks of the floors above the system floor: whether the
// program's start-up is over, so that the roots resolved from then on come under their own heading.
#ifndef VELK_FOLDER_TRACE_HOOK_H
#define VELK_FOLDER_TRACE_HOOK_H

#include "velk_types.h"

// Start-up is over once the font system is set up; the graphics floor, which keeps the fonts,
// sets this when it starts them. Null until then: start-up is not over.
extern INT_U8 (*folder_trace_start_up_done)();

#endif

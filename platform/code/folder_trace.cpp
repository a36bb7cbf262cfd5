// The trace of the resolved roots, written to the "Default Path Trace" debug channel.
#include "folder.h"

#include "debug_stream.h"
#include "host_text.h"

namespace {

// The roots the trace shows, in its order.
const char* const traced_roots[] = {"$APP",    "$APPDATA", "$USERAPP", "$USERDATA", "$USERPREFS",
                                    "$SYSAPP", "$SYSDATA", "$SYSPREFS", "$DATA",    "$TEMP",
                                    "$ROOT0",  "$ROOT1",   "$ROOT2",   "$FONTDATA", "$ICONDATA"};

} // namespace

void FOLDER::write_path_trace_heading(const char* heading)
{
    if (!default_path_trace.flags) return;
    default_path_trace.printf("%s", heading);
    write_default_path_trace();
}

void FOLDER::write_default_path_trace()
{
    if (!default_path_trace.flags) return;
    for (const char* root : traced_roots) {
        // Resolved without creating anything, with the fallbacks; once plainly, once local.
        FOLDER plain, local;
        plain.set(root);
        local.set(root, 0, nullptr, 0, 0, 1);
        std::string plain_text = host_text_from_utf8(plain.location);
        std::string local_text = host_text_from_utf8(local.location);
        default_path_trace.printf("%s => %s (%s)\n", root, plain_text.c_str(), local_text.c_str());
    }
}

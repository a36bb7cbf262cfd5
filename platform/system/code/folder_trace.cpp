// The trace of the resolved roots, written to the "Default Path Trace" debug channel.
#include "folder.h"

#include "debug_stream.h"
#include "host_text.h"

#include <strings.h>

namespace {

// The roots the trace shows, in its order.
const char* const traced_roots[] = {"$APP",    "$APPDATA", "$USERAPP",  "$USERDATA", "$USERPREFS",
                                    "$SYSAPP", "$SYSDATA", "$SYSPREFS", "$DATA",     "$TEMP",
                                    "$ROOT0",  "$ROOT1",   "$ROOT2",    "$FONTDATA", "$ICONDATA"};

// The roots whose folders a use makes when they are missing.
const char* const made_on_use_roots[] = {"$USERAPP", "$USERDATA", "$USERPREFS", "$SYSAPP",
                                         "$SYSDATA", "$SYSPREFS", "$TEMP"};

} // namespace

void FOLDER::write_path_trace_heading(const char* heading)
{
    if (!default_path_trace.flags)
        return;
    default_path_trace.printf("%s", heading);
    write_default_path_trace();
}

void FOLDER::write_default_path_trace()
{
    if (!default_path_trace.flags)
        return;
    for (const char* root : traced_roots)
    {
        // The system folders are made where they are first used: the trace names the folder a
        // use would make, never makes it and shows no fallback. The data roots are found as
        // they are used, fallbacks included. Once plainly, once local; "-" for none.
        bool made_on_use = false;
        for (const char* system_root : made_on_use_roots)
            made_on_use = made_on_use || strcasecmp(root, system_root) == 0;
        FOLDER plain, local;
        bool plain_found, local_found;
        if (made_on_use)
        {
            plain_found = plain.name_root(root, 0);
            local_found = local.name_root(root, 1);
        }
        else
        {
            // A data root that is missing stands for the folder its fallback reached.
            plain.set(root);
            local.set(root, 0, nullptr, 0, 0, 1);
            plain_found = local_found = true;
        }
        std::string plain_text = plain_found ? host_text_from_utf8(plain.location) : "-";
        std::string local_text = local_found ? host_text_from_utf8(local.location) : "-";
        default_path_trace.printf("%s => %s (%s)\n", root, plain_text.c_str(), local_text.c_str());
    }
}

// The process entry of every application built on the library: main runs the
// library's start-up, frame loop and teardown around the application's hooks.
#include "velk_main.h"

int main(int argc, char** argv)
{
    const VELK_APP_HOOKS hooks = {app_construct, app_main, app_destruct};
    return velk_run(argc, argv, hooks);
}

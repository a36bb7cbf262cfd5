// What the machine is and what the host layer supports on it, with the name
// tables that turn the record's codes into display texts.
#ifndef VELK_PLATFORM_CAPS_H
#define VELK_PLATFORM_CAPS_H

#include "velk_types.h"

typedef INT_S32 OS_VERSION;
typedef INT_S32 CPU_TYPE;

enum
{
    OS_TYPE_INTEL_LINUX = 1,
    OS_TYPE_MAC_OS_X = 17,
    OS_TYPE_WINDOWS = 33,
    OS_TYPE_GP2X_LINUX = 129,
    OS_TYPE_ARM_WINDOWS_MOBILE = 130,
    OS_TYPE_PSP = 131,
    OS_TYPE_NINTENDO_DS = 132,
    OS_TYPE_IPHONE = 133,
    OS_TYPE_PANDORA_LINUX = 134,
    OS_TYPE_ANDROID = 135
};

enum
{
    OS_VERSION_LINUX_32 = 0x0100,
    OS_VERSION_LINUX_64 = 0x0101
};

enum
{
    CPU_TYPE_AMD = 1,
    CPU_TYPE_INTEL = 2,
    CPU_TYPE_POWERPC = 3,
    CPU_TYPE_ARM = 4,
    CPU_TYPE_ARMV7 = 5
};

// No constructor: a fresh record must start zeroed (PLATFORM_CAPS caps = {};).
// The owner calls clear() before dropping it.
struct PLATFORM_CAPS
{
    INT_U8 os_type;
    OS_VERSION os_version;
    char* os_build; // owned, 50 bytes
    INT_U8 desktop_icons;
    INT_U8 desktop_menu;
    char computer_name[256];
    INT_S32 cpus;
    CPU_TYPE cpu_type;
    INT_S32* cpu_mhz; // owned, `cpus` entries
    INT_S8 byte_order;
    INT_S32 phy_mem_mb;
    INT_S32 virt_mem_mb;
    INT_S32 free_phy_mem_mb;
    INT_S32 free_virt_mem_mb;
    INT_U8 system_folders;
    INT_S16 disks;
    INT_S32* disk_free_mb; // owned, `disks` entries
    INT_U8 fullscreen_supported;
    INT_U8 windowed_supported;
    INT_U8 optional_borders;
    INT_U8 window_positioning;
    char host_name[100];
    char ip_address[20];
    INT_U8 hardware_keyboard;
    INT_U8 mouse_present;
    INT_S16 mouse_buttons;
    INT_U8 joystick;
    INT_U8 joystick1_connected;
    INT_U8 multiple_windows;
    INT_U8 speaking_text;
    INT_U8 disable_logout_supported;

    // Refills the record; the owned arrays are freed and made anew. Does no name
    // resolution, so it never waits for the network.
    void get_system_info();
    // True when the user has a desktop folder to put desktop shortcuts in and may write it
    // (asked anew each time).
    static INT_U8 has_desktop_folder();
    // The applications menu folder is there or could be made, and this user may write it.
    // Nothing is made.
    static INT_U8 has_menu_folder();
    // Frees the owned arrays and sets them null.
    void clear();

    static const char* get_os_type_string(INT_U8 type);
    static const char* get_os_version_string(OS_VERSION version);
    static const char* get_cpu_type_string(CPU_TYPE type);
    static const char* get_byteorder_type_string(INT_S8 order);
};

#endif

// The system information record: filled from the host's facts, with the name
// tables of every operating system, version and processor the library knows.
#include "platform_caps.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host_files.h"
#include "host_input.h"
#include "host_system.h"
#include "input.h"

// Builds a snapshot of the machine and translates its numeric codes into display text.
// get_system_info drives the filling: it drops the arrays of an earlier snapshot through clear,
// asks the host layer for facts, then derives the fields from them. Order matters there, since
// counts are set before the arrays sized by them, and total memory before the free figures that
// fall back on it. The string lookups depend on their argument alone, so they work before any
// snapshot is taken.
static INT_S32 to_mb(INT_S64 bytes, INT_S32 fallback)
{
    // A negative count means the amount is unknown; zero is a real amount and stays 0.
    if (bytes < 0)
        return fallback;
    // Division rounds down, so 1048575 bytes give 0 MB and 1572864 give 1.
    INT_S64 mb = bytes / 1048576;
    // The cap is applied while the value is still 64 bits wide, as the cast could otherwise yield
    // a wrong or negative size.
    return mb > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT_S32>(mb);
}

// Frees the three arrays and nulls their pointers, which makes a repeated call harmless. The
// counts cpus and disks keep their old values, so they say nothing about the arrays until
// get_system_info has run again.
void PLATFORM_CAPS::clear()
{
    delete[] disk_free_mb;
    disk_free_mb = nullptr;
    delete[] os_build;
    os_build = nullptr;
    delete[] cpu_mhz;
    cpu_mhz = nullptr;
}

// The tests run left to right and stop at the first failure: the path is filled before it is
// looked up, and info is read only after the lookup succeeded. The refusal details are dropped,
// leaving 1 or 0.
INT_U8 PLATFORM_CAPS::has_desktop_folder()
{
    char desktop[4096];
    HOST_FILE_INFO info;
    std::string refused;
    int error = 0;
    return host_get_desktop_dir(desktop, sizeof(desktop)) && host_file_info(desktop, info) &&
                   info.is_folder && host_folder_could_take_files(desktop, refused, error)
               ? 1
               : 0;
}

INT_U8 PLATFORM_CAPS::has_menu_folder()
{
    char menu[4096];
    std::string refused;
    int error = 0;
    return host_get_menu_dir(menu, sizeof(menu)) &&
                   host_folder_could_take_files(menu, refused, error)
               ? 1
               : 0;
}

// Can be called again to refresh the record. The array pointers must be null or hold arrays from
// an earlier call, because clear deletes whatever they point to.
void PLATFORM_CAPS::get_system_info()
{
    clear();
    HOST_SYSTEM_FACTS facts;
    host_system_facts(facts);

    os_type = OS_TYPE_INTEL_LINUX;
    // Stays 0 if the build text cannot be allocated, which get_os_version_string reports as
    // unknown.
    os_version = 0;
    os_build = new (std::nothrow) char[50];
    if (os_build)
    {
        // Keeps at most 49 characters of the release text plus the terminating NUL.
        std::snprintf(os_build, 50, "%s", facts.os_release);
        os_version = facts.word_bits == 64 ? OS_VERSION_LINUX_64 : OS_VERSION_LINUX_32;
    }

    // Menu shortcuts are desktop entries in the applications folder, which is made when
    // missing. Desktop shortcuts need the user's desktop folder: without one (a minimal
    // session, a server) there is no desktop to put them on, so none is offered. Either kind
    // needs a folder this user can write.
    desktop_icons = has_desktop_folder();
    desktop_menu = has_menu_folder();

    // The name as the system knows it; no name server is asked, so this never
    // waits for the network.
    host_get_host_name(host_name, sizeof(host_name));
    std::snprintf(computer_name, sizeof(computer_name), "%s", host_name);
    // host_name keeps the full name while computer_name ends at the first dot: "alpha.lan" becomes
    // "alpha".
    char* dot = std::strchr(computer_name, '.');
    if (dot)
        *dot = 0;

    cpus = facts.cpus;
    // The vendor number is stored below without translation, so the build must stop if the two
    // enumerations drift apart.
    static_assert(+HOST_CPU_AMD == +CPU_TYPE_AMD && +HOST_CPU_INTEL == +CPU_TYPE_INTEL &&
                      +HOST_CPU_POWERPC == +CPU_TYPE_POWERPC && +HOST_CPU_ARM == +CPU_TYPE_ARM &&
                      +HOST_CPU_ARMV7 == +CPU_TYPE_ARMV7,
                  "the host's processor makers are the record's CPU types");
    cpu_type = facts.cpu_vendor;
    // At least one element is requested, so a null pointer means a failed allocation and not a
    // count of zero.
    cpu_mhz = new (std::nothrow) INT_S32[cpus > 0 ? cpus : 1];
    if (cpu_mhz)
        for (INT_S32 i = 0; i < cpus; ++i)
            cpu_mhz[i] = host_cpu_mhz(i);

    byte_order = facts.big_endian ? 1 : 0;

    phy_mem_mb = to_mb(facts.phy_mem_bytes, 1024);
    // Unknown physical memory makes the sum unknown, even if swap is known; unknown swap merely
    // adds nothing. With 8192 MB of memory and 2048 MB of swap, virt_mem_mb becomes 10240.
    INT_S64 logical = facts.phy_mem_bytes < 0
                          ? -1
                          : facts.phy_mem_bytes + (facts.swap_bytes > 0 ? facts.swap_bytes : 0);
    virt_mem_mb = to_mb(logical, 1024);
    // Without a figure from the host, three quarters of physical memory is assumed free: 768 MB
    // when that total is itself the 1024 fallback.
    free_phy_mem_mb = to_mb(facts.available_mem_bytes, phy_mem_mb * 3 / 4);
    INT_S64 free_logical =
        facts.available_mem_bytes < 0
            ? -1
            : facts.available_mem_bytes + (facts.free_swap_bytes > 0 ? facts.free_swap_bytes : 0);
    // Here the fallback is the whole virtual total, not three quarters of it.
    free_virt_mem_mb = to_mb(free_logical, virt_mem_mb);
    system_folders = 1;

    // The same volumes, in the same order, as the folder layer's $ROOT0, $ROOT1...
    std::vector<std::string> volumes;
    host_list_volumes(volumes);
    // Capped before narrowing, since a larger count could turn negative in 16 bits and the loop
    // below would then visit no volume.
    disks = static_cast<INT_S16>(volumes.size() > 0x7FFF ? 0x7FFF : volumes.size());
    disk_free_mb = new (std::nothrow) INT_S32[disks > 0 ? disks : 1];
    if (disk_free_mb)
    {
        for (INT_S16 i = 0; i < disks; ++i)
        {
            // The host already answers in megabytes, so to_mb is not used. A volume whose free
            // space is unknown is recorded as having 0.
            INT_S64 free_mb = host_free_mb_at(volumes[static_cast<size_t>(i)].c_str());
            disk_free_mb[i] =
                free_mb < 0 ? 0
                            : (free_mb > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT_S32>(free_mb));
        }
    }

    // These capabilities are constants, not probed from the host.
    fullscreen_supported = 1;
    windowed_supported = 1;
    optional_borders = 1;
    window_positioning = 1;

    host_get_ip_address(ip_address, sizeof(ip_address));

    hardware_keyboard = host_input_keyboard_present();
    mouse_present = 1;
    mouse_buttons = MOUSE::number_of_buttons;
    joystick = 0;
    joystick1_connected = 0;
    multiple_windows = 0;
    speaking_text = 0;
    disable_logout_supported = 0;
}

const char* PLATFORM_CAPS::get_os_type_string(INT_U8 type)
{
    switch (type)
    {
    case 1: return "Intel Linux";
    case 17: return "Mac OS X";
    case 33: return "Microsoft Windows";
    case 129: return "GP2X Linux";
    case 130: return "ARM Windows Mobile";
    case 131: return "PSP OS";
    case 132: return "NintendoDS OS";
    case 133: return "iPhone OS";
    case 134: return "Pandora Linux";
    case 135: return "Android";
    default: return "Unknown OS type";
    }
}

// The codes are not consecutive: 0x2110 follows 0x2109, so 0x210A falls to the default. An
// unlisted code gets the unknown text, never null, and the result is a literal that callers must
// not free.
const char* PLATFORM_CAPS::get_os_version_string(OS_VERSION version)
{
    switch (version)
    {
    case 0x0100: return "32 Bit Linux";
    case 0x0101: return "64 Bit Linux";
    case 0x1100: return "Mac OS X 10.0 (Cheetah)";
    case 0x1101: return "Mac OS X 10.1 (Puma)";
    case 0x1102: return "Mac OS X 10.2 (Jaguar)";
    case 0x1103: return "Mac OS X 10.3 (Panther)";
    case 0x1104: return "Mac OS X 10.4 (Tiger)";
    case 0x1105: return "Mac OS X 10.5 (Leopard)";
    case 0x1106: return "Unknown Mac OS X";
    case 0x2100: return "Windows NT3.5";
    case 0x2101: return "Windows NT4";
    case 0x2102: return "Windows 95";
    case 0x2103: return "Windows 98";
    case 0x2104: return "Windows ME";
    case 0x2105: return "Windows 2000";
    case 0x2106: return "Windows XP";
    case 0x2107: return "Windows Server2003";
    case 0x2108: return "Windows Vista";
    case 0x2109: return "Windows Server2008";
    case 0x2110: return "Windows 7";
    case 0x2999: return "Unknown Windows";
    case 0x8100: return "F100";
    case 0x8101: return "F200";
    case 0x8200: return "Windows Mob";
    case 0x8300:
    case 0x8400: return "Generic";
    case 0x8500: return "Unknown iPhone";
    case 0x8501:
    case 0x850E: return "iPhone Simulator";
    case 0x8502: return "1st Gen iPod";
    case 0x8503: return "2nd Gen iPod";
    case 0x8504: return "Original iPhone";
    case 0x8505: return "3G iPhone";
    case 0x8506: return "3GS iPhone";
    case 0x8507: return "3rd Gen iPod";
    case 0x8508: return "iPhone 4";
    case 0x8509: return "iPad";
    case 0x850A: return "4th Gen iPod";
    case 0x850B: return "Verizon iPhone 4";
    case 0x850C: return "iPhone 4S";
    case 0x850D: return "iPad 3G";
    case 0x8510: return "iPad 2";
    case 0x8600: return "Pandora Rev1 Zaxxon";
    case 0x8700: return "Andriod";
    default: return "Unknown OS version";
    }
}

const char* PLATFORM_CAPS::get_cpu_type_string(CPU_TYPE type)
{
    switch (type)
    {
    case 1: return "AMD";
    case 2: return "Intel";
    case 3: return "PowerPC";
    case 4: return "ARM";
    case 5: return "ARMv7";
    default: return "Unknown CPU type";
    }
}

// Matches the byte_order field, where get_system_info stores 1 for a big-endian host and 0
// otherwise.
const char* PLATFORM_CAPS::get_byteorder_type_string(INT_S8 order)
{
    switch (order)
    {
    case 0: return "Least significant byte first";
    case 1: return "Most significant byte first";
    default: return "Unknown byte order";
    }
}

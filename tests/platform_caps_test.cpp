// System information: the record filled from the running machine, its owned
// arrays, and the name tables.
#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_files.h"
#include "host_input.h"
#include "input.h"
#include "platform_caps.h"
#include "test_env.h"

namespace {

// The space an ordinary user may still fill on the file system holding path, in MiB, as the
// file system tells it. Other programs write to the disk meanwhile: comparisons allow some slack.
INT_S64 free_mb(const std::string& path)
{
    struct statvfs stats;
    if (statvfs(path.c_str(), &stats) != 0)
        return -1;
    return INT_S64(stats.f_bavail) * INT_S64(stats.f_frsize) / (1024 * 1024);
}
constexpr INT_S64 FREE_SLACK_MB = 256;

TEST(PlatformCaps, DescribesThisMachine)
{
    PLATFORM_CAPS caps = {};
    auto start = std::chrono::steady_clock::now();
    caps.get_system_info();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 2000.0); // no name server is asked, so nothing waits for the network

    EXPECT_EQ(caps.os_type, OS_TYPE_INTEL_LINUX);
    EXPECT_EQ(caps.os_version, sizeof(void*) == 8 ? OS_VERSION_LINUX_64 : OS_VERSION_LINUX_32);
    ASSERT_NE(caps.os_build, nullptr);
    EXPECT_GT(std::strlen(caps.os_build), 0u);
    EXPECT_LT(std::strlen(caps.os_build), 50u);
    EXPECT_EQ(caps.desktop_icons, 1);
    EXPECT_EQ(caps.desktop_menu, 1);

    // Without a desktop folder no desktop shortcut is offered: it could not be made.
    const char* desktop = std::getenv("XDG_DESKTOP_DIR");
    ASSERT_NE(desktop, nullptr);
    const std::string kept = desktop;
    setenv("XDG_DESKTOP_DIR", (kept + "-missing").c_str(), 1);
    PLATFORM_CAPS without = {};
    without.get_system_info();
    setenv("XDG_DESKTOP_DIR", kept.c_str(), 1);
    EXPECT_EQ(without.desktop_icons, 0);
    EXPECT_EQ(without.desktop_menu, 1);
    without.clear();

    EXPECT_EQ(caps.cpus, sysconf(_SC_NPROCESSORS_ONLN));
    ASSERT_NE(caps.cpu_mhz, nullptr);
    // Each processor's clock where the system tells one (the kernel's frequency limits or
    // /proc/cpuinfo), 0 where it tells none.
    std::string cpuinfo, max_khz;
    velk_test::read_file("/proc/cpuinfo", cpuinfo);
    velk_test::read_file("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", max_khz);
    const bool told =
        cpuinfo.find("cpu MHz") != std::string::npos || std::atoll(max_khz.c_str()) > 0;
    for (INT_S32 i = 0; i < caps.cpus; ++i)
    {
        if (told)
        {
            EXPECT_GT(caps.cpu_mhz[i], 0) << "processor " << i;
        }
        else
        {
            EXPECT_EQ(caps.cpu_mhz[i], 0) << "processor " << i;
        }
    }
    EXPECT_STRNE(PLATFORM_CAPS::get_cpu_type_string(caps.cpu_type), "");

    const INT_U16 probe = 1;
    EXPECT_EQ(caps.byte_order, *reinterpret_cast<const INT_U8*>(&probe) == 1 ? 0 : 1);

    EXPECT_GT(caps.phy_mem_mb, 0);
    EXPECT_GE(caps.virt_mem_mb, caps.phy_mem_mb);
    EXPECT_GT(caps.free_phy_mem_mb, 0);
    EXPECT_LE(caps.free_phy_mem_mb, caps.phy_mem_mb);
    EXPECT_LE(caps.free_virt_mem_mb, caps.virt_mem_mb);

    // "/" is always the first volume.
    EXPECT_GE(caps.disks, 1);
    ASSERT_NE(caps.disk_free_mb, nullptr);
    std::vector<std::string> volumes;
    host_list_volumes(volumes);
    ASSERT_EQ(size_t(caps.disks), volumes.size());
    EXPECT_EQ(volumes[0], "/");
    for (INT_S16 i = 0; i < caps.disks; ++i)
        EXPECT_NEAR(caps.disk_free_mb[i], free_mb(volumes[size_t(i)]), FREE_SLACK_MB)
            << volumes[size_t(i)];

    // The computer name is the host name up to its first dot.
    char host[256];
    ASSERT_EQ(gethostname(host, sizeof(host)), 0);
    host[sizeof(host) - 1] = 0;
    std::string expected_host = std::string(host).substr(0, sizeof(caps.host_name) - 1);
    EXPECT_EQ(caps.host_name, expected_host);
    EXPECT_EQ(caps.computer_name, std::string(host).substr(0, std::string(host).find('.')));
    EXPECT_EQ(std::strchr(caps.computer_name, '.'), nullptr);

    // An address, when there is one, is a dotted IPv4 address.
    if (caps.ip_address[0])
    {
        int dots = 0;
        for (const char* p = caps.ip_address; *p; ++p)
            dots += *p == '.';
        EXPECT_EQ(dots, 3) << caps.ip_address;
    }

    EXPECT_EQ(caps.fullscreen_supported, 1);
    EXPECT_EQ(caps.windowed_supported, 1);
    EXPECT_EQ(caps.hardware_keyboard, 1);
    EXPECT_EQ(caps.mouse_present, 1);
    EXPECT_EQ(caps.mouse_buttons, MOUSE::number_of_buttons);
    EXPECT_EQ(caps.joystick, 0);
    EXPECT_EQ(caps.multiple_windows, 0);
    caps.clear();
}

TEST(PlatformCaps, RefillingKeepsOneSetOfArraysAndClearFreesThem)
{
    PLATFORM_CAPS caps = {};
    caps.get_system_info();
    caps.get_system_info(); // the first set is freed (the sanitizer build would see a leak)
    EXPECT_NE(caps.os_build, nullptr);
    EXPECT_NE(caps.cpu_mhz, nullptr);
    EXPECT_NE(caps.disk_free_mb, nullptr);
    caps.clear();
    EXPECT_EQ(caps.os_build, nullptr);
    EXPECT_EQ(caps.cpu_mhz, nullptr);
    EXPECT_EQ(caps.disk_free_mb, nullptr);
    caps.clear(); // twice is harmless
}

TEST(PlatformCaps, NameTables)
{
    struct
    {
        INT_U8 type;
        const char* text;
    } const os_types[] = {{1, "Intel Linux"},          {17, "Mac OS X"},
                          {33, "Microsoft Windows"},   {129, "GP2X Linux"},
                          {130, "ARM Windows Mobile"}, {131, "PSP OS"},
                          {132, "NintendoDS OS"},      {133, "iPhone OS"},
                          {134, "Pandora Linux"},      {135, "Android"},
                          {0, "Unknown OS type"},      {2, "Unknown OS type"}};
    for (const auto& c : os_types)
        EXPECT_STREQ(PLATFORM_CAPS::get_os_type_string(c.type), c.text);

    struct
    {
        OS_VERSION version;
        const char* text;
    } const versions[] = {
        {0x0100, "32 Bit Linux"},     {0x0101, "64 Bit Linux"}, {0x1104, "Mac OS X 10.4 (Tiger)"},
        {0x1106, "Unknown Mac OS X"}, {0x2110, "Windows 7"},    {0x210A, "Unknown OS version"},
        {0x2999, "Unknown Windows"},  {0x8400, "Generic"},      {0x850E, "iPhone Simulator"},
        {0x8510, "iPad 2"},           {0x8700, "Andriod"},      {0, "Unknown OS version"}};
    for (const auto& c : versions)
        EXPECT_STREQ(PLATFORM_CAPS::get_os_version_string(c.version), c.text);

    const char* const cpus[] = {"Unknown CPU type", "AMD", "Intel", "PowerPC", "ARM", "ARMv7",
                                "Unknown CPU type"};
    for (CPU_TYPE t = 0; t <= 6; ++t)
        EXPECT_STREQ(PLATFORM_CAPS::get_cpu_type_string(t), cpus[t]);

    EXPECT_STREQ(PLATFORM_CAPS::get_byteorder_type_string(0), "Least significant byte first");
    EXPECT_STREQ(PLATFORM_CAPS::get_byteorder_type_string(1), "Most significant byte first");
    EXPECT_STREQ(PLATFORM_CAPS::get_byteorder_type_string(-1), "Unknown byte order");
}

TEST(PlatformCaps, FreeSpaceOfAPathAndOfNothing)
{
    const std::string scratch = velk_test::scratch_dir();
    EXPECT_NEAR(host_free_mb_at(scratch.c_str()), free_mb(scratch), FREE_SLACK_MB);
    EXPECT_NEAR(host_free_mb_at("/"), free_mb("/"), FREE_SLACK_MB);
    EXPECT_EQ(host_free_mb_at("/no/such/folder/anywhere"), -1);
    EXPECT_EQ(host_free_mb_at(nullptr), -1);
}

} // namespace

// Facts about the machine for the system information record: kernel, word
// size, processors, memory, free space, host name and address. Nothing here
// asks a name server, so the queries never wait for the network.
#include "host_input.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Kernel files are small; anything larger is cut rather than read whole.
static const size_t max_proc_file_bytes = 4 * 1024 * 1024;

static std::string read_small_file(const char* path)
{
    std::string text;
    FILE* file = std::fopen(path, "r");
    if (!file)
        return text;
    char block[4096];
    size_t n;
    while (text.size() < max_proc_file_bytes && (n = std::fread(block, 1, sizeof(block), file)) > 0)
        text.append(block, n);
    std::fclose(file);
    return text;
}

// The value after the first "key<blanks>:" line, or "" when the key is missing.
static std::string field_of(const std::string& text, const char* key, size_t& from)
{
    size_t key_len = std::strlen(key);
    while (from < text.size())
    {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        from = end + 1;
        if (line.compare(0, key_len, key) != 0)
            continue;
        size_t colon = line.find(':', key_len);
        if (colon == std::string::npos)
            continue;
        bool only_blanks = line.find_first_not_of(" \t", key_len) == colon;
        if (!only_blanks)
            continue;
        size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return std::string();
}

void host_system_facts(HOST_SYSTEM_FACTS& facts)
{
    std::memset(&facts, 0, sizeof(facts));
    facts.word_bits = sizeof(void*) * 8;
    facts.phy_mem_bytes = facts.swap_bytes = facts.available_mem_bytes = facts.free_swap_bytes = -1;

    const INT_U16 probe = 1;
    facts.big_endian = *reinterpret_cast<const INT_U8*>(&probe) == 0;

    struct utsname names;
    std::string machine;
    if (uname(&names) == 0)
    {
        // The release text is cut to what the record keeps.
        std::strncpy(facts.os_release, names.release, sizeof(facts.os_release) - 1);
        facts.os_release[sizeof(facts.os_release) - 1] = 0;
        machine = names.machine;
    }

    long online = sysconf(_SC_NPROCESSORS_ONLN);
    facts.cpus = online > 0 ? static_cast<INT_S32>(online) : 1;

    if (machine.compare(0, 5, "armv7") == 0)
    {
        facts.cpu_vendor = HOST_CPU_ARMV7;
    }
    else if (machine.compare(0, 3, "arm") == 0 || machine.compare(0, 7, "aarch64") == 0)
    {
        facts.cpu_vendor = HOST_CPU_ARM;
    }
    else if (machine.compare(0, 3, "ppc") == 0 || machine.compare(0, 7, "powerpc") == 0)
    {
        facts.cpu_vendor = HOST_CPU_POWERPC;
    }
    else
    {
        std::string cpuinfo = read_small_file("/proc/cpuinfo");
        size_t from = 0;
        std::string vendor = field_of(cpuinfo, "vendor_id", from);
        if (vendor == "GenuineIntel")
            facts.cpu_vendor = HOST_CPU_INTEL;
        else if (vendor == "AuthenticAMD")
            facts.cpu_vendor = HOST_CPU_AMD;
    }

    struct sysinfo info;
    if (sysinfo(&info) == 0)
    {
        INT_S64 unit = info.mem_unit ? info.mem_unit : 1;
        facts.phy_mem_bytes = static_cast<INT_S64>(info.totalram) * unit;
        facts.swap_bytes = static_cast<INT_S64>(info.totalswap) * unit;
        facts.available_mem_bytes = static_cast<INT_S64>(info.freeram) * unit;
        facts.free_swap_bytes = static_cast<INT_S64>(info.freeswap) * unit;
    }
    // Free memory in the kernel's own estimate of what programs can still take
    // (page cache that can be dropped included).
    std::string meminfo = read_small_file("/proc/meminfo");
    size_t from = 0;
    std::string available = field_of(meminfo, "MemAvailable", from);
    if (!available.empty())
        facts.available_mem_bytes = std::strtoll(available.c_str(), nullptr, 10) * 1024;
}

INT_S32 host_cpu_mhz(INT_S32 n)
{
    if (n < 0)
        return 0;
    char path[128];
    std::snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu%d/cpufreq/cpuinfo_max_freq",
                  static_cast<int>(n));
    std::string khz = read_small_file(path);
    if (!khz.empty())
    {
        long long value = std::strtoll(khz.c_str(), nullptr, 10);
        if (value > 0)
            return static_cast<INT_S32>(value / 1000);
    }
    // The n-th "cpu MHz" line of /proc/cpuinfo belongs to the n-th processor. The file is read
    // once for all of them: the kernel asks every processor for its clock to write it.
    static const std::string cpuinfo = read_small_file("/proc/cpuinfo");
    size_t from = 0;
    for (INT_S32 i = 0;; ++i)
    {
        std::string mhz = field_of(cpuinfo, "cpu MHz", from);
        if (mhz.empty())
            return 0;
        if (i == n)
            return static_cast<INT_S32>(std::strtod(mhz.c_str(), nullptr));
    }
}

void host_get_host_name(char* out, size_t out_sz)
{
    if (!out || out_sz == 0)
        return;
    char name[256];
    if (gethostname(name, sizeof(name)) != 0)
        name[0] = 0;
    name[sizeof(name) - 1] = 0;
    std::snprintf(out, out_sz, "%s", name);
}

void host_get_ip_address(char* out, size_t out_sz)
{
    if (!out || out_sz == 0)
        return;
    out[0] = 0;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return;
    for (struct ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (entry->ifa_flags & IFF_LOOPBACK)
            continue;
        if (!(entry->ifa_flags & IFF_UP))
            continue;
        const struct sockaddr_in* address =
            reinterpret_cast<const struct sockaddr_in*>(entry->ifa_addr);
        char dotted[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof(dotted)))
        {
            std::snprintf(out, out_sz, "%s", dotted);
            break;
        }
    }
    freeifaddrs(list);
}

INT_S64 host_free_mb_at(const char* path)
{
    struct statvfs stats;
    if (!path || statvfs(path, &stats) != 0)
        return -1;
    return static_cast<INT_S64>(stats.f_bavail) * static_cast<INT_S64>(stats.f_frsize) / 1048576;
}

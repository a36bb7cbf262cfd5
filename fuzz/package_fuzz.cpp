// Opens a package made of the fuzzer's bytes and extracts every member into a scratch folder, then
// packs into it and extracts again: nothing may crash, hang, or write outside the scratch folder.
// The scratch folder lives in memory (fuzz_scratch.h), so that each input costs no disk traffic.
#include "package.h"

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch.h"

namespace {

FOLDER* work = nullptr; // the package and the source file to pack
FOLDER* out = nullptr;  // extraction targets

void set_up()
{
    if (work)
        return;
    fuzz_scratch::SCRATCH& s = fuzz_scratch::set_up("package-fuzz");
    work = new FOLDER(s.box_folder);
    out = new FOLDER(*work);
    out->move_down("out", 1);
    DATA_FILE* source = work->open_data_file("source", FILE_MODE_WRITE, 0, INT_U8(0));
    if (source)
    {
        static const INT_U8 bytes[300] = {1, 2, 3};
        source->write_data_block(bytes, sizeof bytes);
        FOLDER::close(source);
    }
}

bool write_package(const INT_U8* data, size_t size)
{
    DATA_FILE* file = work->open_data_file("in.pkg", FILE_MODE_WRITE, 0, INT_U8(0));
    if (!file)
        return false;
    if (size)
        file->write_data_block(data, INT_S32(size));
    FOLDER::close(file);
    return true;
}

void extract_all(PACKAGE& package, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        package.extract_file(*out, "member", name.c_str(), nullptr, nullptr);
        // The member's own name as the target: refused unless it is a plain entry name.
        if (package.extract_file(*out, name.c_str(), nullptr, nullptr, nullptr))
            out->remove(name.c_str());
    }
    out->remove("member");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const INT_U8* data, size_t size)
{
    set_up();
    if (size > 1 << 20 || !write_package(data, size))
        return 0;

    std::vector<std::string> names;
    {
        PACKAGE package(*work, "in.pkg", 0, 0, 1, 1);
        if (!package.file)
            return 0;
        for (PACKAGE::PKG_FILE* record = package.preload_first; record; record = record->next)
            if (record->name)
                names.push_back(record->name);
        extract_all(package, names);
    }
    {
        PACKAGE package(*work, "in.pkg", 0, 0, 0, 1);
        extract_all(package, names);
    }
    // Writing into the package: only with blocks small enough to keep each run quick.
    for (INT_U8 preload = 0; preload <= 1; ++preload)
    {
        PACKAGE package(*work, "in.pkg", 0, 0, preload, 0);
        if (!package.file || package.block_size > 65536)
            break;
        const char* target = names.empty() ? "new" : names[0].c_str();
        package.pack_file(*work, "source", target, 1, nullptr, nullptr);
        package.pack_file(*work, "source", "added", 0, nullptr, nullptr);
        package.extract_file(*out, "member", target, nullptr, nullptr);
        out->remove("member");
    }
    fuzz_scratch::check_nothing_outside({"in.pkg", "source", "out"});
    const std::string out_path = fuzz_scratch::scratch().box + "/out";
    if (!fuzz_scratch::entries_of(out_path).empty())
    {
        fuzz_scratch::scratch().box_folder.remove_directory("out", 1);
        mkdir(out_path.c_str(), 0700);
    }
    return 0;
}

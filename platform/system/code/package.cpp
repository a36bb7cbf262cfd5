// PACKAGE: reads and updates a package file in place (header, one folder record, chained file
// records and data blocks, a free list), and opens packed files through temporary copies.
//
// Everything taken from a package is checked before it is used: positions must lie inside the
// data and after the header, lengths and the block size are bounded, and every walk along a chain
// stops after as many steps as the data could hold, so a damaged or hostile package fails cleanly.
#include "package.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "debug_stream.h"
#include "host_files.h"
#include "os_services.h"
#include "velk_error.h"

namespace {

const char PACKAGE_MAGIC[8] = {'V', 'E', 'L', 'K', 'P', 'K', 'G', 0};
const INT_S16 PACKAGE_VERSION = 1;
const char ROOT_FOLDER_NAME[] = "root";
// Bytes of a file record after its name (four words) and of a folder record after its name (two
// positions and three reserved words); a record also starts with its 4-byte name length.
const INT_U64 FILE_RECORD_TAIL = 16;
const INT_U64 FOLDER_RECORD_TAIL = 20;
const INT_U64 BLOCK_OVERHEAD = 8;
const char TEMP_SUFFIX[] = ".tmp";
const char PART_SUFFIX[] = ".part";

// Packed text files opened and not yet closed, so that PACKAGE::close can tell them from plain
// text files.
std::vector<PACKAGE_TEXT_FILE*> open_text_files;

void trace_error(INT_U16 code, const char* argument, int line)
{
    if (platform_debug_stream.flags != 0)
        platform_debug_stream.write_to_stream("platform/system/code/package", line,
                                              get_error_text(code, argument), 1);
}

void delete_record(void* item, INT_S32)
{
    delete static_cast<PACKAGE::PKG_FILE*>(item);
}

void report(INT_U16 code, const char* argument, int line)
{
    set_error_code(code, argument);
    trace_error(code, argument, line);
}

#define PACKAGE_REPORT(code, argument) report((code), (argument), __LINE__)

INT_U64 data_length(DATA_DEVICE& device)
{
    INT_S32 length = device.get_length();
    return length < 0 ? 0 : INT_U64(length);
}

// A span of size bytes at pos lies wholly inside the data and after the header.
bool span_inside(DATA_DEVICE& device, INT_U64 pos, INT_U64 size)
{
    return pos >= PACKAGE_HEADER_SIZE && pos + size <= data_length(device);
}

// Whole-value transfers: a value that cannot be moved completely is a failure.
bool get_word(DATA_DEVICE& device, INT_U32& value)
{
    INT_U32 raw = 0;
    if (device.read_data_block(reinterpret_cast<INT_U8*>(&raw), 4) != 4)
        return false;
    device.swap_bytes_if_needed(&raw, 4);
    value = raw;
    return true;
}

bool put_word(DATA_DEVICE& device, INT_U32 value)
{
    device.swap_bytes_if_needed(&value, 4);
    return device.write_data_block(reinterpret_cast<const INT_U8*>(&value), 4) == 4;
}

bool put_name(DATA_DEVICE& device, const char* name)
{
    INT_U32 length = name ? INT_U32(std::strlen(name)) : 0;
    if (!put_word(device, length))
        return false;
    return length == 0 || device.write_data_block(reinterpret_cast<const INT_U8*>(name),
                                                  INT_S32(length)) == INT_S32(length);
}

// Reads a name record whose length prefix stands at the device's position, pos being that
// position; tail is the number of record bytes that must follow the name. The name is allocated
// (null for length 0). Returns false for a length beyond the limit or the data, a short read, or
// failed memory (memory_failed set).
bool get_name(DATA_DEVICE& device, INT_U64 pos, INT_U64 tail, char*& name, bool& memory_failed)
{
    name = nullptr;
    memory_failed = false;
    INT_U32 length = 0;
    if (!get_word(device, length))
        return false;
    if (length > PACKAGE_MAX_NAME_LENGTH || !span_inside(device, pos, 4 + INT_U64(length) + tail))
        return false;
    if (length == 0)
        return true;
    name = static_cast<char*>(std::malloc(length + 1));
    if (!name)
    {
        memory_failed = true;
        return false;
    }
    if (device.read_data_block(reinterpret_cast<INT_U8*>(name), INT_S32(length)) != INT_S32(length))
    {
        std::free(name);
        name = nullptr;
        return false;
    }
    name[length] = 0;
    return true;
}

char* copy_text(const char* text)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void copy_cut(char* buffer, INT_S32 size, const char* text)
{
    std::strncpy(buffer, text ? text : "", size_t(size - 1));
    buffer[size - 1] = 0;
}

// The suffix of an extraction's temporary name. Made exclusively, that name can still be the
// target's own while no target exists (a caller's unique name of the same suffix), and the target
// would then show before it is complete: a target ending in the one suffix gets the other.
const char* temp_suffix(const char* name)
{
    size_t length = std::strlen(name), suffix = sizeof(TEMP_SUFFIX) - 1;
    return length >= suffix && std::strcmp(name + length - suffix, TEMP_SUFFIX) == 0 ? PART_SUFFIX
                                                                                     : TEMP_SUFFIX;
}

// A name that stays inside the folder it is written to: one entry name, never a path.
bool is_plain_entry_name(const char* name)
{
    if (!name || !*name || std::strlen(name) >= size_t(FOLDER::NAME_SIZE))
        return false;
    return FOLDER::is_plain_name(name);
}

// The copy in $TEMP that a packed data or text file (PACKED) is opened as: null for no package or
// a name the catalogue cannot hold; else the copy's record with a unique name taken and, when the
// package holds the name, its bytes extracted there (ok says whether both went well).
template <typename PACKED>
PACKED* start_packed_copy(PACKAGE& package, const char* packed_name, FILE_MODE mode, bool& ok)
{
    ok = false;
    if (!package.file || !packed_name || !*packed_name ||
        std::strlen(packed_name) >= size_t(PACKAGE_NAME_SIZE))
        return nullptr;
    PACKED* packed = new (std::nothrow) PACKED(&package, packed_name, mode);
    if (!packed)
        return nullptr;
    ok = packed->temp_folder.get_unique_name(packed->temp_name, PACKAGE_NAME_SIZE, TEMP_SUFFIX);
    if (ok && package.is_file_packed(packed_name))
        ok = package.extract_file(packed->temp_folder, packed->temp_name, packed_name, nullptr,
                                  nullptr);
    return packed;
}

// Packs a closed copy back when it was opened for writing, then removes it.
template <typename PACKED>
void finish_packed_copy(PACKED& packed)
{
    if (!packed.read_only && packed.package && packed.temp_name[0])
        packed.package->pack_file(packed.temp_folder, packed.temp_name, packed.packed_name, 1,
                                  nullptr, nullptr);
    if (packed.temp_name[0])
        packed.temp_folder.remove(packed.temp_name);
}

} // namespace

// ---- records in memory ----

PACKAGE::PKG_FILE::~PKG_FILE()
{
    std::free(name);
}

void PACKAGE::PKG_FILE::reset()
{
    std::free(name);
    name = nullptr;
    pos = 0;
    first_block_pos = last_block_pos = next_file_pos = file_length = 0;
    next = nullptr;
    mirror = nullptr;
    changed = false;
}

bool PACKAGE::PKG_FILE::set_name(const char* text)
{
    char* copy = nullptr;
    if (text && *text)
    {
        copy = copy_text(text);
        if (!copy)
            return false;
    }
    std::free(name);
    name = copy;
    return true;
}

bool PACKAGE::PKG_FILE::copy_from(const PKG_FILE& other)
{
    if (this == &other)
        return true;
    if (!set_name(other.name))
        return false;
    pos = other.pos;
    first_block_pos = other.first_block_pos;
    last_block_pos = other.last_block_pos;
    next_file_pos = other.next_file_pos;
    file_length = other.file_length;
    next = other.next;
    mirror = other.mirror;
    return true;
}

PACKAGE::PKG_DATA_BLOCK::~PKG_DATA_BLOCK()
{
    delete[] data;
}

bool PACKAGE::PKG_DATA_BLOCK::allocate(INT_U32 block_size)
{
    if (data && data_size == block_size)
        return true;
    delete[] data;
    // Zeroed, so that a block saved before it is filled never carries stale memory to disk.
    data = new (std::nothrow) INT_U8[block_size]();
    data_size = data ? block_size : 0;
    if (!data)
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_MEMORY, nullptr);
    return data != nullptr;
}

INT_U8 PACKAGE::PKG_DATA_BLOCK::load(DATA_DEVICE& file, INT_U32 block_size)
{
    if (block_size == 0 || !span_inside(file, INT_U64(INT_U32(pos)), block_size + BLOCK_OVERHEAD))
        return 0;
    if (!allocate(block_size))
        return 0;
    file.set_pos(pos, 0);
    INT_U32 next = 0, used = 0;
    if (!get_word(file, next))
        return 0;
    if (file.read_data_block(data, INT_S32(block_size)) != INT_S32(block_size))
        return 0;
    if (!get_word(file, used) || used > block_size)
        return 0;
    next_block_pos = next;
    used_bytes = used;
    return 1;
}

INT_U8 PACKAGE::PKG_DATA_BLOCK::save(DATA_DEVICE& file, INT_U32 block_size)
{
    if (!data || data_size != block_size || pos < INT_S32(PACKAGE_HEADER_SIZE))
        return 0;
    file.set_pos(pos, 0);
    if (!put_word(file, next_block_pos))
        return 0;
    if (file.write_data_block(data, INT_S32(block_size)) != INT_S32(block_size))
        return 0;
    return put_word(file, used_bytes) ? 1 : 0;
}

// ---- opening and closing ----

PACKAGE::PACKAGE(FOLDER& folder, const char* name, INT_U8 create, INT_S32 new_block_size,
                 INT_U8 preload_flag, INT_U8 read_only_flag)
{
    preloaded.remove_callback = delete_record;
    preload = preload_flag;
    read_only = read_only_flag;
    copy_cut(package_name, PACKAGE_NAME_SIZE, name);

    if (!name || !*name)
    {
        PACKAGE_REPORT(SOFT_ERROR_FILE_NOT_FOUND, package_name);
        return;
    }
    if (folder.file_exists(name))
    {
        if (!open_existing(folder, name))
            return;
    }
    else
    {
        if (!create)
        {
            PACKAGE_REPORT(SOFT_ERROR_FILE_NOT_FOUND, package_name);
            return;
        }
        read_only = 0;
        if (!create_new(folder, name, new_block_size))
            return;
    }
    if (preload && !preload_file())
    {
        PACKAGE_REPORT(SOFT_ERROR_FILE_READ, package_name);
        clear_preloaded_data();
        close_package_file();
        return;
    }
    set_error_code(SOFT_ERROR_NONE, nullptr);
}

PACKAGE::~PACKAGE()
{
    if (file && preload && !read_only)
        save_preloaded_file();
    clear_preloaded_data();
    close_package_file();
    std::free(folder_name);
}

void PACKAGE::close_package_file()
{
    if (file)
        FOLDER::close(file);
    file = nullptr;
}

bool PACKAGE::open_existing(FOLDER& folder, const char* name)
{
    file = folder.open_data_file(name, read_only ? FILE_MODE_READ : FILE_MODE_READ_WRITE, char(-1),
                                 INT_U8(0));
    if (!file)
    {
        PACKAGE_REPORT(read_only ? SOFT_ERROR_FILE_READ : SOFT_ERROR_PACKAGE_APPEND, package_name);
        return false;
    }
    if (!read_header())
    {
        close_package_file();
        return false;
    }
    return true;
}

bool PACKAGE::create_new(FOLDER& folder, const char* name, INT_S32 new_block_size)
{
    INT_S64 size = new_block_size < 1 ? INT_S64(DATA_FILE::default_cache_sz) : new_block_size;
    if (size > INT_S64(PACKAGE_MAX_BLOCK_SIZE))
        size = PACKAGE_MAX_BLOCK_SIZE;
    if (size < 1)
        size = 1;

    file = folder.open_data_file(name, FILE_MODE_WRITE, char(-1), INT_U8(0));
    if (!file)
    {
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_WRITE, package_name);
        return false;
    }
    block_size = INT_U32(size);
    root_folder_pos = 0;
    free_list_head = free_list_tail = 0;
    first_file_pos = last_file_pos = 0;
    std::memset(folder_reserved, 0, sizeof folder_reserved);
    std::free(folder_name);
    folder_name = copy_text(ROOT_FOLDER_NAME);
    if (!folder_name)
    {
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_MEMORY, nullptr);
        close_package_file();
        return false;
    }

    // The header goes out twice: first with no folder, then naming the folder that follows it.
    bool ok = file->write_data_block(reinterpret_cast<const INT_U8*>(PACKAGE_MAGIC), 8) == 8;
    INT_S16 version = PACKAGE_VERSION;
    file->swap_bytes_if_needed(&version, 2);
    ok = ok && file->write_data_block(reinterpret_cast<const INT_U8*>(&version), 2) == 2;
    ok = ok && write_header();
    root_folder_pos = INT_U32(file->get_pos());
    folder_pos = INT_S32(root_folder_pos);
    ok = ok && write_header() && write_folder_record();
    if (!ok)
    {
        PACKAGE_REPORT(SOFT_ERROR_FILE_WRITE, package_name);
        close_package_file();
        return false;
    }
    close_package_file();

    file = folder.open_data_file(name, FILE_MODE_READ_WRITE, char(-1), INT_U8(0));
    if (!file)
    {
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_APPEND, package_name);
        return false;
    }
    // Read back what was written, so a package that did not reach the disk is never used.
    if (!read_header())
    {
        close_package_file();
        return false;
    }
    return true;
}

bool PACKAGE::read_header()
{
    file->set_pos(0, 0);
    INT_U8 magic[8];
    if (file->read_data_block(magic, 8) != 8)
    {
        PACKAGE_REPORT(SOFT_ERROR_FILE_READ, package_name);
        return false;
    }
    // Only the seven letters count; the eighth byte may hold anything.
    if (std::memcmp(magic, PACKAGE_MAGIC, 7) != 0)
    {
        PACKAGE_REPORT(SOFT_ERROR_NOT_A_PACKAGE, package_name);
        return false;
    }
    INT_S16 version = 0;
    if (file->read_data_block(reinterpret_cast<INT_U8*>(&version), 2) != 2)
    {
        PACKAGE_REPORT(SOFT_ERROR_FILE_READ, package_name);
        return false;
    }
    file->swap_bytes_if_needed(&version, 2);
    if (version > PACKAGE_VERSION)
    {
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_VERSION, package_name);
        return false;
    }

    header_pos = PACKAGE_HEADER_POS;
    bool ok = get_word(*file, block_size) && get_word(*file, root_folder_pos) &&
              get_word(*file, free_list_head) && get_word(*file, free_list_tail);
    ok = ok && block_size >= 1 && block_size <= PACKAGE_MAX_BLOCK_SIZE;

    // The folder record: its name, two file positions and three reserved words.
    ok = ok && span_inside(*file, root_folder_pos, 4 + FOLDER_RECORD_TAIL);
    char* name = nullptr;
    bool memory_failed = false;
    if (ok)
    {
        folder_pos = INT_S32(root_folder_pos);
        file->set_pos(folder_pos, 0);
        ok = get_name(*file, root_folder_pos, FOLDER_RECORD_TAIL, name, memory_failed);
    }
    ok = ok && get_word(*file, first_file_pos) && get_word(*file, last_file_pos) &&
         get_word(*file, folder_reserved[0]) && get_word(*file, folder_reserved[1]) &&
         get_word(*file, folder_reserved[2]);
    std::free(folder_name);
    folder_name = name;
    if (memory_failed)
    {
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_MEMORY, nullptr);
        return false;
    }
    // An empty folder has neither end of its chain, a filled one both.
    ok = ok && (first_file_pos == 0) == (last_file_pos == 0);
    ok = ok && (first_file_pos == 0 || span_inside(*file, first_file_pos, 4 + FILE_RECORD_TAIL));
    ok = ok && (last_file_pos == 0 || span_inside(*file, last_file_pos, 4 + FILE_RECORD_TAIL));
    // A read-only package never takes a free block, so only a writable one pays for the walk.
    ok = ok && (read_only || check_free_list());
    if (!ok)
    {
        PACKAGE_REPORT(SOFT_ERROR_FILE_READ, package_name);
        return false;
    }
    return true;
}

bool PACKAGE::check_free_list()
{
    if ((free_list_head == 0) != (free_list_tail == 0))
        return false;
    INT_U32 pos = free_list_head, last = 0, steps = 0, limit = max_blocks();
    while (pos != 0)
    {
        if (!is_block_pos(pos) || ++steps > limit)
            return false;
        last = pos;
        file->set_pos(INT_S32(pos), 0);
        if (!get_word(*file, pos))
            return false;
    }
    return last == free_list_tail;
}

bool PACKAGE::write_header()
{
    file->set_pos(header_pos, 0);
    return put_word(*file, block_size) && put_word(*file, root_folder_pos) &&
           put_word(*file, free_list_head) && put_word(*file, free_list_tail);
}

bool PACKAGE::write_folder_record()
{
    file->set_pos(folder_pos, 0);
    return put_name(*file, folder_name) && put_word(*file, first_file_pos) &&
           put_word(*file, last_file_pos) && put_word(*file, folder_reserved[0]) &&
           put_word(*file, folder_reserved[1]) && put_word(*file, folder_reserved[2]);
}

bool PACKAGE::write_record(const PKG_FILE& record)
{
    if (record.pos < INT_S32(PACKAGE_HEADER_SIZE))
        return false;
    file->set_pos(record.pos, 0);
    return put_name(*file, record.name) && put_word(*file, record.first_block_pos) &&
           put_word(*file, record.last_block_pos) && put_word(*file, record.next_file_pos) &&
           put_word(*file, record.file_length);
}

INT_U32 PACKAGE::max_blocks()
{
    return INT_U32(data_length(*file) / (INT_U64(block_size) + BLOCK_OVERHEAD)) + 1;
}

INT_U32 PACKAGE::max_records()
{
    return INT_U32(data_length(*file) / (4 + FILE_RECORD_TAIL)) + 1;
}

bool PACKAGE::is_block_pos(INT_U32 pos)
{
    return span_inside(*file, pos, INT_U64(block_size) + BLOCK_OVERHEAD);
}

bool PACKAGE::has_room_for(INT_U64 size)
{
    INT_S64 end = file ? file->get_length64() : 0;
    return end >= 0 && size <= PACKAGE_MAX_LENGTH && INT_U64(end) <= PACKAGE_MAX_LENGTH - size;
}

bool PACKAGE::count_chain(INT_U32 pos, INT_U64& count, INT_U32* last)
{
    count = 0;
    INT_U32 limit = max_blocks();
    if (last)
        *last = 0;
    while (pos != 0)
    {
        if (!is_block_pos(pos) || ++count > limit)
            return false;
        if (last)
            *last = pos;
        file->set_pos(INT_S32(pos), 0);
        if (!get_word(*file, pos))
            return false;
    }
    return true;
}

bool PACKAGE::growth_for(INT_U64 length, const char* name, const PKG_FILE* record, INT_U64& growth)
{
    growth = 0;
    if (length > PACKAGE_MAX_LENGTH)
        return false;
    INT_U64 blocks = (length + block_size - 1) / block_size;
    // Blocks of the free list, and those of the contents being replaced, are taken first.
    INT_U64 free_blocks = 0, own_blocks = 0;
    if (!count_chain(free_list_head, free_blocks))
        free_blocks = 0;
    if (record && !count_chain(record->first_block_pos, own_blocks))
        own_blocks = 0;
    INT_U64 reused = free_blocks + own_blocks;
    growth = (blocks > reused ? blocks - reused : 0) * (INT_U64(block_size) + BLOCK_OVERHEAD);
    if (!record)
        growth += 4 + std::strlen(name) + FILE_RECORD_TAIL;
    return true;
}

// ---- file records ----

INT_U8 PACKAGE::read_file_record(INT_U32 pos, PKG_FILE& record)
{
    record.reset();
    if (!file || !span_inside(*file, pos, 4 + FILE_RECORD_TAIL))
        return 0;
    file->set_pos(INT_S32(pos), 0);
    char* name = nullptr;
    bool memory_failed = false;
    if (!get_name(*file, pos, FILE_RECORD_TAIL, name, memory_failed))
    {
        if (memory_failed)
            PACKAGE_REPORT(SOFT_ERROR_PACKAGE_MEMORY, nullptr);
        return 0;
    }
    record.name = name;
    record.pos = INT_S32(pos);
    if (!get_word(*file, record.first_block_pos) || !get_word(*file, record.last_block_pos) ||
        !get_word(*file, record.next_file_pos) || !get_word(*file, record.file_length))
        return 0;
    // Both ends of the block chain or neither; each a whole block inside the data.
    if ((record.first_block_pos == 0) != (record.last_block_pos == 0))
        return 0;
    if (record.first_block_pos != 0 &&
        (!is_block_pos(record.first_block_pos) || !is_block_pos(record.last_block_pos)))
        return 0;
    return 1;
}

INT_U8 PACKAGE::update_file_record(PKG_FILE& record)
{
    if (!file)
        return 0;
    if (preload && record.mirror)
    {
        // The chain link of a preloaded record is kept by the list itself; a caller's copy may
        // be older than a record added behind it.
        record.mirror->first_block_pos = record.first_block_pos;
        record.mirror->last_block_pos = record.last_block_pos;
        record.mirror->file_length = record.file_length;
        record.mirror->changed = true;
        return 1;
    }
    return write_record(record) ? 1 : 0;
}

INT_U8 PACKAGE::find_file_in_current_folder(const char* name, PKG_FILE& record)
{
    damaged = false;
    if (!file || !name)
        return 0;
    if (preload)
    {
        auto found = preload_index.find(name);
        if (found == preload_index.end())
            return 0;
        if (!record.copy_from(*found->second))
        {
            PACKAGE_REPORT(SOFT_ERROR_PACKAGE_MEMORY, nullptr);
            return 0;
        }
        return 1;
    }
    if (!record_index_built && !build_record_index())
    {
        damaged = true;
        record.reset();
        return 0;
    }
    auto found = record_index.find(name);
    if (found == record_index.end())
    {
        record.reset();
        return 0;
    }
    if (!read_file_record(found->second, record))
    {
        damaged = true;
        record.reset();
        return 0;
    }
    return 1;
}

bool PACKAGE::build_record_index()
{
    record_index.clear();
    PKG_FILE record;
    INT_U32 pos = first_file_pos, steps = 0, limit = max_records();
    while (pos != 0)
    {
        if (++steps > limit || !read_file_record(pos, record))
        {
            record_index.clear();
            return false;
        }
        if (record.name)
            record_index.emplace(record.name, pos);
        pos = record.next_file_pos;
    }
    record_index_built = true;
    return true;
}

INT_U8 PACKAGE::create_file_in_current_folder(const char* name, PKG_FILE& record)
{
    if (!file || read_only || !name || std::strlen(name) > PACKAGE_MAX_NAME_LENGTH)
        return 0;
    INT_U32 length = record.file_length;
    record.reset();
    record.file_length = length;
    if (!record.set_name(name))
    {
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_MEMORY, nullptr);
        return 0;
    }
    INT_S32 pos = file->get_length();
    if (pos < INT_S32(PACKAGE_HEADER_SIZE))
        return 0;
    if (!has_room_for(4 + std::strlen(name) + FILE_RECORD_TAIL))
    {
        set_failure_reason("the package is full");
        PACKAGE_REPORT(SOFT_ERROR_PACK_TOO_LARGE, name);
        return 0;
    }

    PKG_FILE previous;
    if (!preload && last_file_pos != 0)
    {
        // Only the true end of the chain may be linked to; anything else is a damaged folder.
        if (!read_file_record(last_file_pos, previous) || previous.next_file_pos != 0)
        {
            damaged = true;
            return 0;
        }
    }
    PKG_FILE* entry = nullptr;
    if (preload)
    {
        entry = new (std::nothrow) PKG_FILE;
        if (!entry || !entry->set_name(name) || !preloaded.add(entry))
        {
            delete entry;
            PACKAGE_REPORT(SOFT_ERROR_PACKAGE_MEMORY, nullptr);
            return 0;
        }
    }

    // A record added since the preload that the new one follows is mostly complete now (files
    // are packed one after another) and still in the write cache: written now, linked to the new
    // one and before it, it costs no seek when the package is saved.
    PKG_FILE* previous_last = preload ? preload_last : nullptr;
    const bool write_previous = previous_last && previous_last->pos >= preloaded_length;
    if (write_previous)
    {
        previous_last->next_file_pos = INT_U32(pos);
        previous_last->changed = !write_record(*previous_last);
    }
    record.pos = pos;
    if (!write_record(record))
    {
        if (entry)
            entry->pos = 0; // stays unlinked; freed with the other records
        if (write_previous)
        {
            // The tail is the tail again, to be written so when the package is saved.
            previous_last->next_file_pos = 0;
            previous_last->changed = true;
        }
        return 0;
    }
    if (preload)
    {
        entry->pos = pos;
        entry->file_length = record.file_length;
        entry->mirror = entry;
        link_preloaded(entry);
        record.mirror = entry;
        last_file_pos = INT_U32(pos);
        if (first_file_pos == 0)
            first_file_pos = INT_U32(pos);
        return 1;
    }
    if (last_file_pos != 0)
    {
        previous.next_file_pos = INT_U32(pos);
        if (!write_record(previous))
            return 0;
    }
    last_file_pos = INT_U32(pos);
    if (first_file_pos == 0)
        first_file_pos = INT_U32(pos);
    if (record_index_built)
        record_index.emplace(name, INT_U32(pos));
    return write_folder_record() ? 1 : 0;
}

// ---- blocks ----

bool PACKAGE::check_block_chain(const PKG_FILE& record)
{
    INT_U64 count = 0;
    INT_U32 last = 0;
    return count_chain(record.first_block_pos, count, &last) && last == record.last_block_pos;
}

void PACKAGE::clear_file_contents(PKG_FILE& record)
{
    if (!file || read_only)
        return;
    if (record.first_block_pos != 0)
    {
        // A chain that does not check out is left where it is rather than put on the free list,
        // where it could hand out blocks still in use or loop.
        if (check_block_chain(record))
        {
            if (free_list_tail != 0)
            {
                file->set_pos(INT_S32(free_list_tail), 0);
                put_word(*file, record.first_block_pos);
            }
            else
            {
                free_list_head = record.first_block_pos;
            }
            free_list_tail = record.last_block_pos;
            if (!preload)
                write_header();
        }
    }
    record.first_block_pos = 0;
    record.last_block_pos = 0;
    update_file_record(record);
}

INT_U8 PACKAGE::allocate_next_data_block(PKG_FILE& record, PKG_DATA_BLOCK& block)
{
    if (!file || read_only)
        return 0;
    if (!block.allocate(block_size))
        return 0;
    bool taken = false;
    if (free_list_head != 0)
    {
        // Only the link of a free block matters; its data and used_bytes are leftovers.
        INT_U32 next = 0;
        if (is_block_pos(free_list_head))
        {
            file->set_pos(INT_S32(free_list_head), 0);
            taken = get_word(*file, next);
        }
        if (taken)
        {
            block.pos = INT_S32(free_list_head);
            free_list_head = next;
            if (free_list_head == 0)
                free_list_tail = 0;
            if (next != 0)
            {
                file->set_pos(block.pos, 0);
                put_word(*file, 0);
            }
        }
        else
        {
            // A free list that leads outside the data is dropped, not followed.
            free_list_head = free_list_tail = 0;
        }
        if (!preload)
            write_header();
    }
    block.next_block_pos = 0;
    block.used_bytes = 0;
    if (!taken)
    {
        INT_S32 end = file->get_length();
        if (end < INT_S32(PACKAGE_HEADER_SIZE))
            return 0;
        if (!has_room_for(INT_U64(block_size) + BLOCK_OVERHEAD))
        {
            set_failure_reason("the package is full");
            PACKAGE_REPORT(SOFT_ERROR_PACK_TOO_LARGE, record.name);
            return 0;
        }
        block.pos = end;
        std::memset(block.data, 0, block_size);
        if (!block.save(*file, block_size))
        {
            PACKAGE_REPORT(SOFT_ERROR_FILE_WRITE, package_name);
            return 0;
        }
    }
    INT_U32 previous_last = record.last_block_pos;
    record.last_block_pos = INT_U32(block.pos);
    if (record.first_block_pos == 0)
        record.first_block_pos = INT_U32(block.pos);
    update_file_record(record);
    if (previous_last != 0)
    {
        file->set_pos(INT_S32(previous_last), 0);
        put_word(*file, INT_U32(block.pos));
    }
    return 1;
}

// ---- preloading ----

INT_U8 PACKAGE::preload_file()
{
    clear_preloaded_data();
    if (!file)
        return 0;
    preloaded_length = file->get_length64();
    INT_U32 pos = first_file_pos, steps = 0, limit = max_records();
    while (pos != 0)
    {
        PKG_FILE* record = new (std::nothrow) PKG_FILE;
        if (!record)
            return 0;
        if (++steps > limit || !read_file_record(pos, *record) || !preloaded.add(record))
        {
            delete record;
            return 0;
        }
        record->mirror = record;
        pos = record->next_file_pos;
        link_preloaded(record);
    }
    // New records are linked behind the list's tail, which must be the folder's last record.
    return (preload_last ? INT_U32(preload_last->pos) : 0) == last_file_pos ? 1 : 0;
}

void PACKAGE::link_preloaded(PKG_FILE* record)
{
    if (preload_last)
    {
        // A record linked from a loaded one keeps the link it had; a new one changes its tail.
        if (preload_last->next_file_pos != INT_U32(record->pos))
        {
            preload_last->next_file_pos = INT_U32(record->pos);
            preload_last->changed = true;
        }
        preload_last->next = record;
    }
    else
    {
        preload_first = record;
    }
    preload_last = record;
    if (record->name)
        preload_index.emplace(record->name, record);
}

void PACKAGE::save_preloaded_file()
{
    if (!file || read_only)
        return;
    write_header();
    write_folder_record();
    // Only the records that changed since they were written: each lies elsewhere in the file,
    // and writing one costs a seek.
    for (PKG_FILE* record = preload_first; record; record = record->next)
        if (record->changed && write_record(*record))
            record->changed = false;
}

void PACKAGE::clear_preloaded_data()
{
    preloaded.clear();
    preload_index.clear();
    preload_first = preload_last = nullptr;
}

// ---- operations ----

INT_U8 PACKAGE::is_file_packed(const char* name)
{
    PKG_FILE record;
    return find_file_in_current_folder(name, record);
}

void PACKAGE::set_failure_reason(const char* reason)
{
    std::snprintf(failure_reason, sizeof(failure_reason), "%s", reason ? reason : "");
}

bool PACKAGE::is_extraction_temp_name(const char* name)
{
    const size_t prefix = std::strlen(EXTRACTION_TEMP_PREFIX);
    if (!name || std::strncmp(name, EXTRACTION_TEMP_PREFIX, prefix) != 0)
        return false;
    name += prefix;
    for (INT_S32 i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return std::strcmp(name + 8, TEMP_SUFFIX) == 0 || std::strcmp(name + 8, PART_SUFFIX) == 0;
}

INT_U8 PACKAGE::extract_file(FOLDER& target, const char* name, const char* packed_name,
                             PACKAGE_PROGRESS_CALLBACK progress, void* user_data, INT_S32 mode)
{
    set_failure_reason("");
    if (!file)
    {
        set_failure_reason("the package is not open");
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_NOT_OPEN, nullptr);
        return 0;
    }
    const char* wanted = packed_name ? packed_name : name;
    PKG_FILE record;
    if (!find_file_in_current_folder(wanted, record))
    {
        set_failure_reason(damaged ? "the package is damaged" : "not in the package");
        if (damaged)
            PACKAGE_REPORT(SOFT_ERROR_FILE_READ, package_name);
        else
            PACKAGE_REPORT(SOFT_ERROR_NOT_IN_PACKAGE, wanted);
        return 0;
    }
    // A length no package can hold comes from a damaged record; nothing is written for it.
    if (record.file_length > PACKAGE_MAX_LENGTH)
    {
        set_failure_reason("the package is damaged");
        PACKAGE_REPORT(SOFT_ERROR_FILE_READ, package_name);
        return 0;
    }
    // The target name comes from the package or from data that travels with it: it must name an
    // entry of the target folder and nothing outside it.
    if (!is_plain_entry_name(name))
    {
        set_failure_reason("the name would leave its folder");
        PACKAGE_REPORT(SOFT_ERROR_FILE_CREATE, name);
        return 0;
    }

    // The contents go to a new file that takes the target's name only when complete, so a failed
    // extraction leaves an earlier file as it was: a file without a name where the file system
    // makes one (a run killed meanwhile leaves nothing), else a temporary name beside the target,
    // created exclusively, so nothing planted there (a link) is written through. Naming it
    // never writes through what stands at the target name either: a free name is taken, anything
    // else replaced. All of it happens in the one folder the replacement holds open.
    FOLDER_REPLACEMENT replacement(target);
    if (!replacement.open_new(temp_suffix(name), EXTRACTION_TEMP_PREFIX, mode))
    {
        set_failure_reason(host_last_error_text());
        PACKAGE_REPORT(SOFT_ERROR_FILE_CREATE, name);
        return 0;
    }

    INT_U16 code = SOFT_ERROR_NONE;
    PKG_DATA_BLOCK block;
    INT_U64 total = 0;
    INT_U32 pos = record.first_block_pos, steps = 0, limit = max_blocks();
    while (pos != 0 && code == SOFT_ERROR_NONE)
    {
        block.pos = INT_S32(pos);
        if (++steps > limit || !block.load(*file, block_size) ||
            total + block.used_bytes > record.file_length)
        {
            code = SOFT_ERROR_FILE_READ;
            break;
        }
        // A long file on slow media must not hold a stop request: the copy ends here and the
        // target stays as it was.
        if (is_termination_requested())
        {
            code = SOFT_ERROR_FILE_WRITE;
            set_failure_reason("the copy was stopped");
            break;
        }
        if (block.used_bytes > 0)
        {
            total += block.used_bytes;
            if (progress)
                progress(this, INT_S32(total), INT_S32(record.file_length), user_data);
            if (!replacement.write(block.data, block.used_bytes))
            {
                code = SOFT_ERROR_FILE_WRITE;
                set_failure_reason(host_last_error_text());
            }
        }
        pos = block.next_block_pos;
    }
    if (code == SOFT_ERROR_NONE && total != record.file_length)
        code = SOFT_ERROR_FILE_READ;
    if (code == SOFT_ERROR_FILE_READ)
        set_failure_reason("the package is damaged");
    // The last bytes reach the file only now: a full disk may show only here.
    if (code == SOFT_ERROR_NONE && !replacement.flush())
    {
        code = SOFT_ERROR_FILE_WRITE;
        set_failure_reason(host_last_error_text());
    }
    if (code == SOFT_ERROR_NONE && !replacement.commit(name, mode))
    {
        code = SOFT_ERROR_FILE_CREATE;
        set_failure_reason(host_last_error_text());
    }
    if (code != SOFT_ERROR_NONE)
    {
        replacement.discard();
        PACKAGE_REPORT(code, code == SOFT_ERROR_FILE_READ ? package_name : name);
        return 0;
    }
    set_error_code(SOFT_ERROR_NONE, nullptr);
    return 1;
}

INT_U8 PACKAGE::get_file_pieces(const char* packed_name, std::vector<PIECE>& pieces)
{
    pieces.clear();
    PKG_FILE record;
    if (!file || !packed_name || !find_file_in_current_folder(packed_name, record))
        return 0;
    // Only the words around each block's data are read: next block, then the used length.
    INT_U64 total = 0;
    INT_U32 pos = record.first_block_pos, steps = 0, limit = max_blocks();
    while (pos != 0)
    {
        INT_U32 next = 0, used = 0;
        if (++steps > limit || !span_inside(*file, INT_U64(pos), block_size + BLOCK_OVERHEAD))
            break;
        file->set_pos(INT_S32(pos), 0);
        if (!get_word(*file, next))
            break;
        file->set_pos(INT_S32(pos + 4 + block_size), 0);
        if (!get_word(*file, used) || used > block_size || total + used > record.file_length)
            break;
        if (used > 0)
            pieces.push_back({pos + 4, used});
        total += used;
        pos = next;
    }
    if (pos != 0 || total != record.file_length)
    {
        pieces.clear();
        return 0;
    }
    return 1;
}

INT_U8 PACKAGE::read_file(const char* packed_name, std::vector<INT_U8>& bytes)
{
    set_failure_reason("");
    bytes.clear();
    PKG_FILE record;
    if (!file || !packed_name || !find_file_in_current_folder(packed_name, record))
    {
        set_failure_reason(!file     ? "the package is not open"
                           : damaged ? "the package is damaged"
                                     : "not in the package");
        return 0;
    }
    if (record.file_length > PACKAGE_MAX_LENGTH)
    {
        set_failure_reason("the package is damaged");
        return 0;
    }
    // Grown block by block: a damaged length asks for no memory the blocks do not hold. The room
    // is taken at once, as much as the package file itself could hold, so that the bytes are not
    // moved again at every doubling.
    PKG_DATA_BLOCK block;
    INT_U32 pos = record.first_block_pos, steps = 0, limit = max_blocks();
    try
    {
        const INT_S64 package_length = file->get_length64();
        if (package_length > 0)
            bytes.reserve(size_t(std::min<INT_S64>(record.file_length, package_length)));
        while (pos != 0)
        {
            block.pos = INT_S32(pos);
            if (++steps > limit || !block.load(*file, block_size) ||
                bytes.size() + block.used_bytes > record.file_length)
                break;
            bytes.insert(bytes.end(), block.data, block.data + block.used_bytes);
            pos = block.next_block_pos;
        }
    }
    catch (...)
    {
        pos = 1;
    }
    if (pos != 0 || bytes.size() != record.file_length)
    {
        bytes.clear();
        set_failure_reason("the package is damaged");
        return 0;
    }
    return 1;
}

INT_U8 PACKAGE::pack_file(FOLDER& source, const char* name, const char* packed_name, INT_U8 replace,
                          PACKAGE_PROGRESS_CALLBACK progress, void* user_data)
{
    set_failure_reason("");
    if (read_only)
        return 0;
    if (!file)
    {
        PACKAGE_REPORT(SOFT_ERROR_PACKAGE_NOT_OPEN, nullptr);
        return 0;
    }
    const char* wanted = packed_name ? packed_name : name;
    DATA_FILE* in = (name && wanted && *wanted)
                        ? source.open_data_file(name, FILE_MODE_READ, 0, INT_U8(0))
                        : nullptr;
    if (!in)
    {
        PACKAGE_REPORT(SOFT_ERROR_PACK_OPEN, name);
        return 0;
    }

    PKG_FILE record;
    bool found = find_file_in_current_folder(wanted, record) != 0;
    if (found && !replace)
    {
        FOLDER::close(in);
        return 0;
    }
    if (!found && damaged)
    {
        // Nothing is added behind a folder chain that does not check out.
        PACKAGE_REPORT(SOFT_ERROR_FILE_READ, package_name);
        FOLDER::close(in);
        return 0;
    }
    // A file the package has no room for is refused before the package changes, so that no
    // record claims contents that never arrive and replaced contents stay as they were.
    INT_S64 source_length = in->get_length64();
    INT_U64 length = source_length > 0 ? INT_U64(source_length) : 0;
    INT_U64 growth = 0;
    if (!growth_for(length, wanted, found ? &record : nullptr, growth) || !has_room_for(growth))
    {
        FOLDER::close(in);
        INT_S64 end = file->get_length64();
        INT_U64 room = INT_U64(end) < PACKAGE_MAX_LENGTH ? PACKAGE_MAX_LENGTH - INT_U64(end) : 0;
        char reason[sizeof(failure_reason)];
        std::snprintf(reason, sizeof(reason),
                      "%llu bytes; the package has room for %llu bytes more in all, of at most "
                      "%llu",
                      static_cast<unsigned long long>(length),
                      static_cast<unsigned long long>(room),
                      static_cast<unsigned long long>(PACKAGE_MAX_LENGTH));
        set_failure_reason(reason);
        char argument[PACKAGE_NAME_SIZE + 32];
        std::snprintf(argument, sizeof(argument), "%.*s (%llu bytes)", PACKAGE_NAME_SIZE - 1, name,
                      static_cast<unsigned long long>(length));
        PACKAGE_REPORT(SOFT_ERROR_PACK_TOO_LARGE, argument);
        return 0;
    }
    if (found)
        clear_file_contents(record);
    else if (!create_file_in_current_folder(wanted, record))
    {
        FOLDER::close(in);
        return 0;
    }

    record.file_length = INT_U32(length);
    update_file_record(record);

    PKG_DATA_BLOCK block;
    INT_U64 total = 0;
    bool ok = true;
    while (total < record.file_length)
    {
        if (!allocate_next_data_block(record, block))
        {
            ok = false;
            break;
        }
        INT_U64 wanted_bytes = record.file_length - total;
        if (wanted_bytes > block_size)
            wanted_bytes = block_size;
        INT_S32 got = in->read_data_block(block.data, INT_S32(wanted_bytes));
        if (got <= 0)
        {
            // The block is already linked: store it empty so that the chain stays sound.
            std::memset(block.data, 0, block_size);
            block.used_bytes = 0;
            block.save(*file, block_size);
            PACKAGE_REPORT(SOFT_ERROR_FILE_READ, name);
            ok = false;
            break;
        }
        block.used_bytes = INT_U32(got);
        total += INT_U64(got);
        if (progress)
            progress(this, INT_S32(total), INT_S32(record.file_length), user_data);
        std::memset(block.data + got, 0, block_size - INT_U32(got));
        if (!block.save(*file, block_size))
        {
            PACKAGE_REPORT(SOFT_ERROR_FILE_WRITE, package_name);
            ok = false;
            break;
        }
    }
    FOLDER::close(in);
    if (!ok)
    {
        // The record keeps the whole length while its blocks hold less, so that reading it
        // reports a damaged file instead of handing out a cut one as complete.
        return 0;
    }
    set_error_code(SOFT_ERROR_NONE, nullptr);
    return 1;
}

// ---- packed data and text files ----

DATA_FILE* PACKAGE::open_data_file(const char* packed_name, FILE_MODE mode, char byte_order)
{
    bool ok = false;
    PACKAGE_DATA_FILE* packed = start_packed_copy<PACKAGE_DATA_FILE>(*this, packed_name, mode, ok);
    if (!packed)
        return nullptr;
    ok = ok && packed->temp_folder.open_data_file(packed->temp_name, mode, byte_order, packed, 0);
    if (!ok)
    {
        packed->read_only = 1; // nothing to pack back; the destructor only removes the copy
        delete packed;
        return nullptr;
    }
    return packed;
}

TEXT_FILE* PACKAGE::open_text_file(const char* packed_name, FILE_MODE mode, INT_U8 utf16)
{
    bool ok = false;
    PACKAGE_TEXT_FILE* packed = start_packed_copy<PACKAGE_TEXT_FILE>(*this, packed_name, mode, ok);
    if (!packed)
        return nullptr;
    ok = ok && packed->temp_folder.open_text_file(packed->temp_name, mode, utf16, &packed->text);
    if (ok)
    {
        try
        {
            open_text_files.push_back(packed);
        }
        catch (...)
        {
            ok = false;
        }
    }
    if (!ok)
    {
        packed->text.close_stream();
        packed->read_only = 1;
        delete packed;
        return nullptr;
    }
    return &packed->text;
}

void PACKAGE::close(DATA_FILE*& data_file)
{
    // Deleting a packed data file packs it back, after FOLDER::close has closed the copy.
    FOLDER::close(data_file);
}

void PACKAGE::close(TEXT_FILE*& text_file)
{
    if (!text_file)
        return;
    for (size_t i = 0; i < open_text_files.size(); ++i)
    {
        PACKAGE_TEXT_FILE* packed = open_text_files[i];
        if (&packed->text != text_file)
            continue;
        open_text_files.erase(open_text_files.begin() + long(i));
        packed->text.close_stream();
        delete packed;
        text_file = nullptr;
        return;
    }
    FOLDER::close(text_file);
}

PACKAGE_DATA_FILE::PACKAGE_DATA_FILE(PACKAGE* owner, const char* name, FILE_MODE mode)
    : DATA_FILE(-1), package(owner), temp_folder("$TEMP"), read_only(mode == FILE_MODE_READ)
{
    copy_cut(packed_name, PACKAGE_NAME_SIZE, name);
}

PACKAGE_DATA_FILE::~PACKAGE_DATA_FILE()
{
    finish_packed_copy(*this);
}

PACKAGE_TEXT_FILE::PACKAGE_TEXT_FILE(PACKAGE* owner, const char* name, FILE_MODE mode)
    : temp_folder("$TEMP"), package(owner), read_only(mode == FILE_MODE_READ)
{
    copy_cut(packed_name, PACKAGE_NAME_SIZE, name);
}

PACKAGE_TEXT_FILE::~PACKAGE_TEXT_FILE()
{
    finish_packed_copy(*this);
}

// ---- Reading a packed file in place --------------------------------------------------------

PACKED_FILE_READER::PACKED_FILE_READER(PACKAGE& package, const char* packed_name)
{
    if (!package.file || !packed_name || !package.get_file_pieces(packed_name, pieces))
        return;
    try
    {
        starts.reserve(pieces.size());
        for (const PACKAGE::PIECE& p : pieces)
        {
            starts.push_back(length);
            length += p.length;
        }
    }
    catch (...)
    {
        length = 0;
    }
    if (starts.size() != pieces.size() || length > INT_U64(DATA_FILE_MAX_POS32))
    {
        pieces.clear();
        starts.clear();
        length = 0;
        return;
    }
    file = package.file;
}

INT_S32 PACKED_FILE_READER::get_pos()
{
    return INT_S32(pos - origin);
}

INT_S32 PACKED_FILE_READER::get_length()
{
    return INT_S32(length - origin);
}

void PACKED_FILE_READER::set_pos(INT_S32 offset, INT_U8 from_end)
{
    INT_S64 target = INT_S64(offset) + (from_end ? INT_S64(length - origin) : 0);
    if (target < 0)
        target = 0;
    pos = std::min<INT_U64>(origin + INT_U64(target), length);
    piece = size_t(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin());
    if (piece > 0)
        --piece;
}

INT_S32 PACKED_FILE_READER::read_data_block(INT_U8* buffer, INT_S32 count)
{
    if (!file || !buffer || count <= 0)
        return 0;
    INT_S32 done = 0;
    while (done < count && pos < length)
    {
        while (pos >= starts[piece] + pieces[piece].length)
            ++piece;
        const INT_U64 within = pos - starts[piece];
        const INT_S32 n =
            INT_S32(std::min<INT_U64>(INT_U64(count - done), pieces[piece].length - within));
        file->set_pos64(INT_S64(pieces[piece].pos + within), 0);
        const INT_S32 got = file->read_data_block(buffer + done, n);
        if (got > 0)
        {
            done += got;
            pos += INT_U64(got);
        }
        if (got != n)
            break;
    }
    return done;
}

INT_S32 PACKED_FILE_READER::write_data_block(const INT_U8*, INT_S32)
{
    return 0;
}

// The tar reader: ustar, GNU and pax archives, optionally gzip-compressed. An entry's name is
// taken whole from a GNU long-name record or a pax extended header, converted from UTF-8 into the
// internal text form once, and judged in that form by the folder name rules, so the name that is
// checked is the name that is created. Nothing lands outside the destination, nothing is written
// through a symbolic link, and no set-id bit from the archive is applied.
#include "tar.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "data_file.h"
#include "debug_stream.h"
#include "host_files.h"
#include "host_text.h"

namespace {

const INT_S32 TAR_BLOCK = 512;
// The longest name a long-name record or an extended header may give (the longest path the
// file system takes). A longer one refuses the archive rather than be cut.
const INT_U64 LONG_NAME_LIMIT = 4096;
// The largest extended header read: its records describe one entry, a few hundred bytes.
const INT_U64 EXTENDED_HEADER_LIMIT = 65536;

// What the metadata records before an entry say about its name.
struct PENDING_NAME
{
    std::string long_name; // GNU "L" record
    std::string pax_path;  // "path" of a pax "x" header
    bool has_long_name = false;
    bool has_pax_path = false;
    // "size" of a pax "x" header: the entry's length where the header field cannot hold it.
    INT_U64 pax_size = 0;
    bool has_pax_size = false;
    // Any "GNU.sparse." record: the next entry holds a sparse file's data and map, not the file;
    // "GNU.sparse.name" is that file's name (its header names a stand-in folder).
    bool sparse = false;
    std::string sparse_name;
};

enum NAME_VERDICT
{
    NAME_USABLE,
    NAME_IS_DESTINATION, // "." or "./": nothing to create
    NAME_UNSAFE,         // absolute, "..", or a byte that changes what the name means
    NAME_UNNAMEABLE      // characters or a length the folders cannot name as written
};

void tar_error(const char* message)
{
    if (platform_debug_stream.flags)
        platform_debug_stream.write_to_stream(__FILE__, __LINE__, message, 1);
}

// An octal field; 0 when it holds no digits. Leading blanks and NULs are skipped.
INT_U64 read_octal(const INT_U8* field, size_t size)
{
    size_t i = 0;
    while (i < size && (field[i] == ' ' || field[i] == 0))
        i++;
    INT_U64 value = 0;
    for (; i < size && field[i] >= '0' && field[i] <= '7'; i++)
    {
        if (value >> 60)
            return 0; // more digits than any field holds: unreadable
        value = value * 8 + (field[i] - '0');
    }
    return value;
}

// A number field: octal digits, or the binary form that writers use for values the digits
// cannot hold (the first byte's high bit set, then a big-endian two's complement number). False
// for a binary value that is negative or does not fit in 63 bits.
bool read_number(const INT_U8* field, size_t size, INT_U64& value)
{
    if ((field[0] & 0x80) == 0)
    {
        value = read_octal(field, size);
        return true;
    }
    if (field[0] & 0x40)
        return false; // negative
    value = field[0] & 0x3F;
    for (size_t i = 1; i < size; i++)
    {
        if (value >> 55)
            return false;
        value = (value << 8) | field[i];
    }
    return true;
}

std::string field_text(const INT_U8* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n])
        n++;
    return std::string(reinterpret_cast<const char*>(field), n);
}

const char* type_description(char type)
{
    switch (type)
    {
    case '0': return "Normal file";
    case '1': return "Hard link";
    case '2': return "Symbolic link";
    case '3': return "Character special";
    case '4': return "Block special";
    case '5': return "Directory";
    case '6': return "FIFO";
    case '7': return "Contiguous file";
    case 'g': return "global extended header with meta data (POSIX.1-2001)";
    case 'x':
        return "extended header with meta data for the next file in the archive (POSIX.1-2001)";
    default: return "All other values \treserved for future standardization";
    }
}

bool skip_blocks(DATA_FILE* file, INT_U64 size)
{
    INT_U8 block[TAR_BLOCK];
    for (INT_U64 left = size; left > 0;)
    {
        if (file->read_data_block(block, TAR_BLOCK) != TAR_BLOCK)
            return false;
        left = left > static_cast<INT_U64>(TAR_BLOCK) ? left - TAR_BLOCK : 0;
    }
    return true;
}

// Reads an entry's data (size bytes in whole blocks) into out; false when it is larger than the
// limit or the archive ends first.
bool read_entry_data(DATA_FILE* archive, INT_U64 size, INT_U64 limit, std::string& out)
{
    out.clear();
    if (size > limit)
        return false;
    INT_U8 block[TAR_BLOCK];
    for (INT_U64 left = size; left > 0;)
    {
        if (archive->read_data_block(block, TAR_BLOCK) != TAR_BLOCK)
            return false;
        size_t piece =
            left > static_cast<INT_U64>(TAR_BLOCK) ? TAR_BLOCK : static_cast<size_t>(left);
        out.append(reinterpret_cast<const char*>(block), piece);
        left -= piece;
    }
    return true;
}

// The records of a pax extended header, "<length> <key>=<value>\n" each. The "path" value goes
// to the pending name; "linkpath" is bounded like it (links are not extracted). False when a
// record is malformed or a name is over the limit.
bool read_pax_records(const std::string& data, PENDING_NAME& pending)
{
    size_t at = 0;
    while (at < data.size())
    {
        size_t p = at;
        size_t length = 0;
        while (p < data.size() && isdigit(static_cast<unsigned char>(data[p])) && p - at < 9)
            length = length * 10 + static_cast<size_t>(data[p++] - '0');
        if (p == at || p >= data.size() || data[p] != ' ')
            return false;
        size_t end = at + length;
        if (length > data.size() - at || end <= p + 1 || data[end - 1] != '\n')
            return false;
        size_t equals = data.find('=', p + 1);
        if (equals == std::string::npos || equals >= end - 1 || equals == p + 1)
            return false;
        std::string key = data.substr(p + 1, equals - p - 1);
        std::string value = data.substr(equals + 1, end - 1 - (equals + 1));
        if ((key == "path" || key == "linkpath" || key == "GNU.sparse.name") &&
            value.size() > LONG_NAME_LIMIT)
            return false;
        if (key.compare(0, 11, "GNU.sparse.") == 0)
            pending.sparse = true;
        if (key == "GNU.sparse.name")
            pending.sparse_name = value;
        if (key == "path")
        {
            pending.pax_path = value;
            pending.has_pax_path = !value.empty();
        }
        else if (key == "size")
        {
            // Decimal digits only; a length that does not fit is refused, never cut.
            if (value.empty() || value.size() > 19 ||
                value.find_first_not_of("0123456789") != std::string::npos)
                return false;
            pending.pax_size = std::stoull(value);
            pending.has_pax_size = true;
        }
        at = end;
    }
    return true;
}

// The entry name as the folders will use it: its parts in the internal text form, without empty
// and "." parts, and the parts joined by "/" (plain).
NAME_VERDICT entry_parts(const std::string& raw, std::vector<std::string>& parts,
                         std::string& plain)
{
    parts.clear();
    plain.clear();
    // The byte 1 is the internal form's own marker: no name from outside may carry one in.
    if (raw.empty() || raw[0] == '/' || raw.find('\0') != std::string::npos ||
        raw.find('\x01') != std::string::npos)
        return NAME_UNSAFE;
    std::string text = host_text_from_utf8(raw.data(), raw.size());
    // Characters beyond the internal form (above U+FFFF) would come back as a stand-in, and two
    // such names would meet under one.
    if (text.find('\x01') != std::string::npos && host_text_to_utf8(text.c_str()) != raw)
        return NAME_UNNAMEABLE;
    // The conversion writes "/" only where the name has it: wide runs hold hexadecimal digits.
    bool too_long = false;
    for (size_t start = 0; start <= text.size();)
    {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        if (part == "..")
            return NAME_UNSAFE;
        if (!part.empty() && part != ".")
        {
            // Judged part by part, as the folders are walked: a first part may begin with "$".
            if (!FOLDER::is_plain_name(part.c_str()))
                return NAME_UNSAFE;
            too_long = too_long || part.size() >= static_cast<size_t>(FOLDER::NAME_SIZE);
            plain += (plain.empty() ? "" : "/") + part;
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty())
        return NAME_IS_DESTINATION;
    // The entry itself is opened by its name in its folder, and a name beginning with "$" there
    // would be a root.
    if (too_long || !FOLDER::is_contained_path(parts.back().c_str()))
        return NAME_UNNAMEABLE;
    return NAME_USABLE;
}

// No existing part of the path below the destination is a symbolic link. Each part is looked up
// as the folders look it up: its UTF-8 form, or, when only that is missing, the bytes of a name
// without wide runs (a name listed from a folder whose names are not UTF-8).
bool path_has_no_links(const std::string& base, const std::vector<std::string>& parts)
{
    std::string path = base;
    for (const std::string& part : parts)
    {
        std::string entry = path + "/" + host_text_to_utf8(part.c_str());
        std::string bytes = path + "/" + part;
        if (bytes != entry && part.find('\x01') == std::string::npos &&
            !host_entry_exists(entry.c_str()) && host_entry_exists(bytes.c_str()))
            entry = bytes;
        HOST_FILE_INFO info;
        if (host_file_info(entry.c_str(), info, false) && info.is_link)
            return false;
        path = entry;
    }
    return true;
}

// Enters (creating where missing) the folders of the first count parts below the folder, never
// through a link: the folder reached is held from the destination down, so a folder swapped for
// a link after the check above sends nothing elsewhere.
bool enter_folders(FOLDER& folder, const std::vector<std::string>& parts, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (!folder.move_down(parts[i].c_str(), 1, 1))
            return false;
    return true;
}

// Copies the entry's data into a fresh file beside the target, gives it its permission bits
// and renames it into place, all in the one folder the replacement holds open, so a failed entry
// leaves an earlier file intact and a link standing at the name is replaced, never written
// through. Null on success, else the error text.
const char* write_entry_file(DATA_FILE* archive, INT_U64 size, FOLDER& folder, const char* leaf,
                             INT_S32 mode)
{
    FOLDER_REPLACEMENT replacement(folder);
    DATA_FILE* output = new (std::nothrow) DATA_FILE(TAR_BLOCK * 64);
    FILE* stream = output ? replacement.create(".tar-part") : nullptr;
    if (!stream ||
        !output->open_stream(stream, FILE_MODE_WRITE, 0, 0, folder, replacement.get_temp_name()))
    {
        delete output;
        return "Error: Unable to open output file";
    }
    const char* error = nullptr;
    INT_U8 block[TAR_BLOCK];
    for (INT_U64 left = size; left > 0 && !error;)
    {
        INT_S32 piece =
            left > static_cast<INT_U64>(TAR_BLOCK) ? TAR_BLOCK : static_cast<INT_S32>(left);
        if (archive->read_data_block(block, TAR_BLOCK) != TAR_BLOCK)
            error = "Error: Read error, tar file is corrupt!";
        else if (output->write_data_block(block, piece) != piece)
            error = "Error: Write error, output file corrupt!";
        left -= static_cast<INT_U64>(piece);
    }
    // Closing writes the last cached bytes: a full disk may show only here.
    if (!output->close_stream() && !error)
        error = "Error: Write error, output file corrupt!";
    delete output;
    if (!error && !replacement.commit(leaf, mode))
        error = "Error: Unable to open output file";
    return error;
}

// What a header block says about its entry.
struct TAR_HEADER
{
    std::string name;
    INT_U64 size = 0;
    bool size_readable = true; // false: a binary size that is negative or too large
    INT_U16 mode = 0;
    char type = '0';
    bool sparse = false;          // a sparse file in any of GNU's forms
    bool sparse_extended = false; // GNU "S": blocks of the sparse map follow the header
};

// Reads the next header block and checks its sum. Null with end set at the end of the archive
// (the end of the file or the zero blocks that close it); the error text when the block is cut
// short or its sum is wrong.
const char* read_header(DATA_FILE* archive, INT_U8* header, bool& end)
{
    end = false;
    INT_S32 got = archive->read_data_block(header, TAR_BLOCK);
    if (got <= 0)
    {
        end = true; // the end of the file ends the archive
        return nullptr;
    }
    if (got != TAR_BLOCK)
        return "Error: Read error, tar file is corrupt!";
    if (header[0] == 0)
    {
        end = true; // the zero blocks that close an archive
        return nullptr;
    }
    if (header[148] != 0)
    {
        INT_U32 sum = 0;
        for (INT_S32 i = 0; i < TAR_BLOCK; i++)
            sum += (i >= 148 && i < 156) ? 32 : header[i];
        if (sum != read_octal(header + 148, 8))
            return "Error: Checksum failed";
    }
    return nullptr;
}

// How far into the archive the reading is, in percent.
INT_S16 progress_percent(DATA_FILE* archive, INT_U64 archive_length)
{
    INT_U64 position = static_cast<INT_U64>(archive->get_pos64());
    INT_S16 percent = 0;
    if (archive_length > 0)
    {
        INT_U64 p = position * 100 / archive_length;
        percent = static_cast<INT_S16>(p > 100 ? 100 : p);
    }
    return percent;
}

TAR_HEADER parse_header(const INT_U8* header)
{
    TAR_HEADER entry;
    // The prefix field belongs to the POSIX layout ("ustar" and a NUL); GNU archives
    // ("ustar" and two blanks) keep other fields there.
    entry.name = field_text(header, 100);
    if (memcmp(header + 257, "ustar", 6) == 0)
    {
        std::string prefix = field_text(header + 345, 155);
        if (!prefix.empty())
            entry.name = prefix + "/" + entry.name;
    }
    entry.size_readable = read_number(header + 124, 12, entry.size);
    entry.mode = static_cast<INT_U16>(read_octal(header + 100, 8) & 07777);
    entry.type = header[156] ? static_cast<char>(header[156]) : '0';
    if (entry.type == 'S')
    {
        entry.sparse = true;
        entry.sparse_extended = header[482] != 0;
    }
    return entry;
}

void print_entry(const TAR_HEADER& entry)
{
    std::string description = type_description(entry.type);
    if (entry.type >= 'A' && entry.type <= 'Z')
        description += "Vendor specific extensions (POSIX.1-1988)";
    printf("tar: %s (%c - %s - %llu bytes)\n", entry.name.c_str(), entry.type, description.c_str(),
           static_cast<unsigned long long>(entry.size));
}

// Records that name the next entry: a GNU long name ("L") or long link ("K"), a pax extended
// header ("x").
bool is_name_record(char type)
{
    return type == 'L' || type == 'K' || type == 'x';
}

// Reads a name record whole into the pending name; false when it cannot be.
bool read_name_record(DATA_FILE* archive, const TAR_HEADER& entry, PENDING_NAME& pending)
{
    std::string data;
    bool ok = read_entry_data(
        archive, entry.size, entry.type == 'x' ? EXTENDED_HEADER_LIMIT : LONG_NAME_LIMIT + 1, data);
    if (ok && entry.type == 'L')
    {
        pending.long_name = data.substr(0, data.find('\0'));
        pending.has_long_name = !pending.long_name.empty();
    }
    else if (ok && entry.type == 'x')
        ok = read_pax_records(data, pending);
    return ok;
}

// The entry takes the name the records before it gave; a plain file named with a final "/" is a
// folder.
void take_pending_name(TAR_HEADER& entry, PENDING_NAME& pending)
{
    if (pending.has_pax_path)
        entry.name = pending.pax_path;
    else if (pending.has_long_name)
        entry.name = pending.long_name;
    if (pending.has_pax_size)
        entry.size = pending.pax_size;
    if (pending.sparse)
    {
        entry.sparse = true;
        if (!pending.sparse_name.empty())
            entry.name = pending.sparse_name;
    }
    pending = PENDING_NAME();
    if (entry.type == '0' && !entry.name.empty() && entry.name.back() == '/')
        entry.type = '5';
}

// Whether the entry is extracted: a file or folder whose name is usable and reaches no link
// below the destination. An unsafe or unnameable name is reported and skipped, and so is the
// destination itself.
bool judge_entry(const TAR_HEADER& entry, const std::string& base, std::vector<std::string>& parts,
                 std::string& plain)
{
    bool wanted = entry.type == '0' || entry.type == '5';
    NAME_VERDICT verdict = wanted ? entry_parts(entry.name, parts, plain) : NAME_UNSAFE;
    if (wanted && verdict == NAME_IS_DESTINATION && entry.type == '5')
        wanted = false; // the destination itself
    else if (wanted && (verdict != NAME_USABLE || !path_has_no_links(base, parts)))
    {
        bool unsafe = verdict != NAME_UNNAMEABLE;
        fprintf(stderr,
                unsafe ? "tar: unsafe entry skipped: %s\n"
                       : "tar: entry name cannot be written here, skipped: %s\n",
                entry.name.c_str());
        tar_error(unsafe ? "tar: WARNING unsafe entry name skipped"
                         : "tar: WARNING entry name cannot be written here, skipped");
        wanted = false;
    }
    return wanted;
}

// Passes over an entry that is not extracted; false when the archive ends first. A directory
// entry has no data blocks, whatever its size field says.
bool skip_entry(DATA_FILE* archive, const TAR_HEADER& entry)
{
    if (entry.type != '0' && entry.type != '5')
        tar_error("tar: WARNING unsupported file type skipped\n");
    return skip_blocks(archive, entry.type == '5' ? 0 : entry.size);
}

// Passes over a sparse file, which is not extracted: its data are the file's stored pieces (and,
// in the pax 1.0 form, the map before them), so written out they would make another file. GNU's
// own form follows its header with blocks of the map, each saying whether another comes, before
// the data its size counts. False when the archive ends first.
bool skip_sparse_entry(DATA_FILE* archive, const TAR_HEADER& entry)
{
    fprintf(stderr, "tar: sparse file skipped: %s\n", entry.name.c_str());
    tar_error("tar: WARNING sparse file skipped");
    INT_U8 block[TAR_BLOCK];
    for (bool more = entry.sparse_extended; more; more = block[504] != 0)
        if (archive->read_data_block(block, TAR_BLOCK) != TAR_BLOCK)
            return false;
    return skip_blocks(archive, entry.size);
}

// The permission bits of the folders made, by name below the destination (a later entry of one
// folder wins). They are set once the extraction ends, as tar does: a folder whose bits shut its
// owner out (0555, 0) still takes the entries that follow it meanwhile.
typedef std::map<std::string, std::pair<std::vector<std::string>, INT_U16>> FOLDER_MODES;

// Sets the folders' bits, the deepest first, so that a folder shut to its owner is shut after
// the folders inside it. The walk to each refuses links, as the extraction's own does.
void apply_folder_modes(const FOLDER& destination, const FOLDER_MODES& modes)
{
    for (auto at = modes.rbegin(); at != modes.rend(); ++at)
    {
        const std::vector<std::string>& parts = at->second.first;
        FOLDER parent = destination;
        bool reached = true;
        for (size_t i = 0; reached && i + 1 < parts.size(); i++)
            reached = parent.move_down(parts[i].c_str(), 0, 1) != 0;
        if (reached)
            parent.set_file_permissions(parts.back().c_str(), at->second.second);
    }
}

// Creates the folder or writes the file below the destination with its permission bits (a
// folder's noted for the end, the owner's own bits given meanwhile). Null on success, else the
// error text.
const char* create_entry(DATA_FILE* archive, const TAR_HEADER& entry, const FOLDER& destination,
                         const std::vector<std::string>& parts, const std::string& plain,
                         FOLDER_MODES& folder_modes)
{
    // Folders that have no entry of their own are created on the way, as tar does.
    FOLDER target_folder = destination;
    const std::string& leaf = parts.back();
    if (entry.type == '5')
    {
        bool entered = enter_folders(target_folder, parts, parts.size() - 1);
        FOLDER made = target_folder;
        if (!entered || !made.move_down(leaf.c_str(), 1, 1))
            return "Error: Unable to create folder";
        // Permission bits only: set-user-id and set-group-id from an archive are not applied.
        const INT_U16 mode = static_cast<INT_U16>(entry.mode & 01777);
        target_folder.set_file_permissions(leaf.c_str(), static_cast<INT_U16>(mode | 0700));
        folder_modes[plain] = std::make_pair(parts, mode);
        return nullptr;
    }
    if (!enter_folders(target_folder, parts, parts.size() - 1))
        return "Error: Unable to open to set path";
    // The bits as the archive gives them, 0 included: the file is written before they are set.
    return write_entry_file(archive, entry.size, target_folder, leaf.c_str(),
                            INT_S32(entry.mode & 01777));
}

} // namespace

INT_U8 extract_tar_file(FOLDER source, const char* archive_name, FOLDER destination,
                        INT_U8 compressed, TAR_PROGRESS_CALLBACK progress, void* user_data,
                        INT_U8 verbose)
{
    if (progress)
        progress(nullptr, 0, user_data);
    DATA_FILE* archive =
        archive_name ? source.open_data_file(archive_name, FILE_MODE_READ, 0, compressed) : nullptr;
    if (!archive)
    {
        tar_error("Error: Unable to open tar file");
        return 0;
    }
    INT_U64 archive_length = static_cast<INT_U64>(archive->get_length64());
    const std::string base = destination.get_location();

    // Every error ends the extraction: the folders made so far take their bits, the archive is
    // closed and the answer is false.
    FOLDER_MODES folder_modes;
    auto fail = [&](const char* message) -> INT_U8 {
        tar_error(message);
        apply_folder_modes(destination, folder_modes);
        FOLDER::close(archive);
        return 0;
    };

    PENDING_NAME pending;
    INT_U8 header[TAR_BLOCK];
    for (;;)
    {
        bool end = false;
        const char* error = read_header(archive, header, end);
        if (error)
            return fail(error);
        if (end)
            break;
        const INT_S16 percent = progress_percent(archive, archive_length);
        TAR_HEADER entry = parse_header(header);
        if (verbose)
            print_entry(entry);
        // Without its length the entry's end, and so the next header, is unknown.
        if (!entry.size_readable)
            return fail("Error: Unreadable entry size, tar file is corrupt!");

        // A name record that cannot be read whole refuses the archive.
        if (is_name_record(entry.type))
        {
            if (!read_name_record(archive, entry, pending))
                return fail("Error: Unreadable long name or extended header, tar file is corrupt!");
            continue;
        }
        take_pending_name(entry, pending);
        if (entry.sparse)
        {
            if (!skip_sparse_entry(archive, entry))
                return fail("Error: Read error, tar file is corrupt!");
            if (progress)
                progress(nullptr, percent, user_data);
            continue;
        }

        std::vector<std::string> parts;
        std::string plain;
        if (!judge_entry(entry, base, parts, plain))
        {
            if (!skip_entry(archive, entry))
                return fail("Error: Read error, tar file is corrupt!");
            if (progress)
                progress(nullptr, percent, user_data);
            continue;
        }
        error = create_entry(archive, entry, destination, parts, plain, folder_modes);
        if (error)
            return fail(error);
        if (progress)
            progress(const_cast<char*>(plain.c_str()), percent, user_data);
    }

    apply_folder_modes(destination, folder_modes);
    if (progress)
        progress(nullptr, 100, user_data);
    FOLDER::close(archive);
    return 1;
}

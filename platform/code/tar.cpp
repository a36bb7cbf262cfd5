// The ustar reader. Names are checked before anything is written: nothing lands outside
// the destination, nothing is written through a symbolic link, and no set-id bit from the
// archive is applied.
#include "tar.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "data_file.h"
#include "debug_stream.h"
#include "host_files.h"

namespace {

// Headers and entry data both come in units of this size, with the last unit of an entry padded.
// Each read from the archive therefore asks for exactly this many bytes and treats fewer as a
// broken archive, except at a header, where nothing read means the end.
const INT_S32 TAR_BLOCK = 512;

// Writes nothing unless the debug stream has flags set, so callers learn of a failure from the
// return value of extract_tar_file, not from this text.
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
    // Digits are taken up to the first other character, so a closing NUL or space ends the number:
    // "0000644" and a NUL give 6*64 + 4*8 + 4 = 420.
    INT_U64 value = 0;
    for (; i < size && field[i] >= '0' && field[i] <= '7'; i++)
    {
        // Tested before the multiplication: a value below 2^60 times 8 still fits in 64 bits, so
        // the result cannot wrap round to a small, plausible number.
        if (value >> 60)
            return 0; // more digits than any field holds: unreadable
        value = value * 8 + (field[i] - '0');
    }
    return value;
}

// A text field that fills its whole width has no closing NUL, so the scan is bounded by the size:
// a 100-byte name in the 100-byte field is returned complete.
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
    case 'x': return "extended header with meta data for the next file in the archive (POSIX.1-2001)";
    default: return "All other values \treserved for future standardization";
    }
}

// No existing component of the path below the destination is a symbolic link.
bool path_has_no_links(const std::string& base, const std::string& relative)
{
    // The path grows by one component per round: for "a/b/c" the base plus "a", then "a/b", then
    // "a/b/c" are looked up. A component that host_file_info cannot find passes, since it is still
    // to be created. The base itself is not examined.
    std::string path = base;
    size_t start = 0;
    while (start < relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (end > start)
        {
            path += "/";
            path.append(relative, start, end - start);
            HOST_FILE_INFO info;
            if (host_file_info(path.c_str(), info, false) && info.is_link)
                return false;
        }
        start = end + 1;
    }
    return true;
}

// Reads and discards the data of an entry in whole blocks, rounding the size up: 700 bytes take
// two reads, 0 bytes take none. Returns false as soon as a block comes up short.
bool skip_blocks(DATA_FILE* file, INT_U64 size)
{
    INT_U8 block[TAR_BLOCK];
    for (INT_U64 left = size; left > 0;)
    {
        if (file->read_data_block(block, TAR_BLOCK) != TAR_BLOCK)
            return false;
        // The count is unsigned, so the last, partly filled block must set it to 0; a plain
        // subtraction would wrap and the loop would run on.
        left = left > static_cast<INT_U64>(TAR_BLOCK) ? left - TAR_BLOCK : 0;
    }
    return true;
}

} // namespace

// Works through the archive entry by entry and returns 1 at its end, or 0 at the first error,
// leaving the entries already extracted in place. Unsafe and unsupported entries are skipped and
// do not fail the call. The callback gets a null name at the start, at the end and for skipped
// entries. Once the archive is open, each return must close it first.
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
    INT_U64 archive_length = static_cast<INT_U32>(archive->get_length());
    const std::string base = destination.get_location();

    INT_U8 header[TAR_BLOCK];
    for (;;)
    {
        INT_S32 got = archive->read_data_block(header, TAR_BLOCK);
        if (got <= 0)
            break; // the end of the file ends the archive
        if (got != TAR_BLOCK)
        {
            tar_error("Error: Read error, tar file is corrupt!");
            FOLDER::close(archive);
            return 0;
        }
        if (header[0] == 0)
            break; // the zero blocks that close an archive

        if (header[148] != 0)
        {
            // The checksum is the sum of all header bytes with its own eight bytes counted as
            // spaces (32), because the stored value cannot include itself.
            INT_U32 sum = 0;
            for (INT_S32 i = 0; i < TAR_BLOCK; i++)
                sum += (i >= 148 && i < 156) ? 32 : header[i];
            if (sum != read_octal(header + 148, 8))
            {
                tar_error("Error: Checksum failed");
                FOLDER::close(archive);
                return 0;
            }
        }

        // Taken right after the header was read, so the percentage tells where the entry begins,
        // not where its data ends: position 512 in an archive of 2048 bytes gives 25. It is capped
        // at 100.
        INT_U64 position = static_cast<INT_U32>(archive->get_pos());
        INT_S16 percent = 0;
        if (archive_length > 0)
        {
            INT_U64 p = position * 100 / archive_length;
            percent = static_cast<INT_S16>(p > 100 ? 100 : p);
        }

        std::string name = field_text(header, 100);
        // The ustar format splits a long path over two fields: the prefix "usr/share" and the name
        // "doc/a" make "usr/share/doc/a". Only five bytes are compared, so the character after
        // "ustar" does not matter.
        if (memcmp(header + 257, "ustar", 5) == 0)
        {
            std::string prefix = field_text(header + 345, 155);
            if (!prefix.empty())
                name = prefix + "/" + name;
        }
        INT_U64 size = read_octal(header + 124, 12);
        INT_U16 mode = static_cast<INT_U16>(read_octal(header + 100, 8) & 07777);
        // Old archives mark a regular file with a NUL type and a directory just by a slash at the
        // end of its name. Both are mapped to '0' and '5' here, so the code below has two types to
        // handle.
        char type = header[156] ? static_cast<char>(header[156]) : '0';
        if (type == '0' && !name.empty() && name.back() == '/')
            type = '5';

        if (verbose)
        {
            std::string description = type_description(type);
            if (type >= 'A' && type <= 'Z')
                description += "Vendor specific extensions (POSIX.1-1988)";
            printf("tar: %s (%c - %s - %llu bytes)\n", name.c_str(), type, description.c_str(),
                   static_cast<unsigned long long>(size));
        }

        // The plain name drops empty and "." components ("./a//b/" is "a/b"); an entry
        // that names the destination itself has nothing to create.
        bool safe = !name.empty() && name[0] != '/';
        std::string plain;
        // A ".." only clears the flag and the loop goes on: "a/../b" leaves "a/b" in plain, but as
        // the entry is then unsafe, that path is not used.
        for (size_t start = 0; start <= name.size();)
        {
            size_t end = name.find('/', start);
            if (end == std::string::npos)
                end = name.size();
            std::string part = name.substr(start, end - start);
            if (part == "..")
                safe = false;
            else if (!part.empty() && part != ".")
                plain += (plain.empty() ? "" : "/") + part;
            start = end + 1;
        }

        bool wanted = type == '0' || type == '5';
        if (wanted && type == '5' && plain.empty() && safe)
            wanted = false; // the destination itself
        else if (wanted && (!safe || !FOLDER::is_contained_path(plain.c_str()) || !path_has_no_links(base, plain)))
        {
            fprintf(stderr, "tar: unsafe entry skipped: %s\n", name.c_str());
            tar_error("tar: WARNING unsafe entry name skipped");
            wanted = false;
        }
        // The data of a skipped file has to be read past, or the next round would take its
        // contents for a header.
        if (!wanted)
        {
            if (type != '0' && type != '5')
                tar_error("tar: WARNING unsupported file type skipped\n");
            if (!skip_blocks(archive, type == '5' ? 0 : size))
            {
                tar_error("Error: Read error, tar file is corrupt!");
                FOLDER::close(archive);
                return 0;
            }
            if (progress)
                progress(nullptr, percent, user_data);
            continue;
        }

        // Starts from a fresh copy for each entry, since set and move_up below change the folder
        // and the next entry must again be resolved from the destination.
        FOLDER target_folder = destination;
        std::string leaf;
        if (type == '5')
        {
            std::string here = "$HERE/" + plain;
            if (!target_folder.set(here.c_str(), 1, &destination))
            {
                tar_error("Error: Unable to create folder");
                FOLDER::close(archive);
                return 0;
            }
            // Back to the parent, so that folder and leaf mean the same for directories and files:
            // for "a/b" the folder is "a" and the leaf "b", which is what the permission call at
            // the end of the loop needs.
            target_folder.move_up();
            size_t slash = plain.rfind('/');
            leaf = slash == std::string::npos ? plain : plain.substr(slash + 1);
            if (!skip_blocks(archive, size))
            {
                tar_error("Error: Read error, tar file is corrupt!");
                FOLDER::close(archive);
                return 0;
            }
        }
        else
        {
            // "a/b/c.txt" is split into the folder "a/b" and the leaf "c.txt"; a name without a
            // slash stays in the destination itself.
            size_t slash = plain.rfind('/');
            std::string folder_part = slash == std::string::npos ? "" : plain.substr(0, slash);
            leaf = slash == std::string::npos ? plain : plain.substr(slash + 1);
            if (!folder_part.empty())
            {
                std::string here = "$HERE/" + folder_part;
                if (!target_folder.set(here.c_str(), 0, &destination))
                {
                    tar_error("Error: Unable to open to set path");
                    FOLDER::close(archive);
                    return 0;
                }
            }
            // Written under a temporary name and renamed into place: a failed entry leaves
            // an earlier file intact, and an existing link is replaced, never written through.
            std::string temp = leaf + ".tar-part";
            target_folder.remove(temp.c_str());
            DATA_FILE* output = target_folder.open_data_file(temp.c_str(), FILE_MODE_WRITE, 0);
            if (!output)
            {
                tar_error("Error: Unable to open output file");
                FOLDER::close(archive);
                return 0;
            }
            INT_U8 block[TAR_BLOCK];
            bool ok = true;
            // Whole blocks are read but only the bytes that belong to the file are written: a size
            // of 1000 gives pieces of 512 and 488, and the 24 bytes of padding are dropped.
            for (INT_U64 left = size; left > 0 && ok;)
            {
                INT_S32 piece = left > static_cast<INT_U64>(TAR_BLOCK) ? TAR_BLOCK : static_cast<INT_S32>(left);
                if (archive->read_data_block(block, TAR_BLOCK) != TAR_BLOCK)
                {
                    tar_error("Error: Read error, tar file is corrupt!");
                    ok = false;
                }
                else if (output->write_data_block(block, piece) != piece)
                {
                    tar_error("Error: Write error, output file corrupt!");
                    ok = false;
                }
                left -= piece;
            }
            // Closed before the rename and before the removal on failure, so neither acts on a
            // file that is still open for writing.
            DATA_FILE* closing = output;
            FOLDER::close(closing);
            if (ok && !target_folder.move(temp.c_str(), target_folder, leaf.c_str()))
            {
                tar_error("Error: Unable to open output file");
                ok = false;
            }
            if (!ok)
            {
                target_folder.remove(temp.c_str());
                FOLDER::close(archive);
                return 0;
            }
        }

        // Permission bits only: set-user-id and set-group-id from an archive are not applied.
        if (mode != 0)
            target_folder.set_file_permissions(leaf.c_str(), mode & 01777);
        // Reported after the entry is complete, with the cleaned path rather than the name from
        // the header. The text belongs to this round of the loop, so a callback that needs it
        // later must copy it.
        if (progress)
            progress(const_cast<char*>(plain.c_str()), percent, user_data);
    }

    if (progress)
        progress(nullptr, 100, user_data);
    FOLDER::close(archive);
    return 1;
}

// Writes the seed corpora of the fuzz targets, each made by the library's own writers, into
// <folder>/<target>/: `make_seeds fuzz/corpus` refreshes the corpora kept in the tree. Seeds are
// small on purpose: the fuzzer grows them, a seed only has to reach each reader's deeper paths.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config_file.h"
#include "data_file.h"
#include "database.h"
#include "folder.h"
#include "image.h"
#include "image_cache.h"
#include "install_log.h"
#include "package.h"
#include "parameter.h"
#include "payload.h"
#include "text_file.h"
#include "translation.h"
#include "velk_string.h"
#include "wm_page_tool_manager.h"
#include "wm_ptm_records.h"
#include "wm_style_set.h"

namespace {

// Set once in main before any seed function runs. The helpers build each path as root, "/",
// target, so calling them earlier would address folders at the top of the file system.
std::string root;

// Makes the target's folder on demand and hands it back as a FOLDER. The result of mkdir is
// ignored because on a refresh the folder is already there; a folder that really cannot be used
// ends the program in the check below. mkdir makes one level, so root itself must exist first.
FOLDER folder_for(const char* target)
{
    std::string path = root + "/" + target;
    mkdir(path.c_str(), 0755);
    FOLDER folder;
    if (!folder.set_from_path_string(path.c_str()))
    {
        std::fprintf(stderr, "make_seeds: cannot use %s\n", path.c_str());
        std::exit(1);
    }
    return folder;
}

// Returns an empty string when the file cannot be opened, so a caller cannot tell a missing file
// from an empty one.
std::string read_bytes(const std::string& path)
{
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb"))
    {
        char block[4096];
        size_t n;
        // fread gives 0 both at the end of the file and on an error, so the loop ends either way
        // with what was read up to then.
        while ((n = std::fread(block, 1, sizeof block, in)) > 0)
            bytes.append(block, n);
        std::fclose(in);
    }
    return bytes;
}

// Replaces a seed of the same name, since "wb" truncates, but leaves other files in the folder
// alone: a seed that is renamed here keeps its old file in the corpus. A failure ends the program
// with status 1, so callers have no result to check.
void write_bytes(const char* target, const char* name, const std::string& bytes)
{
    // Called for its side effect of making the folder; the returned FOLDER is not needed.
    folder_for(target);
    std::string path = root + "/" + target + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    // fclose is part of the test because buffered bytes may reach the disk only then, and a full
    // disk would show up there. An empty seed passes: fwrite returns 0, which equals the size.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0)
    {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The length is given explicitly so that zero bytes inside the record survive, and the result is a
// copy that may outlive the device.
std::string bytes_of(MEMORY_DATA_DEVICE& device)
{
    return std::string(reinterpret_cast<const char*>(device.get_data()),
                       size_t(device.get_length()));
}

// Makes a new[] copy for fields that are plain char pointers and cannot take a literal. Nothing
// here frees it; it goes with the record it is stored in.
char* owned(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// ---- tar: ustar blocks as the tar reader expects them (the library writes no tar itself) ----

// The header's sum, made again after a field changed.
void tar_sum(std::string& h)
{
    // The sum is defined with its own eight bytes counted as blanks, so they are blanked before
    // adding up. Without this, a second call on the same header would count the digits of the
    // first.
    std::memset(&h[148], ' ', 8);
    unsigned sum = 0;
    // The bytes are taken as unsigned; with a signed char, values above 0x7F would be subtracted.
    for (unsigned char c : h)
        sum += c;
    // Six octal digits suffice: 512 bytes of 255 give 130560, which is 377000 in octal. snprintf
    // puts its terminating zero at 154 and the blank follows at 155, the usual "digits, zero,
    // blank" form.
    std::snprintf(&h[148], 8, "%06o", sum);
    h[155] = ' ';
}

std::string tar_header(const std::string& name, size_t size, char type,
                       const std::string& prefix = "", unsigned mode = 0644)
{
    // Fields not set below, such as owner, time and link target, stay zero.
    std::string h(512, '\0');
    // A name over 100 bytes is cut, and one of exactly 100 fills the field without a terminating
    // zero, as ustar allows. Longer paths have to be split by the caller, with the leading part in
    // prefix.
    std::memcpy(&h[0], name.data(), name.size() < 100 ? name.size() : 100);
    std::snprintf(&h[100], 8, "%07o", mode);
    // Eleven octal digits and snprintf's zero fill the 12-byte field: a size of 2560 becomes
    // "00000005000".
    std::snprintf(&h[124], 12, "%011zo", size);
    h[156] = type;
    std::memcpy(&h[257], "ustar", 6);
    std::memcpy(&h[263], "00", 2);
    std::memcpy(&h[345], prefix.data(), prefix.size() < 155 ? prefix.size() : 155);
    // Must come last, as the sum covers the fields set above. Callers that change the header
    // afterwards have to call tar_sum again.
    tar_sum(h);
    return h;
}

std::string tar_data(const std::string& data)
{
    std::string d = data;
    // Rounds up to whole 512-byte blocks: 5 bytes become 512, 512 stay 512, and empty data adds no
    // block.
    d.resize((data.size() + 511) / 512 * 512, '\0');
    return d;
}

// A pax extended header of "key=value" records.
std::string tar_pax(const std::vector<std::pair<std::string, std::string>>& records)
{
    std::string body;
    for (const auto& record : records)
    {
        const std::string rest = " " + record.first + "=" + record.second + "\n";
        // A pax record starts with its own length, whose digits count too, so the length is
        // searched upwards. For "GNU.sparse.numbytes=512" rest has 25 bytes: 26 fails because 2 +
        // 25 is 27, and 27 fits. Where a digit is gained the search still ends: a rest of 98 skips
        // 99 and 100 and settles on 101.
        size_t length = rest.size() + 1;
        while (std::to_string(length).size() + rest.size() != length)
            length++;
        body += std::to_string(length) + rest;
    }
    // Type 'x' makes the records apply to the next entry, so the caller must append that entry's
    // header directly after this.
    return tar_header("PaxHeaders/entry", body.size(), 'x') + tar_data(body);
}

// Sparse files in GNU's forms, each followed by a plain file, and permission bits that shut the
// owner out.
void tar_sparse_and_mode_seeds()
{
    // The plain file shows whether the reader finds its place again after the sparse data. The
    // 1024 zero bytes are the two empty blocks that end an archive.
    const std::string after =
        tar_header("after.txt", 5, '0') + tar_data("after") + std::string(1024, '\0');
    // GNU's own "S" entry: four pieces of the map in the header, the fifth and the file's end
    // in a block after it; the pieces' data follow one after the other.
    std::string gnu = tar_header("holes.bin", 5 * 512, 'S');
    // Seven characters and the literal's zero make eight bytes, which overwrite both the magic and
    // the "00" version that tar_header wrote.
    std::memcpy(&gnu[257], "ustar  ", 8);
    // Each map entry is 24 bytes, a 12-byte offset and a 12-byte size, starting at 386. The pieces
    // lie at 0, 1, 2 and 3 MiB with 512 bytes each, and the fourth entry ends at 482. This region
    // overlaps the ustar prefix, so the header must be made with an empty one.
    for (int i = 0; i < 4; i++)
    {
        std::snprintf(&gnu[size_t(386 + 24 * i)], 12, "%011o", unsigned(i) << 20);
        std::snprintf(&gnu[size_t(398 + 24 * i)], 12, "%011o", 512u);
    }
    // Says that another block of the map follows the header; without it the block in map would be
    // taken for file data.
    gnu[482] = 1;
    // The size of the file once expanded, 5 MiB, while the size field at 124 holds just the 5 *
    // 512 bytes stored in the archive.
    std::snprintf(&gnu[483], 12, "%011o", 5u << 20);
    // The magic, the map and the size changed after tar_header had summed the block.
    tar_sum(gnu);
    std::string map(512, '\0');
    std::snprintf(&map[0], 12, "%011o", 4u << 20);
    std::snprintf(&map[12], 12, "%011o", 512u);
    // An entry of length 0 at 5 MiB marks the end of the file, so the hole after the fifth piece
    // is kept.
    std::snprintf(&map[24], 12, "%011o", 5u << 20);
    std::snprintf(&map[36], 12, "%011o", 0u);
    write_bytes("tar_fuzz", "sparse_gnu.tar", gnu + map + std::string(5 * 512, 's') + after);
    // pax 0.0: the map in repeated records; 0.1: in one; 1.0: in the data, before the pieces.
    const std::string pieces = tar_data(std::string(512, 'p') + "tail!");
    // The expanded size 3145733 is 3145728 (3 MiB) plus the 5 bytes of "tail!". The entry's own
    // size is 517, the 512 and 5 bytes really stored. Offsets and sizes alternate, so the order of
    // the repeated records carries the map.
    write_bytes("tar_fuzz", "sparse_pax_0.0.tar",
                tar_pax({{"GNU.sparse.size", "3145733"},
                         {"GNU.sparse.numblocks", "2"},
                         {"GNU.sparse.offset", "0"},
                         {"GNU.sparse.numbytes", "512"},
                         {"GNU.sparse.offset", "3145728"},
                         {"GNU.sparse.numbytes", "5"}}) +
                    tar_header("holes.bin", 517, '0') + pieces + after);
    write_bytes("tar_fuzz", "sparse_pax_0.1.tar",
                tar_pax({{"GNU.sparse.size", "3145733"},
                         {"GNU.sparse.numblocks", "2"},
                         {"GNU.sparse.name", "holes.bin"},
                         {"GNU.sparse.map", "0,512,3145728,5"}}) +
                    tar_header("GNUSparseFile.1/holes.bin", 517, '0') + pieces + after);
    // The map is text, a count and then offset and size in turn, padded to one block. That block
    // belongs to the entry's data, hence 512 + 517, and the padding makes the pieces start on a
    // block boundary.
    write_bytes("tar_fuzz", "sparse_pax_1.0.tar",
                tar_pax({{"GNU.sparse.major", "1"},
                         {"GNU.sparse.minor", "0"},
                         {"GNU.sparse.name", "holes.bin"},
                         {"GNU.sparse.realsize", "3145733"}}) +
                    tar_header("GNUSparseFile.1/holes.bin", 512 + 517, '0') +
                    tar_data("2\n0\n512\n3145728\n5\n") + pieces + after);
    // The folders without write permission come before the entries inside them. An extractor that
    // set the bits at once could, as an ordinary user, no longer create shut/in.txt or read/deep/.
    write_bytes("tar_fuzz", "modes.tar",
                tar_header("none", 4, '0', "", 0) + tar_data("none") +
                    tar_header("shut/", 0, '5', "", 0) + tar_header("shut/in.txt", 2, '0') +
                    tar_data("in") + tar_header("read/", 0, '5', "", 0555) +
                    tar_header("read/deep/", 0, '5', "", 0700) + after);
}

void tar_seeds()
{
    tar_sparse_and_mode_seeds();
    // Covers a folder, a name with a blank, a path split into prefix and name (deep/er/name.txt),
    // and a symbolic link whose target is left empty.
    std::string archive = tar_header("docs/", 0, '5') + tar_header("docs/read me.txt", 5, '0') +
                          tar_data("hello") + tar_header("name.txt", 3, '0', "deep/er") +
                          tar_data("abc") + tar_header("link", 0, '2') + std::string(1024, '\0');
    write_bytes("tar_fuzz", "plain.tar", archive);
    // The same archive through the library's compressed file writer, as installers ship it.
    FOLDER folder = folder_for("tar_fuzz");
    // The last argument, 1, asks for the compressed form. If the file cannot be opened this seed
    // is left out, while plain.tar is already written.
    DATA_FILE* file = folder.open_data_file("packed.tar", FILE_MODE_WRITE, 0, 1);
    if (file)
    {
        file->write_data_block(reinterpret_cast<const INT_U8*>(archive.data()),
                               INT_S32(archive.size()));
        FOLDER::close(file);
    }
}

// ---- language files ----

void add_entry(TRANSLATION& table, const char* key_string, const char* text, const char* comment,
               const char* file, INT_S32 line)
{
    TRANSLATION_ENTRY* entry = new TRANSLATION_ENTRY;
    // The id is derived from the key's text by the table's own function, so the two cannot
    // disagree in the saved file.
    entry->key = TRANSLATION::get_translation_key_id(key_string);
    entry->string = owned(text);
    entry->info = new TRANSLATION_KEY_INFO;
    entry->info->key_string = owned(key_string);
    if (comment)
        entry->info->comment = owned(comment);
    // The line number is stored only together with a file name; for an entry without one the
    // argument is ignored.
    if (file)
    {
        entry->info->key_file = owned(file);
        entry->info->key_line = line;
    }
    table.entries.add(entry);
    // Sorting after each addition leaves the table in sort_func's order whenever it is saved,
    // whatever order the calls come in.
    table.entries.sort(TRANSLATION::sort_func, nullptr);
}

void translation_seeds()
{
    FOLDER folder = folder_for("translation_fuzz");
    TRANSLATION table;
    // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the
    // "a" of "ais" would become part of it.
    table.name = owned("Fran\xE7"
                       "ais");
    table.author = owned("A & B");
    table.comment = owned("\"quoted\"");
    add_entry(table, "Yes", "Oui", "button", "main.cpp", 12);
    // The key has a bare "<" while the text has the four literal characters "&lt;". A writer must
    // escape that ampersand too, or the text would read back as "A < B".
    add_entry(table, "A < B", "A &lt; B", nullptr, nullptr, 0);
    add_entry(table, "\x01,0100,20AC\x01 x", "\x01,0100\x01", nullptr, "x.cpp", 3);
    table.save(folder, "saved.xml");
    // Hand-written forms the writer does not make: no key_id, character references, and an
    // empty document.
    write_bytes("translation_fuzz", "keys.xml",
                "<language name=\"x\"><translation><key_string>\xC4\x80&#x100;</key_string>"
                "<string>&amp;amp;</string></translation></language>");
    write_bytes("translation_fuzz", "empty.xml", "");
}

// ---- install_log.txt ----

void install_log_seeds()
{
    FOLDER folder = folder_for("install_log_fuzz");
    INSTALL_LOG log;
    if (log.create(folder))
    {
        // The settings value has its top bit set, so as a signed 32-bit number it is -2147483643.
        // This takes the reader through a value that does not fit the positive signed range.
        log.write_header("English", 0x80000005u, 0, "$HOME/Demo Product", "Desktop: 1024x768");
        log.installed("$HOME/Demo Product/readme.txt");
        log.desktop_shortcut(1, "demo", "terminal", "Demo Product", "$HOME/Demo Product/share",
                             "demo.png", "$HOME/Demo Product/bin");
        log.earlier_shortcut(
            {true, 3, "readme.txt", "", "Read Me", "Docs", "", "", "$HOME/Demo Product"});
        log.summary(0);
        log.close();
    }
}

// ---- ".ss" style sets and the effects file ----

void skin_seeds()
{
    FOLDER folder = folder_for("skin_settings_fuzz");
    WM_STYLE_SET style;
    style.set_name("title");
    // The style set and the effects are written by the real CONFIG_FILE code to two temporary
    // files in the corpus folder, then joined into one seed.
    CONFIG_FILE config("style.tmp", 1);
    style.write_to_config_file(config, nullptr, nullptr, &folder);
    CONFIG_FILE effects("effects.tmp", 1);
    effects.write(folder, "flags", "19");
    effects.write(folder, "open_delay", "300");
    effects.write(folder, "progress_bar_animation_x_rate", "-2");
    std::string base = root + "/skin_settings_fuzz/";
    // Both CONFIG_FILE objects are still alive here, so this relies on their writes having reached
    // the files already.
    std::string seed = read_bytes(base + "style.tmp");
    // Appends a real zero byte as the divider between the two parts. Adding the literal "\0"
    // instead would append nothing.
    seed += '\0';
    seed += read_bytes(base + "effects.tmp");
    // The temporaries must go, or they would stay in the corpus as inputs of their own.
    std::remove((base + "style.tmp").c_str());
    std::remove((base + "effects.tmp").c_str());
    write_bytes("skin_settings_fuzz", "title_and_effects", seed);
}

// ---- HTTP responses: the first byte chooses how the bytes are cut ----

void http_seeds()
{
    write_bytes(
        "http_response_fuzz", "length",
        std::string("\x07") +
            "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello");
    // The explicit length 1 keeps the zero byte; built from the literal alone the string would be
    // empty and the "H" would be taken as the choosing byte. Without a Content-Length the body
    // runs to the end of the data.
    write_bytes("http_response_fuzz", "no_length",
                std::string("\x00", 1) +
                    "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nbody until the connection closes");
    // The length is 2 but five bytes follow, so "no" is the body and "XYZ" is surplus. The header
    // name is in lower case and has two blanks after its colon.
    write_bytes("http_response_fuzz", "extra",
                std::string("\x01") + "HTTP/1.1 404 Not Found\r\ncontent-length:  2\r\n\r\nnoXYZ");
}

// ---- velk_args.txt ----

void command_line_seeds()
{
    FOLDER folder = folder_for("command_line_fuzz");
    TEXT_FILE* file = folder.open_text_file("args.txt", FILE_MODE_WRITE);
    // The lines mix options with and without a value, an empty line, a value with blanks, several
    // letters behind one dash and a bare "--".
    if (file)
    {
        *file << "-b\nvalue\n-c\n\n-x\nfile name with blanks\ncaf\xE9\n-\x01,20AC\x01\n-yz\n--\n";
        FOLDER::close(file);
    }
}

// ---- images and packages, for the older targets ----

void jpeg_seed(IMAGE& image)
{
    // One byte goes ahead of the picture, so despite its name the seed is not a plain JPEG file.
    MEMORY_DATA_DEVICE jpeg;
    const INT_U8 size_byte = 0x23;
    jpeg.write_data_block(&size_byte, 1);
    if (image.save_jpg(&jpeg, 50, 0))
        write_bytes("image_jpeg_fuzz", "small.jpg", bytes_of(jpeg));
}

void image_seeds()
{
    IMAGE image;
    image.setup(6, 4);
    // Rows are pitch pixels apart, which need not equal the width. The factors keep each channel
    // within a byte, so the shifts cannot spill over: the last pixel, x = 5 and y = 3, has 200 and
    // 180 and becomes 0xFFC800B4.
    for (INT_S16 y = 0; y < 4; ++y)
        for (INT_S16 x = 0; x < 6; ++x)
            image.pixels[y * image.pitch + x] =
                0xFF000000u | INT_U32(x * 40) << 16 | INT_U32(y * 60);
    // Each format gets a device of its own, and one that fails to save leaves out its seed without
    // stopping the rest.
    MEMORY_DATA_DEVICE pcx;
    if (image.save_256_colour_pcx(&pcx))
        write_bytes(
            "image_pcx_fuzz", "small.pcx",
            std::string(reinterpret_cast<const char*>(pcx.get_data()), size_t(pcx.get_length())));
    MEMORY_DATA_DEVICE png;
    if (image.save_png(&png))
        write_bytes(
            "image_png_fuzz", "small.png",
            std::string(reinterpret_cast<const char*>(png.get_data()), size_t(png.get_length())));
    jpeg_seed(image);
    MEMORY_DATA_DEVICE raw;
    if (image.put_to_data_device(raw))
        write_bytes(
            "image_raw_fuzz", "small.raw",
            std::string(reinterpret_cast<const char*>(raw.get_data()), size_t(raw.get_length())));
}

void package_seeds()
{
    FOLDER folder = folder_for("package_fuzz");
    TEXT_FILE* file = folder.open_text_file("member.tmp", FILE_MODE_WRITE);
    if (!file)
        return;
    *file << "a packed file\n";
    FOLDER::close(file);
    {
        // The inner scope ends the package before its source file is removed. Packing the same
        // file under two names gives the package more than one member to walk through.
        PACKAGE package(folder, "small.pkg", 1, 512, 0, 0);
        package.pack_file(folder, "member.tmp", "member", 1, nullptr, nullptr);
        package.pack_file(folder, "member.tmp", "second", 1, nullptr, nullptr);
    }
    folder.remove("member.tmp");
}

// ---- stream records ----

void record_seeds()
{
    {
        MEMORY_DATA_DEVICE device;
        PARAMETER parameter(5, 0, 10);
        VELK_STRING text("caf\xE9 \x01,20AC\x01");
        parameter.put_to_data_device(device);
        text.put_to_data_device(device);
        // The two records lie back to back with nothing between them, so reading the text works
        // only if the parameter's reader took exactly its own bytes.
        write_bytes("data_device_fuzz", "parameter_and_text", bytes_of(device));
    }
    {
        // A byte-order byte, then the record.
        MEMORY_DATA_DEVICE device;
        const INT_U8 order = 0;
        device.write_data_block(&order, 1);
        DATABASE* model = new DATABASE;
        if (model->put_to_data_device(device))
            write_bytes("database_fuzz", "empty_model", bytes_of(device));
        delete model;
    }
    {
        // Style sets whose skin images lie in a data folder and outside the data folders.
        MEMORY_DATA_DEVICE device;
        INT_U8 order = 0;
        device.write_data_block(&order, 1);
        DATABASE* model = new DATABASE;
        model->check_box_style.set_name("outside");
        model->check_box_style.set_image_base_string("hint");
        // The path is put straight into the fixed array, and snprintf cuts and terminates it
        // within IMAGE_PATH_SZ.
        std::snprintf(model->check_box_style.image_path, WM_STYLE_SET::IMAGE_PATH_SZ, "%s",
                      "$ROOT0/etc");
        model->title_style.set_name("inside");
        model->title_style.set_image_base_string("title");
        std::snprintf(model->title_style.image_path, WM_STYLE_SET::IMAGE_PATH_SZ, "%s",
                      "$DATA/skin");
        if (model->put_to_data_device(device))
            write_bytes("database_fuzz", "skin_outside_data", bytes_of(device));
        delete model;
    }
    {
        // The same folder is written twice, so that a reader must stop exactly at the end of the
        // first record to understand the second.
        MEMORY_DATA_DEVICE device;
        FOLDER folder;
        folder.set_from_path_string("/usr/share");
        folder.put_to_data_device(device);
        folder.put_to_data_device(device);
        write_bytes("folder_stream_fuzz", "two_folders", bytes_of(device));
    }
    {
        MEMORY_DATA_DEVICE device;
        IMAGE_CACHE cache;
        cache.put_to_data_device(device);
        write_bytes("image_cache_fuzz", "empty_cache", bytes_of(device));
    }
    {
        MEMORY_DATA_DEVICE device;
        WM_STYLE_SET style;
        style.set_name("button");
        const INT_U8 order = 0;
        device.write_data_block(&order, 1);
        style.put_to_data_device(device);
        write_bytes("wm_style_set_fuzz", "button", bytes_of(device));
    }
    {
        // A bare payload of a few package bytes.
        MEMORY_DATA_DEVICE package;
        // sizeof counts the leading zero, the 41 characters and the literal's own terminator, 43
        // bytes in all. The leading zero is needed: payload_fuzz expects it of a payload that
        // unpacks.
        const char bytes[] = "\0package bytes package bytes package bytes";
        package.write_data_block(reinterpret_cast<const INT_U8*>(bytes), INT_S32(sizeof bytes));
        package.set_pos(0, 0);
        MEMORY_DATA_DEVICE device;
        PAYLOAD_HEADER header;
        header.title = "Demo";
        // Small enough that 43 bytes need three chunks (16, 16 and 11), which gives the batched
        // reading in payload_fuzz more than one to work on.
        header.chunk_size = 16;
        if (write_payload(device, header, package))
            write_bytes("payload_fuzz", "bare_payload", bytes_of(device));
    }
}

// ---- page layouts: files written by the manager's own save ----

WM_PTM_OBJECT_INFO& add_record(WM_PTM_OBJECT_INFO*& array, INT_S32& count, INT_U8 added, INT_S16 x,
                               INT_S16 y, INT_S16 width, INT_S16 height)
{
    // The caller passes the result of create_new_object here. Arguments are evaluated before the
    // body runs, and array and count are references, so below they already show the enlarged array
    // even if it moved.
    if (!added)
    {
        std::fprintf(stderr, "make_seeds: cannot add a layout record\n");
        std::exit(1);
    }
    // The ids run on through the whole program, not per layout: adding a record to one layout
    // shifts the ids in those built after it.
    static INT_U32 next_id = 1;
    // The new record is the last one. Use the returned reference before adding to the same array
    // again, since that may move the records.
    WM_PTM_OBJECT_INFO& record = array[count - 1];
    record.callback_id = next_id++;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    return record;
}

// One area with one page of every widget kind (a grid with cells among them), a picture the fuzz
// target provides as "$DATA/images/pic.png", style sets and a dialog template.
void fill_layout(WM_PTM_APP_INFO& app, bool with_dialog)
{
    app.set_name("Seed");
    app.width = 200;
    app.height = 150;
    app.create_new_image();
    app.images[0]->set_name("pic");
    app.images[0]->set_filename("pic.png");
    app.create_new_style_set();
    app.style_sets[0]->set_name("plain");
    app.style_sets[0]->bg_colour = COLOUR(0xFF3060A0u);
    app.create_new_style_set();
    app.style_sets[1]->set_name("bar");
    app.create_new_area();
    app.areas[0].width = 200;
    app.areas[0].height = 150;
    app.areas[0].create_new_page();
    // Taken after the page was created; no further page or area is added while the reference is in
    // use.
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    page.id = 1;
    page.background = app.images[0];
    auto object = [&](INT_U64 type, INT_S16 x, INT_S16 y, INT_S16 w,
                      INT_S16 h) -> WM_PTM_OBJECT_INFO& {
        return add_record(page.objects, page.object_count, page.create_new_object(type), x, y, w,
                          h);
    };
    // This label must stay the page's first object: nest_deepest hangs its chain below objects[0],
    // and layout_seeds changes that record's type.
    object(WM_OBJECT_TYPE_SCRIPT, 4, 4, 80, 14).set_text("Label");
    object(WM_OBJECT_TYPE_TYPING_SCRIPT, 4, 20, 80, 14).set_text("Typed");
    WM_PTM_OBJECT_INFO& button = object(WM_OBJECT_TYPE_BUTTON, 90, 4, 50, 20);
    button.set_text("Go");
    button.set_hint("Hint");
    button.style_set = app.style_sets[0];
    button.hotkey = 'g';
    object(WM_OBJECT_TYPE_IMAGE, 150, 4, 30, 20).image = app.images[0];
    object(WM_OBJECT_TYPE_CHECK_BOX, 4, 36, -1, -1).set_text("Tick");
    object(0, 100, 36, 40, 14).set_text("Hook");
    // The grid must stay the last object of the page, because share_a_cell finds it by
    // object_count - 1.
    WM_PTM_OBJECT_INFO& grid = object(WM_OBJECT_TYPE_GRID, 4, 60, 180, 80);
    grid.column_count = 2;
    grid.set_grid_column_ratios("1,2");
    grid.row_height = 20;
    grid.style_set = app.style_sets[0];
    grid.scrollbar_style_set = app.style_sets[1];
    const INT_U64 cells[] = {WM_OBJECT_TYPE_SCRIPT, WM_OBJECT_TYPE_BUTTON, WM_OBJECT_TYPE_CHECK_BOX,
                             WM_OBJECT_TYPE_IMAGE};
    // Fills two rows of two columns: i = 0 to 3 go to column and row (0,0), (1,0), (0,1) and
    // (1,1). Each cell gets a text and an image whatever its kind, so these fields are filled even
    // where the kind may not use them.
    for (int i = 0; i < 4; i++)
    {
        WM_PTM_OBJECT_INFO& cell = add_record(grid.children, grid.child_count,
                                              grid.create_new_object(cells[i]), 0, 0, -1, -1);
        cell.cell_column = (INT_S16)(i % 2);
        cell.cell_row = (INT_S16)(i / 2);
        cell.set_text("Cell");
        cell.image = app.images[0];
    }
    if (!with_dialog)
        return;
    app.create_new_dialog();
    WM_PTM_DIALOG_INFO& dialog = *app.dialogs[0];
    dialog.set_name("Ask");
    dialog.set_title("Question");
    dialog.width = 120;
    dialog.height = 70;
    add_record(dialog.objects, dialog.object_count, dialog.create_new_object(WM_OBJECT_TYPE_SCRIPT),
               4, 4, 100, 14)
        .set_text("Sure?");
    add_record(dialog.objects, dialog.object_count, dialog.create_new_object(WM_OBJECT_TYPE_BUTTON),
               4, 24, 50, 20)
        .set_text("Yes");
}

// Two records for one grid cell, each with a child of its own.
void share_a_cell(WM_PTM_APP_INFO& app)
{
    // Runs after fill_layout, whose fourth cell already has column 1 and row 1; the two records
    // made here come on top of it.
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    WM_PTM_OBJECT_INFO& grid = page.objects[page.object_count - 1];
    for (int i = 0; i < 2; i++)
    {
        WM_PTM_OBJECT_INFO& cell =
            add_record(grid.children, grid.child_count,
                       grid.create_new_object(WM_OBJECT_TYPE_BUTTON), 0, 0, -1, -1);
        cell.cell_column = 1;
        cell.cell_row = 1;
        cell.set_text("Twice");
        add_record(cell.children, cell.child_count, cell.create_new_object(WM_OBJECT_TYPE_SCRIPT),
                   2, 2, 20, 10);
    }
}

// Style sets whose skin images lie in a data folder and outside every data folder.
void skin_style_sets(WM_PTM_APP_INFO& app)
{
    // The two arrays go together by index, and both style sets of fill_layout must exist already.
    const char* paths[] = {"$DATA/images", "$ROOT0/tmp", "$TEMP"};
    WM_STYLE_SET* sets[] = {&app.hint_style_set, app.style_sets[0], app.style_sets[1]};
    for (int i = 0; i < 3; i++)
    {
        sets[i]->set_image_base_string("pic");
        std::snprintf(sets[i]->image_path, sizeof sets[i]->image_path, "%s", paths[i]);
    }
}

// A chain of label records as deep as a layout may nest them, below the page's first record.
void nest_deepest(WM_PTM_APP_INFO& app)
{
    // The page's first record counts as level one, so one record fewer than
    // WM_PTM_MAX_OBJECT_DEPTH is added: with a limit of 4 it would be three. Each step moves to
    // the new child and adds to that child's own array, so the record in use is not moved.
    WM_PTM_OBJECT_INFO* at = &app.areas[0].pages[0].objects[0];
    for (int level = 1; level < WM_PTM_MAX_OBJECT_DEPTH; level++)
        at = &add_record(at->children, at->child_count,
                         at->create_new_object(WM_OBJECT_TYPE_SCRIPT), 1, 1, 20, 10);
}

// Values written one after another in the device's byte order.
struct FIELDS
{
    MEMORY_DATA_DEVICE d;
    // The type of the argument decides how many bytes are written, so the casts at the calls are
    // part of the format: a bare 0 would go out as an int. Returning the object lets calls be
    // chained in file order.
    template <typename T>
    FIELDS& operator()(T value)
    {
        d << value;
        return *this;
    }
    FIELDS& text(const char* value)
    {
        d.write_dynamic_text(value);
        return *this;
    }
};

// The application record of a layout of an older version (17 to 25) as that version wrote it:
// one constant, one image, one area with one page and, from version 24, one dialog template.
std::string old_application_record(INT_U16 version)
{
    // The order and width of the fields must match what get_from_data_device reads for the
    // version; write_record_seed checks that by reading the result.
    FIELDS f;
    WM_STYLE_SET style;
    f.text("Old")((INT_S16)200)((INT_S16)150)((INT_U8)0)((INT_U8)1)((INT_S32)500)((INT_S32)12);
    f((INT_U32)0xFF000001u)((INT_U32)0xFF000002u)((INT_U32)0xFF000003u)((INT_U8)1);
    if (version >= 23)
        f((INT_U8)0)((INT_U8)0);
    f((INT_S16)150)((INT_S32)4)((INT_U32)0xFF000004u)((INT_U32)0xFF000005u);
    if (version <= 17)
        f((INT_U8)0)((INT_U8)0);
    f((INT_S32)2);
    // Version 25 has two effect groups of four fields where older versions have eight single
    // bytes. So for 25 the second loop starts at 8 and writes nothing, and for 17 or 23 the first
    // loop is empty and the second writes 0 and 1 in turn.
    const int effects = version >= 25 ? 2 : 0;
    for (int i = 0; i < effects; i++)
        f((INT_U16)0x11)((INT_S32)300)((INT_S32)0)((INT_U8)128);
    for (int i = effects ? 8 : 0; i < 8; i++)
        f((INT_U8)(i % 2));
    style.put_to_data_device(f.d);
    if (version >= 25)
        f((INT_U16)0x2)((INT_S32)0)((INT_S32)0)((INT_U8)0);
    for (int i = 0; i < 3; i++)
        style.put_to_data_device(f.d);
    f((INT_U8)0);
    if (version >= 25)
        f((INT_U8)0);
    f((INT_U8)1);
    if (version >= 18)
        f((INT_U8)1);
    f((INT_S32)0)((INT_S32)0)((INT_S32)0); // style sets, fonts, colours
    // Written as a block of fixed size, unlike the texts around it; the initializer fills the rest
    // of the array with zeros, so the seed is the same on each run.
    char path[WM_PTM_PATH_SZ] = "$DATA/images";
    f((INT_S32)1).text("pic").text("pic.png");
    f.d.write_data_block(reinterpret_cast<INT_U8*>(path), WM_PTM_PATH_SZ);
    PARAMETER speed("-5");
    f((INT_S32)1).text("Speed");
    speed.put_to_data_device(f.d);
    if (version >= 24)
        f((INT_S32)1)
            .text("Ask")
            .text("Sure?")((INT_S16)-1)((INT_S16)-1)((INT_S16)120)((INT_S16)70)((INT_S32)0);
    // One area of the full 200 by 150, followed by its single page with id 1.
    f((INT_S32)1).text("Main")((INT_S16)0)((INT_S16)0)((INT_S16)200)((INT_S16)150)((INT_S32)-1);
    f((INT_S32)1)((INT_U32)1).text("First");
    f((INT_S32)0)((INT_S32)0)((INT_S32)0); // background: image 0; no objects
    if (version <= 17)
        f((INT_U8)0)((INT_U8)0);
    return bytes_of(f.d);
}

// The input of wm_page_layout_fuzz: the version byte, the swap byte, the application record,
// which must read as the target reads it, or the seed would reach no further than its start.
void write_record_seed(const char* name, INT_U8 version, bool swap, const std::string& record)
{
    // The reader takes the version from this static member, so it must be set before
    // get_from_data_device. It keeps its value after the call.
    WM_PAGE_TOOL_MANAGER::file_version = version;
    MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(record.data()),
                              INT_S32(record.size()));
    // Must match the order the record was written in, and be set before the first read.
    device.swap = swap;
    WM_PTM_APP_INFO check;
    if (!check.get_from_data_device(device))
    {
        std::fprintf(stderr, "make_seeds: the layout record %s does not read\n", name);
        std::exit(1);
    }
    std::string bytes;
    bytes += char(version);
    bytes += char(swap ? 1 : 0);
    write_bytes("wm_page_layout_fuzz", name, bytes + record);
}

void layout_seeds()
{
    FOLDER target = folder_for("ptm_build_fuzz");
    const struct
    {
        const char* name;
        bool dialog;
        bool areas;
        void (*change)(WM_PTM_APP_INFO&);
    } seeds[] = {{"page_and_dialog.lay", true, true, nullptr},
                 {"page.lay", false, true, nullptr},
                 {"dialog_without_areas.lay", true, false, nullptr},
                 {"grid_cell_taken_twice.lay", false, true, share_a_cell},
                 {"skins_inside_and_outside.lay", true, true, skin_style_sets},
                 {"nested_deepest.lay", false, true, nest_deepest}};
    // Each seed gets a fresh manager. The change functions index areas[0], so the areas are
    // cleared only after them.
    for (const auto& seed : seeds)
    {
        WM_PAGE_TOOL_MANAGER manager;
        fill_layout(manager.app_info, seed.dialog);
        if (seed.change)
            seed.change(manager.app_info);
        if (!seed.areas)
            manager.app_info.clear_areas();
        if (!manager.save(target, seed.name, 0))
        {
            std::fprintf(stderr, "make_seeds: cannot write the layout %s\n", seed.name);
            std::exit(1);
        }
    }

    // The application record alone, in both byte orders (the 64-bit object types swapped too),
    // nested as deep as it may be, and in the forms of the versions where fields come and go.
    for (bool swap : {false, true})
    {
        WM_PAGE_TOOL_MANAGER manager;
        fill_layout(manager.app_info, true);
        nest_deepest(manager.app_info);
        // Eight different bytes make an error in the 64-bit swap visible: reversed, the value is
        // 0x0807060504030201.
        manager.app_info.areas[0].pages[0].objects[0].type = 0x0102030405060708ULL;
        MEMORY_DATA_DEVICE record;
        record.swap = swap;
        if (!manager.app_info.put_to_data_device(record))
        {
            std::fprintf(stderr, "make_seeds: cannot write an application record\n");
            std::exit(1);
        }
        write_record_seed(swap ? "every_kind_swapped" : "every_kind", WM_PTM_FILE_VERSION, swap,
                          bytes_of(record));
    }
    // 17 has the fields dropped later, 23 has the bytes added by then but no dialog template, and
    // 25 has the template and the effect groups.
    for (INT_U16 version : {17, 23, 25})
    {
        WM_PAGE_TOOL_MANAGER manager; // the old records' image reference resolves against it
        const std::string name = "version_" + std::to_string(version);
        write_record_seed(name.c_str(), (INT_U8)version, false, old_application_record(version));
    }
}

void text_seeds()
{
    // The config writer puts the file straight into the corpus folder, where it stays as the seed,
    // so write_bytes is not needed.
    FOLDER folder = folder_for("text_file_fuzz");
    CONFIG_FILE config("settings.txt", 1);
    config.write(folder, "key", "value \x01,20AC\x01");
    config.write(folder, "other", "caf\xE9");
}

} // namespace

// Ends with 2 on wrong usage and 1 when a helper gives up. A 0 does not promise a full corpus, as
// several writers skip a seed they cannot make.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
        return 2;
    }
    root = argv[1];
    // Makes only the last level of the path, so the folder above it must exist.
    mkdir(root.c_str(), 0755);
    tar_seeds();
    translation_seeds();
    install_log_seeds();
    skin_seeds();
    http_seeds();
    command_line_seeds();
    image_seeds();
    package_seeds();
    record_seeds();
    layout_seeds();
    text_seeds();
    return 0;
}

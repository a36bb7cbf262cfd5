// Start-up with an appended payload (splash, progress bar, unpacking into "$TEMP") and loading
// the installation package into the data model with its fonts.
#include "payload.h"

#include "data_device.h"
#include "database.h"
#include "image.h"
#include "os_services.h"
#include "skin_file.h"
#include "splash.h"
#include "window.h"
#include "wm_page_manager.h"
#include "wm_progress_bar.h"
#include "wm_screen_object.h"

#include <cstring>
#include <vector>

namespace {

const char* const PACKAGE_FILE_NAME = "installer.pkg";
const char* const RECORD_NAME = "database.bin";
// The data file cache while the data model is read from the package.
const INT_S32 RECORD_READ_CACHE = 64 * 1024;
// The caches of the executable and the package while a payload is unpacked: both are read or
// written once from start to end, in pieces of up to 256 KiB, so a larger cache would only be
// more fresh memory to touch (each page costs several microseconds the first time on a virtual
// machine; two caches of 1 MiB cost the demo installer about 5 ms).
const INT_S32 PAYLOAD_STREAM_CACHE = 64 * 1024;

bool is_little_endian()
{
    const INT_U16 one = 1;
    INT_U8 first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

void show_start_splash()
{
    IMAGE splash;
    startsplash.draw_into(splash);
    open_splash_window(splash);
}

struct BAR_PROGRESS
{
    WM_PROGRESS_BAR* bar;
};

// The frame loop is not running yet: the bar draws and is shown at once after every chunk.
void show_progress(INT_S32 done, INT_S32 total, void* user_data)
{
    WM_PROGRESS_BAR* bar = static_cast<BAR_PROGRESS*>(user_data)->bar;
    if (!bar || total <= 0)
        return;
    bar->set_pos(INT_S32(INT_S64(done) * 100 / total), 1);
    WM_SCREEN_OBJECT::force_draw_object(bar);
    blit_to_window(-1);
}

// The cache size a data file can take: the data file's own limits.
INT_S32 usable_cache_size(INT_S32 size)
{
    if (size < 1024)
        return 1024;
    if (size > 52428800)
        return 52428800;
    return size;
}

} // namespace

PAYLOAD_STEP_RESULT run_payload_step(DATABASE& db)
{
    FOLDER exe_folder;
    char exe_name[FOLDER::NAME_SIZE] = {0};
    get_running_app(exe_folder, exe_name);
    return run_payload_step(db, exe_folder, exe_name);
}

PAYLOAD_STEP_RESULT run_payload_step(DATABASE& db, FOLDER& exe_folder, const char* exe_name)
{
    PAYLOAD_STEP_RESULT result;
    // The payload's integers are big-endian; positions are byte offsets of the executable.
    DATA_FILE* exe =
        exe_folder.open_data_file(exe_name, FILE_MODE_READ, is_little_endian() ? 1 : 0);
    INT_S64 start = 0, end = 0;
    if (!exe || !find_payload(*exe, start, end))
    {
        if (exe)
            FOLDER::close(exe);
        show_start_splash();
        return result;
    }
    result.found = 1;

    PAYLOAD_HEADER header;
    exe->set_pos64(start, 0);
    if (!header.read(*exe) || exe->get_pos64() > end)
    {
        FOLDER::close(exe);
        result.result = PAYLOAD_BAD_HEADER;
        return result;
    }
    if (!header.custom)
    {
        show_start_splash();
    }
    else if (!header.title.text || !header.title.text[0])
    {
        open_splash_window(header.splash);
    }
    else
    {
        OPEN_WINDOW_SETTINGS settings;
        settings.title = header.title.text;
        settings.width = header.splash.width;
        settings.height = header.splash.height;
        if (open_window(settings, 0))
        {
            set_window_close_handler(wch_exit_on_any_window_close);
            if (WM_SCREEN_OBJECT::pm)
                WM_SCREEN_OBJECT::pm->set_background(header.splash, 0, 0, 0);
            IMAGE* back = get_back_buffer(0);
            if (back)
            {
                back->set_active_area(0, 0, INT_S16(back->width - 1), INT_S16(back->height - 1));
                header.splash.put(0, 0, 0, 0, header.splash.width, header.splash.height, back,
                                  IMAGE_COPY_SOLID);
            }
            blit_to_window(-1);
            result.window_open = 1;
            result.window_width = header.splash.width;
            result.window_height = header.splash.height;
        }
    }
    db.file_cache_sz = header.chunk_size;
    DATA_FILE::default_cache_sz = usable_cache_size(db.file_cache_sz);

    WM_PROGRESS_BAR* bar;
    if (header.custom)
    {
        // The payload's own style decides the whole look, its bar's edge included.
        bar = new WM_PROGRESS_BAR(header.bar_x, header.bar_y, header.bar_width, header.bar_height,
                                  "", 100, header.bar_style);
        bar->bar_shading_type = header.bar_style.shading_type;
    }
    else
    {
        bar = new WM_PROGRESS_BAR(110, 122, 220, 10, "", 100, COLOUR_INVISIBLE, COLOUR_INVISIBLE,
                                  COLOUR_BLUE, pbf_no_border | pbf_no_shading, 1, -1, -1, -1, -1);
        bar->bar_shading_type = SCROBJ_SHADING_TYPE(4);
        bar->shading_base_colour = COLOUR_BLUE;
    }
    BAR_PROGRESS progress{bar};
    show_progress(0, 1, &progress);

    FOLDER temp("$TEMP", 1);
    DATA_FILE* out = temp.open_data_file(PACKAGE_FILE_NAME, FILE_MODE_WRITE, 0);
    if (out)
    {
        exe->set_cache_size(PAYLOAD_STREAM_CACHE);
        out->set_cache_size(PAYLOAD_STREAM_CACHE);
        result.result = unpack_payload_chunks(*exe, header, end, *out, show_progress, &progress);
        bool closed = out->close_stream();
        FOLDER::close(out);
        if (result.result == PAYLOAD_OK && !closed)
            result.result = PAYLOAD_WRITE_FAILED;
        if (result.result == PAYLOAD_OK)
        {
            db.data_folder = temp;
            db.package_unpacked = 1;
            result.unpacked = 1;
        }
        else
        {
            // Nothing of a damaged payload is kept or installed.
            temp.remove(PACKAGE_FILE_NAME);
        }
    }
    delete bar;
    FOLDER::close(exe);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Loading the package

INT_U8 DATABASE::load_database(const char* filename)
{
    installer_debug.printf("Loading DB...\n");
    DATA_FILE* probe =
        data_folder.open_data_file(filename, FILE_MODE_READ, DATA_FILE_BYTE_ORDER_HEADER);
    if (!probe)
        return 0;
    FOLDER::close(probe);

    // The data model and the fonts are small reads in a row: a small cache will do. The cache
    // the data model asks for the installation is set below; a large cache here would only be
    // filled from the file for nothing.
    delete package;
    const INT_S32 cache_size = DATA_FILE::default_cache_sz;
    DATA_FILE::default_cache_sz = RECORD_READ_CACHE;
    package = new PACKAGE(data_folder, filename, 1, 1024, 1, 1);
    DATA_FILE::default_cache_sz = cache_size;
    if (!package->file)
    {
        delete package;
        package = nullptr;
        return 0;
    }

    // A record that fails to read anywhere is no installation data: what was read before the
    // damage is not installed.
    // The record is read where it lies in the package: opened as a data file of the package it
    // would first be copied whole into a temporary file, and read whole into memory it would ask
    // for its size in fresh pages. Its first byte says its byte order, as a data file's header
    // does.
    bool found = false;
    {
        PACKED_FILE_READER record(*package, RECORD_NAME);
        INT_U8 order = 0;
        if (record.is_open() && record.read_data_block(&order, 1) == 1)
        {
            record.start_here();
            record.swap = order != 0;
            found = get_from_data_device(record);
            if (!found)
                clear();
        }
    }
    if (found)
    {
        // Each font is read where it lies in the package, as the font engine asks for its
        // parts: no copy in the temporary folder to write, look up and remove, and none in
        // memory. Should the package file not open a second time, the font is read into
        // memory instead.
        std::vector<PACKAGE::PIECE> pieces;
        std::vector<std::pair<INT_U32, INT_U32>> spans;
        std::vector<INT_U8> bytes;
        for (INT_S8 index = 0; index <= 22 && !is_termination_requested(); ++index)
        {
            // A slot the font folder filled at start keeps its font: the package's copy would
            // be refused, after being read whole for nothing.
            const char* font_file = IMAGE::get_font_info_filename(index);
            if (!font_file || IMAGE::is_font_valid(index) ||
                !package->get_file_pieces(font_file, pieces))
                continue;
            spans.clear();
            for (const PACKAGE::PIECE& piece : pieces)
                spans.emplace_back(piece.pos, piece.length);
            if (IMAGE::load_font_from_pieces(data_folder, filename, DATA_FILE_BYTE_ORDER_HEADER,
                                             spans, font_file, IMAGE::get_font_info_name(index),
                                             index) < 0 &&
                package->read_file(font_file, bytes))
                IMAGE::load_font_from_memory(bytes.data(), (INT_S32)bytes.size(), font_file,
                                             IMAGE::get_font_info_name(index), index);
        }
    }

    // The package stays open, its index read once; from here on its reads are the
    // installation's, with the cache the data model asks for.
    DATA_FILE::default_cache_sz = usable_cache_size(file_cache_sz);
    package->file->set_cache_size(DATA_FILE::default_cache_sz);
    if (!found)
        return 0;

    total_files = 0;
    for (INT_S16 i = 0; i < installation_count; ++i)
    {
        INSTALLATION& installation = installations[i];
        INT_S32 sum = INT_S32(total_files) + installation.file_count;
        total_files = INT_S16(sum > 0x7FFF ? 0x7FFF : sum);
        installation.has_desktop_shortcut = 0;
        installation.has_menu_shortcut = 0;
        for (INT_S16 k = 0; k < installation.shortcut_count; ++k)
        {
            SHORTCUT& shortcut = installation.shortcuts[k];
            if (!does_platform_match_filter(shortcut.platform, nullptr))
                continue;
            if (shortcut.menu_group[0])
                installation.has_menu_shortcut = 1;
            else
                installation.has_desktop_shortcut = 1;
        }
    }
    // Without installations the location stays as it was.
    if (installation_count > 0)
        std::snprintf(install_location, sizeof(install_location), "%s",
                      installations[0].default_path.c_str());
    // System-wide folders need the superuser; an ordinary user is not offered them.
    if (!is_superuser())
    {
        caps.system_folders = 0;
        use_system_paths = 0;
    }
    give_file_chooser_icons(*this);
    return 1;
}

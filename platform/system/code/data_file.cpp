// DATA_FILE: cached, optionally compressed file device with the one-byte byte-order header.
#include "data_file.h"

#include <cstdlib>
#include <cstring>

#include "host_data_file.h"
#include "velk_error.h"

static const INT_S32 min_cache_sz = 1024;
static const INT_S32 max_cache_sz = 52428800;

INT_S32 DATA_FILE::default_cache_sz = 524288;
INT_U8** DATA_FILE::cache_buffers = nullptr;
INT_S32* DATA_FILE::cache_buffer_sizes = nullptr;
INT_U8* DATA_FILE::cache_buffer_in_use = nullptr;
INT_S16 DATA_FILE::cache_buffers_sz = 0;

// ---- construction ----

// -1 takes the default; the rest is clamped to the sizes a cache may have.
static INT_S32 usable_cache_sz(INT_S32 cache_size)
{
    if (cache_size == -1)
        cache_size = DATA_FILE::default_cache_sz;
    if (cache_size < min_cache_sz)
        cache_size = min_cache_sz;
    if (cache_size > max_cache_sz)
        cache_size = max_cache_sz;
    return cache_size;
}

DATA_FILE::DATA_FILE(INT_S32 cache_size)
{
    cache_size = usable_cache_sz(cache_size);
    take_cache_buffer(cache_size);
    cache_sz = cache_size;
}

DATA_FILE::~DATA_FILE()
{
    give_back_cache_buffer();
}

void DATA_FILE::give_back_cache_buffer()
{
    // A buffer of a pool slot goes back to the pool; one the pool no longer knows (the pool was
    // rebuilt while this file held it) is freed like a buffer of its own.
    if (pool_index >= 0 && pool_index < cache_buffers_sz && cache_buffers[pool_index] == cache)
        cache_buffer_in_use[pool_index] = 0;
    else
        std::free(cache);
    cache = nullptr;
    pool_index = -1;
}

bool DATA_FILE::set_cache_size(INT_S32 cache_size)
{
    cache_size = usable_cache_sz(cache_size);
    if (cache_size == cache_sz)
        return true;
    if (!flush_cache())
        return false;
    give_back_cache_buffer();
    take_cache_buffer(cache_size);
    cache_sz = cache_size;
    cache_len = cache_pos = 0;
    return true;
}

void DATA_FILE::take_cache_buffer(INT_S32 size)
{
    INT_S16 empty_slot = -1;
    for (INT_S16 i = 0; i < cache_buffers_sz; ++i)
    {
        if (!cache_buffers[i])
        {
            if (empty_slot < 0)
                empty_slot = i;
            continue;
        }
        if (!cache_buffer_in_use[i] && cache_buffer_sizes[i] >= size)
        {
            cache_buffer_in_use[i] = 1;
            pool_index = i;
            cache = cache_buffers[i];
            return;
        }
    }
    if (empty_slot >= 0)
    {
        INT_U8* fresh = static_cast<INT_U8*>(std::malloc(size));
        if (fresh)
        {
            cache_buffers[empty_slot] = fresh;
            cache_buffer_sizes[empty_slot] = size;
            cache_buffer_in_use[empty_slot] = 1;
            pool_index = empty_slot;
            cache = fresh;
            return;
        }
    }
    pool_index = -1;
    cache = static_cast<INT_U8*>(std::malloc(size));
    if (!cache)
        display_error(ERROR_DATA_FILE_CACHE_MEMORY);
}

static void free_pool_arrays()
{
    std::free(DATA_FILE::cache_buffers);
    std::free(DATA_FILE::cache_buffer_sizes);
    std::free(DATA_FILE::cache_buffer_in_use);
    DATA_FILE::cache_buffers = nullptr;
    DATA_FILE::cache_buffer_sizes = nullptr;
    DATA_FILE::cache_buffer_in_use = nullptr;
    DATA_FILE::cache_buffers_sz = 0;
}

void DATA_FILE::set_cache_buffers_sz(INT_S16 count)
{
    for (INT_S16 i = 0; i < cache_buffers_sz; ++i)
        if (!cache_buffer_in_use[i])
            std::free(cache_buffers[i]);
    free_pool_arrays();
    if (count <= 0)
        return;
    cache_buffers = static_cast<INT_U8**>(std::calloc(count, sizeof(INT_U8*)));
    cache_buffer_sizes = static_cast<INT_S32*>(std::calloc(count, sizeof(INT_S32)));
    cache_buffer_in_use = static_cast<INT_U8*>(std::calloc(count, sizeof(INT_U8)));
    if (!cache_buffers || !cache_buffer_sizes || !cache_buffer_in_use)
        free_pool_arrays();
    else
        cache_buffers_sz = count;
}

// ---- the underlying stream ----

bool DATA_FILE::stream_seek(INT_U64 physical)
{
    // An offset the system's types cannot carry is refused, never cut.
    if (physical > INT_U64(INT64_MAX) || INT_U64(z_off_t(physical)) != physical ||
        INT_U64(long(physical)) != physical)
        return false;
    if (gz)
        return velk_gzseek(gz, static_cast<z_off_t>(physical), SEEK_SET) ==
               static_cast<z_off_t>(physical);
    if (written_to >= 0 && written_to == INT_S64(physical))
        return true;
    const bool ok = std::fseek(file, static_cast<long>(physical), SEEK_SET) == 0;
    written_to = ok && mode == FILE_MODE_WRITE ? INT_S64(physical) : -1;
    return ok;
}

INT_S32 DATA_FILE::stream_read(INT_U8* buffer, INT_S32 count)
{
    if (gz)
    {
        int got = gzread(gz, buffer, static_cast<unsigned>(count));
        return got < 0 ? 0 : got;
    }
    return static_cast<INT_S32>(std::fread(buffer, 1, static_cast<size_t>(count), file));
}

// Writes at the stream's position. A plain file is flushed at once so that a full disk shows
// here and not later at closing; the stdio buffer would only add a copy to cache-sized blocks.
INT_S32 DATA_FILE::stream_write(const INT_U8* buffer, INT_S32 count)
{
    if (gz)
    {
        int put = gzwrite(gz, buffer, static_cast<unsigned>(count));
        return put < 0 ? 0 : put;
    }
    INT_S32 put = static_cast<INT_S32>(std::fwrite(buffer, 1, static_cast<size_t>(count), file));
    if (std::fflush(file) != 0)
    {
        written_to = -1;
        return 0;
    }
    written_to = written_to >= 0 && put == count ? written_to + put : -1;
    return put;
}

void DATA_FILE::report_write_error()
{
    write_error = true;
    set_error_code(SOFT_ERROR_FILE_WRITE, filename.text ? filename.text : "");
}

// ---- positions ----

static INT_S32 clamp_pos32(INT_S64 value)
{
    return value > DATA_FILE_MAX_POS32 ? DATA_FILE_MAX_POS32 : static_cast<INT_S32>(value);
}

INT_S64 DATA_FILE::get_pos64()
{
    INT_S64 pos = static_cast<INT_S64>(cache_start + static_cast<INT_U64>(cache_pos));
    return pos - (header ? 1 : 0);
}

INT_S32 DATA_FILE::get_pos()
{
    return clamp_pos32(get_pos64());
}

INT_S64 DATA_FILE::get_length64()
{
    if (!file)
        return 0;
    INT_U64 end = cache_start + static_cast<INT_U64>(cache_len);
    if (known_length > end)
        end = known_length;
    INT_S64 length = static_cast<INT_S64>(end);
    return length - (header ? 1 : 0);
}

INT_S32 DATA_FILE::get_length()
{
    return clamp_pos32(get_length64());
}

void DATA_FILE::set_pos(INT_S32 offset, INT_U8 from_end)
{
    set_pos64(offset, from_end);
}

void DATA_FILE::set_pos64(INT_S64 offset, INT_U8 from_end)
{
    if (!file)
        return;
    if (from_end)
        offset += get_length64();
    if (offset < 0)
        offset = 0;
    INT_U64 physical = static_cast<INT_U64>(offset) + (header ? 1 : 0);
    if (physical == cache_start + static_cast<INT_U64>(cache_pos))
        return;
    if (physical >= cache_start && physical <= cache_start + static_cast<INT_U64>(cache_len))
    {
        cache_pos = static_cast<INT_S32>(physical - cache_start);
        return;
    }
    flush_cache();
    // A failed seek (backwards on a compressed file being written) leaves the position where
    // the stream stands.
    if (stream_seek(physical))
        cache_start = physical;
}

bool DATA_FILE::is_at_end()
{
    if (!file)
        return true;
    if (cache_pos < cache_len)
        return false;
    return gz ? gzeof(gz) != 0 : std::feof(file) != 0;
}

// ---- transfers ----

bool DATA_FILE::flush_cache()
{
    if (!file)
        return true;
    bool ok = true;
    if (dirty && cache_len > 0)
    {
        // A plain file is always positioned before writing: stdio needs a seek between reading
        // and writing an update stream. A compressed stream can only move forward.
        if (!gz || cache_start < known_length)
            ok = stream_seek(cache_start);
        if (ok)
            ok = stream_write(cache, cache_len) == cache_len;
        if (!ok)
            report_write_error();
    }
    cache_start += static_cast<INT_U64>(cache_len);
    if (cache_start > known_length)
        known_length = cache_start;
    if (cache_len > cache_pos)
    {
        cache_start -= static_cast<INT_U64>(cache_len - cache_pos);
        // A compressed stream being written cannot go back: the position stays at its end.
        if (!stream_seek(cache_start) && gz)
            cache_start = static_cast<INT_U64>(gztell(gz));
    }
    cache_len = 0;
    cache_pos = 0;
    dirty = false;
    return ok;
}

INT_S32 DATA_FILE::read_data_block(INT_U8* buffer, INT_S32 count)
{
    if (!file || !buffer || count <= 0)
        return 0;
    if (mode == FILE_MODE_WRITE)
        display_error(ERROR_READ_FROM_WRITE_FILE, filename.text);
    INT_S32 delivered = 0;
    for (;;)
    {
        INT_S32 available = cache_len - cache_pos;
        INT_S32 wanted = count - delivered;
        if (available >= wanted)
        {
            std::memcpy(buffer + delivered, cache + cache_pos, static_cast<size_t>(wanted));
            cache_pos += wanted;
            return count;
        }
        if (available > 0)
            std::memcpy(buffer + delivered, cache + cache_pos, static_cast<size_t>(available));
        delivered += available;
        cache_pos = cache_len;
        if (dirty)
        {
            flush_cache();
        }
        else
        {
            cache_start += static_cast<INT_U64>(cache_len);
            cache_len = cache_pos = 0;
        }
        cache_len = stream_read(cache, cache_sz);
        cache_pos = 0;
        if (cache_len <= 0)
        {
            cache_len = 0;
            return delivered;
        }
    }
}

INT_S32 DATA_FILE::write_data_block(const INT_U8* buffer, INT_S32 count)
{
    if (!file || !buffer || count <= 0)
        return 0;
    if (mode == FILE_MODE_READ)
        display_error(ERROR_WRITE_TO_READ_FILE, filename.text);
    // A compressed file opened to read and write holds a stream opened for reading.
    if (gz && mode == FILE_MODE_READ_WRITE)
        return 0;
    if (count >= cache_sz - cache_pos && !flush_cache())
        return 0;
    if (count < cache_sz)
    {
        std::memcpy(cache + cache_pos, buffer, static_cast<size_t>(count));
        dirty = true;
        cache_pos += count;
        if (cache_pos > cache_len)
            cache_len = cache_pos;
        return count;
    }
    // Blocks of at least the cache size go straight to the stream; the cache is empty here.
    INT_S32 put = 0;
    if (!gz ? stream_seek(cache_start) : true)
        put = stream_write(buffer, count);
    if (put < count)
        report_write_error();
    if (put > 0)
    {
        cache_start += static_cast<INT_U64>(put);
        if (cache_start > known_length)
            known_length = cache_start;
    }
    return put;
}

// ---- opening and closing ----

const char* DATA_FILE::get_stdio_mode(FILE_MODE file_mode)
{
    switch (file_mode)
    {
    case FILE_MODE_READ: return "rb";
    case FILE_MODE_WRITE: return "wb";
    case FILE_MODE_READ_WRITE: return "r+b";
    }
    return nullptr;
}

// Length of a plain file; the file is left at its end.
static bool plain_length(FILE* f, INT_U64& length)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    long end = std::ftell(f);
    if (end < 0)
        return false;
    length = static_cast<INT_U64>(end);
    return true;
}

// Uncompressed length of a reading stream; the stream is left at its end.
static bool compressed_length(gzFile stream, INT_U64& length)
{
    z_off_t end = velk_gzseek(stream, 0, SEEK_END);
    if (end < 0)
        return false;
    length = static_cast<INT_U64>(end);
    return true;
}

INT_U8 DATA_FILE::open_stream(FILE* stdio_file, FILE_MODE file_mode, char byte_order,
                              INT_U8 compressed, const FOLDER& in_folder, const char* name)
{
    if (!stdio_file)
        return 0;
    if (file || !get_stdio_mode(file_mode))
    {
        std::fclose(stdio_file);
        return 0;
    }
    bool want_header = static_cast<INT_S8>(byte_order) == -1;
    bool swap_flag = !want_header && byte_order != 0;
    gzFile stream = nullptr;
    INT_U64 length = 0, start = 0;
    bool ok = true;
    INT_U8 first = 0;

    written_to = -1;
    if (file_mode == FILE_MODE_WRITE)
    {
        // Every write goes to the file at once (stream_write), so stdio's own buffer would only
        // add a copy, and asking for it costs a status call on the file.
        if (!compressed)
            std::setvbuf(stdio_file, nullptr, _IONBF, 0);
        if (compressed)
            ok = (stream = velk_gzopen(stdio_file, "w")) != nullptr;
        if (ok && want_header)
        {
            ok = stream ? gzwrite(stream, &first, 1) == 1 : std::fputc(0, stdio_file) != EOF;
            length = start = 1;
        }
    }
    else if (!compressed)
    {
        // Read and written through the cache: stdio's buffer of an update stream would read a
        // block back from the file after every seek before taking a write, and one beside a
        // cache of its size or more only adds a copy (and a status call to size itself).
        if (file_mode == FILE_MODE_READ_WRITE || cache_sz >= BUFSIZ)
            std::setvbuf(stdio_file, nullptr, _IONBF, 0);
        if (want_header)
        {
            ok = std::fseek(stdio_file, 0, SEEK_SET) == 0;
            int c = ok ? std::fgetc(stdio_file) : EOF;
            if (c != EOF)
            {
                swap_flag = c != 0;
            }
            else if (file_mode == FILE_MODE_READ_WRITE && ok)
            {
                // An empty file opened to read and write gets its header now.
                ok = std::fseek(stdio_file, 0, SEEK_SET) == 0 && std::fputc(0, stdio_file) != EOF &&
                     std::fflush(stdio_file) == 0;
            }
            else
            {
                ok = false; // nothing to read: no header, no data of ours
            }
        }
        if (ok)
            ok = plain_length(stdio_file, length);
        if (ok && file_mode == FILE_MODE_READ)
        {
            start = want_header ? 1 : 0;
            ok = std::fseek(stdio_file, static_cast<long>(start), SEEK_SET) == 0;
        }
        else
        {
            start = length;
        }
    }
    else
    {
        ok = std::fseek(stdio_file, 0, SEEK_SET) == 0 &&
             (stream = velk_gzopen(stdio_file, "r")) != nullptr;
        if (ok && file_mode == FILE_MODE_READ_WRITE)
        {
            if (want_header)
                ok = gzread(stream, &first, 1) == 1;
            swap_flag = want_header ? first != 0 : swap_flag;
            if (ok)
                ok = compressed_length(stream, length);
            start = length;
        }
        else if (ok)
        {
            ok = compressed_length(stream, length) && gzrewind(stream) == 0;
            if (ok && want_header)
            {
                ok = gzread(stream, &first, 1) == 1;
                swap_flag = first != 0;
            }
            start = want_header ? 1 : 0;
        }
    }

    if (!ok)
    {
        if (stream)
            velk_gzclose(stream);
        std::fclose(stdio_file);
        return 0;
    }
    file = stdio_file;
    gz = stream;
    mode = file_mode;
    // A stream opened to write stands at its start (a file just made or emptied), after the
    // header when there is one.
    if (file_mode == FILE_MODE_WRITE && !stream)
        written_to = INT_S64(start);
    header = want_header;
    swap = swap_flag;
    known_length = length;
    cache_start = start;
    cache_pos = cache_len = 0;
    dirty = false;
    write_error = false;
    folder = in_folder;
    filename = name ? name : "";
    return 1;
}

INT_U8 DATA_FILE::close_stream()
{
    if (!file)
        return 1;
    bool ok = flush_cache();
    bool writing = mode != FILE_MODE_READ;
    if (gz)
    {
        if (velk_gzclose(gz) != 0 && writing)
            ok = false;
        gz = nullptr;
    }
    if (std::fclose(file) != 0 && writing)
        ok = false;
    file = nullptr;
    written_to = -1;
    cache_pos = cache_len = 0;
    dirty = false;
    if (write_error)
        ok = false;
    if (!ok)
        report_write_error();
    return ok ? 1 : 0;
}

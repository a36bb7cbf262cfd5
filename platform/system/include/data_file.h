// DATA_FILE: the file-backed byte device: a write-back cache (from a shared pool when
// one is set up), an optional one-byte byte-order header and optional gzip compression.
#ifndef DATA_FILE_H
#define DATA_FILE_H

#include <cstdio>

#include <zlib.h>

#include "data_device.h"
#include "folder.h"
#include "velk_string.h"
#include "velk_types.h"

// Byte-order argument that asks for the one-byte header (callers often pass 255).
const char DATA_FILE_BYTE_ORDER_HEADER = -1;
// The largest position and length the 32-bit device interface reports.
constexpr INT_S32 DATA_FILE_MAX_POS32 = 0x7FFFFFFF;

class DATA_FILE : public DATA_DEVICE
{
public:
    INT_U8* cache = nullptr; // the cache buffer
    INT_S32 cache_pos = 0;   // current position within the cache
    INT_S32 cache_len = 0;   // valid bytes in the cache (read from the file or written into it)
    INT_S32 cache_sz = 0;    // size of the cache
    FILE_MODE mode = FILE_MODE_READ;
    FILE* file = nullptr;                   // the open file, null while closed
    bool header = false;                    // the data begins with the byte-order header
    bool dirty = false;                     // the cache holds bytes not yet written
    gzFile gz = nullptr;                    // the compressed stream over file, or null
    FOLDER folder{FOLDER::UNCHECKED_APP()}; // the folder the file was opened in ("$APP" before)
    VELK_STRING filename;                   // the name given at opening (empty before)
    // Physical offsets are 64-bit, so a file of any length is read and written whole; the 32-bit
    // positions of the device interface cover the first 2 GiB (get_pos64 and the others beyond).
    INT_U64 known_length = 0; // physical length as far as known
    INT_U64 cache_start = 0;  // physical offset of the cache's first byte
    INT_S16 pool_index = -1;  // pool slot whose buffer is the cache, -1 for a buffer of its own

    // Cache size of a data file constructed with -1 (524288).
    static INT_S32 default_cache_sz;
    // The shared pool of cache buffers; empty (0 slots) at start.
    static INT_U8** cache_buffers;
    static INT_S32* cache_buffer_sizes;
    static INT_U8* cache_buffer_in_use;
    static INT_S16 cache_buffers_sz;

    // -1 takes default_cache_sz; the size is clamped to 1024..52428800 (other negative values
    // give 1024). No memory for the cache is fatal.
    explicit DATA_FILE(INT_S32 cache_size = -1);
    // Gives the cache back; does not flush or close (FOLDER::close does).
    ~DATA_FILE() override;
    DATA_FILE(const DATA_FILE&) = delete;
    DATA_FILE& operator=(const DATA_FILE&) = delete;

    // Logical positions and lengths never count the header byte. The 32-bit position and length
    // stop at DATA_FILE_MAX_POS32 beyond it; set_pos counts from the true end.
    INT_S32 get_pos() override;
    void set_pos(INT_S32 offset, INT_U8 from_end) override;
    INT_S64 get_pos64() override;
    void set_pos64(INT_S64 offset, INT_U8 from_end) override;
    // 0 when closed.
    INT_S64 get_length64() override;
    INT_S32 read_data_block(INT_U8* buffer, INT_S32 count) override;
    INT_S32 write_data_block(const INT_U8* buffer, INT_S32 count) override;
    // 0 when closed.
    INT_S32 get_length() override;

    // Writes a dirty cache out and empties the cache. False, with the soft error 4104 and the
    // file name set, when the bytes could not all be written. Callers that hand `file` to an
    // outside reader or writer call it first.
    bool flush_cache();
    // Gives the cache back and takes one of cache_size bytes (-1 and the bounds as the
    // constructor has them), the position kept: a file first read in small pieces, then in large
    // ones, needs no second opening. False, the size unchanged, when written bytes could not be
    // written out first (flush_cache).
    bool set_cache_size(INT_S32 cache_size);
    // The cache is used up and the stream is at its end; a closed file is at its end.
    bool is_at_end();

    // Rebuilds the shared pool with the given number of empty slots; only while no data file
    // holds a pool buffer.
    static void set_cache_buffers_sz(INT_S16 count);

    // ---- opening and closing (called by FOLDER and the package layer) ----
    // stdio mode text of a FILE_MODE: "rb", "wb", "r+b"; null for another value.
    static const char* get_stdio_mode(FILE_MODE mode);
    // Sets the data file up on a stdio file just opened with get_stdio_mode(mode): writes or
    // reads the byte-order header (byte_order -1 asks for it; any other value is the swap flag
    // and no header is used), wraps the file in a gzip stream when compressed is set, finds the
    // length and records file, folder and name. On failure the file is closed, the data file
    // stays closed and the result is 0.
    INT_U8 open_stream(FILE* stdio_file, FILE_MODE file_mode, char byte_order, INT_U8 compressed,
                       const FOLDER& in_folder, const char* name);
    // Flushes the cache, finishes a gzip stream and closes the file. 0, with the soft error 4104
    // and the file name set, when written bytes could not all reach the disk. Closed: 1.
    INT_U8 close_stream();

private:
    bool write_error = false; // a write failed since opening; close_stream reports it
    // Where a plain stream opened only to write stands, -1 when not known: a write there needs
    // no seek first.
    INT_S64 written_to = -1;

    void take_cache_buffer(INT_S32 size);
    void give_back_cache_buffer();
    bool stream_seek(INT_U64 physical);
    INT_S32 stream_read(INT_U8* buffer, INT_S32 count);
    INT_S32 stream_write(const INT_U8* buffer, INT_S32 count);
    void report_write_error();
};

#endif

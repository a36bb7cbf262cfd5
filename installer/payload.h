// The installation payload appended to the installer's executable: its format, a bounded reader
// that unpacks its zlib chunks into installer.pkg, the writer that appends one to a copy of the
// executable, and the start-up step that unpacks it behind a splash and a progress bar.
//
// File layout: the executable, then the payload, then a 16-byte trailer: the 8 bytes "VELKPAY1"
// and the payload's start as a byte offset of the file, 64-bit, most significant byte first.
// The payload's integers are big-endian too:
//   custom (u8); when custom: image-cache stream, splash IMAGE record, bar x, y, width, height
//   (s16 each), title (string), bar WM_STYLE_SET record;
//   chunk size (s32, the largest chunk), compressed (u8);
//   chunks up to the trailer: length n (s32), then n bytes.
// The chunks, inflated when compressed, are installer.pkg without its byte-order byte.
#ifndef INSTALLER_PAYLOAD_H
#define INSTALLER_PAYLOAD_H

#include "data_device.h"
#include "folder.h"
#include "image.h"
#include "velk_string.h"
#include "velk_types.h"
#include "wm_style_set.h"

class DATABASE;

constexpr INT_S32 PAYLOAD_TRAILER_SIZE = 16;
constexpr const char PAYLOAD_TRAILER_MAGIC[9] = "VELKPAY1";
// Largest chunk size a reader accepts; a larger one comes from a damaged payload.
constexpr INT_S32 PAYLOAD_MAX_CHUNK_SIZE = 64 * 1024 * 1024;
// Chunk size the writer uses unless told otherwise.
constexpr INT_S32 PAYLOAD_DEFAULT_CHUNK_SIZE = 0x100000;

enum PAYLOAD_RESULT : INT_S32
{
    PAYLOAD_OK = 0,
    PAYLOAD_BAD_HEADER,      // the fixed part cannot be read or holds impossible values
    PAYLOAD_CHUNK_TOO_LARGE, // a chunk is longer than the chunk size (or negative)
    PAYLOAD_BAD_ZLIB,        // a chunk does not inflate within its bound
    PAYLOAD_TRUNCATED,       // the payload ends inside a chunk
    PAYLOAD_WRITE_FAILED,    // the unpacked package cannot be written
    PAYLOAD_NO_MEMORY,
    PAYLOAD_INTERRUPTED // a termination signal stopped the unpacking between chunks
};

// A clear message for the user, e.g. "The installation data is damaged: ...".
const char* get_payload_result_text(PAYLOAD_RESULT result);

// The part of the payload before the chunks.
struct PAYLOAD_HEADER
{
    INT_U8 custom = 0;
    IMAGE splash;
    INT_S16 bar_x = 0, bar_y = 0, bar_width = 0, bar_height = 0;
    VELK_STRING title;
    WM_STYLE_SET bar_style;
    INT_S32 chunk_size = PAYLOAD_DEFAULT_CHUNK_SIZE;
    INT_U8 compressed = 1;

    // Reads up to and including the compressed flag (the custom part's image cache goes into the
    // window manager's shared cache); false on a short read or a chunk size outside
    // 1 .. PAYLOAD_MAX_CHUNK_SIZE.
    bool read(DATA_DEVICE& device);
    bool write(DATA_DEVICE& device);
};

// Progress of unpacking: payload bytes consumed and the payload's chunk bytes in all.
typedef void (*PAYLOAD_PROGRESS)(INT_S32 done, INT_S32 total, void* user_data);

// Finds the trailer of a device that holds a whole executable; start receives the payload's
// position and end the trailer's. False without a (sound) trailer.
bool find_payload(DATA_DEVICE& executable, INT_S64& start, INT_S64& end);

// Unpacks the chunks that follow the header (the device positioned at the first chunk) up to
// end into out: a 0 byte, then the package bytes. Every chunk is checked before anything is
// allocated for it; the first problem in the payload's order ends the unpacking with its result.
// Compressed chunks are inflated by up to workers threads at once (at most four; 0: one a
// processor, for a payload of many chunks, with small chunks left on this thread; fewer where the
// chunks are big), or streamed one at a time by one. Either way the result, and the bytes of a
// sound payload, are the same, given devices that work.
PAYLOAD_RESULT unpack_payload_chunks(DATA_DEVICE& in, const PAYLOAD_HEADER& header, INT_S64 end,
                                     DATA_DEVICE& out, PAYLOAD_PROGRESS progress, void* user_data,
                                     INT_S32 workers = 0);

// Reads header and chunks from a device holding a whole executable with its trailer.
PAYLOAD_RESULT unpack_payload(DATA_DEVICE& executable, DATA_DEVICE& out, PAYLOAD_HEADER& header,
                              PAYLOAD_PROGRESS progress = nullptr, void* user_data = nullptr,
                              INT_S32 workers = 0);

// ---- Writing ----

// Writes header and chunks of the package bytes (a whole package file, byte-order byte first,
// which the payload leaves out) to out, positioned where the payload starts. The header's
// chunk_size is the size of the pieces on input; the written chunk size is the larger of that and
// the longest compressed chunk.
bool write_payload(DATA_DEVICE& out, PAYLOAD_HEADER& header, DATA_DEVICE& package);

// Starts a writer's copy of the executable in out_folder: made exclusively under a fresh name with
// the suffix by the replacement (nothing planted at that name is written through), the
// executable's bytes copied in, and left open for writing at its end. The writer appends, closes
// the file and commits the replacement, which gives the copy its bits and its name in the one
// folder it holds open. Null, with nothing left, on failure.
DATA_FILE* start_executable_copy(FOLDER& exe_folder, const char* exe_name, FOLDER& out_folder,
                                 FOLDER_REPLACEMENT& replacement, const char* suffix);

// Copies the executable to out_name in out_folder, appends the payload made from the package and
// the trailer, and makes the copy executable (0755). False, with no output left, on any failure.
bool append_payload_to_executable(FOLDER& exe_folder, const char* exe_name, FOLDER& package_folder,
                                  const char* package_name, FOLDER& out_folder,
                                  const char* out_name, PAYLOAD_HEADER& header);

// A file name given on a command line: folder receives the folder that holds it, which must exist
// as written, and leaf (leaf_sz bytes) its last part. False for a missing folder or an empty name.
bool set_folder_from_file_argument(const char* argument, FOLDER& folder, char* leaf,
                                   INT_S32 leaf_sz);

// The build's helper: arguments <executable> <installer.pkg> <output> [chunk size]; file names as
// on a command line. Returns the process exit status (0 on success) and reports on the console.
INT_S32 payload_tool_main(INT_S32 argc, char** argv);

// ---- Start-up ----

struct PAYLOAD_STEP_RESULT
{
    INT_U8 found = 0;       // a payload is appended to the running executable
    INT_U8 unpacked = 0;    // installer.pkg was unpacked into "$TEMP", now the data folder
    INT_U8 window_open = 0; // a titled window of the splash image's size was opened
    INT_S16 window_width = 0, window_height = 0;
    PAYLOAD_RESULT result = PAYLOAD_OK;
};

// The payload step of the start hook: with a payload, shows its splash and progress bar and
// unpacks it into "$TEMP/installer.pkg" (data_folder and package_unpacked then follow); without
// one shows the built-in start splash. A damaged payload leaves nothing unpacked and reports
// its result: the caller ends the run with get_payload_result_text.
PAYLOAD_STEP_RESULT run_payload_step(DATABASE& db);
// The same for a given executable file.
PAYLOAD_STEP_RESULT run_payload_step(DATABASE& db, FOLDER& exe_folder, const char* exe_name);

#endif

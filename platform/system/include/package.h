// Packages: one file holding many named files in chained fixed-size blocks, read and updated in
// place, the data and text files that work on a packed file through a temporary copy, and the
// reader of a packed file where it lies.
#ifndef PACKAGE_H
#define PACKAGE_H

#include <string>
#include <unordered_map>
#include <vector>

#include "data_device.h"
#include "data_file.h"
#include "folder.h"
#include "ptrarray.h"
#include "text_file.h"
#include "velk_types.h"

// Data bytes before the first record: the magic, the version and the four header words. Positions
// stored in a package count from the byte after the byte-order header, so no record or block of a
// sound package starts below this.
constexpr INT_U32 PACKAGE_HEADER_SIZE = 26;
// Data position of the header's block_size word.
constexpr INT_S32 PACKAGE_HEADER_POS = 10;
// Limits a reader holds a package to. A package names its own block size and name lengths, so
// these keep a damaged or hostile file from asking for large allocations.
constexpr INT_U32 PACKAGE_MAX_BLOCK_SIZE = 64 * 1024 * 1024;
constexpr INT_U32 PACKAGE_MAX_NAME_LENGTH = 4096;
// Data bytes a package can hold in all: records and blocks keep their positions as signed 32-bit
// values, so no byte of a package lies beyond this position.
constexpr INT_U64 PACKAGE_MAX_LENGTH = 0x7FFFFFFF;
// Longest packed or temporary name a packed data or text file keeps.
constexpr INT_S32 PACKAGE_NAME_SIZE = 256;

class PACKAGE;

// Progress of extracting or packing: bytes done so far and the file's total length.
typedef void (*PACKAGE_PROGRESS_CALLBACK)(PACKAGE* package, INT_S32 done, INT_S32 total,
                                          void* user_data);

class PACKAGE
{
public:
    // One file record in memory.
    struct PKG_FILE
    {
        INT_S32 pos = 0;
        char* name = nullptr; // owned
        INT_U32 first_block_pos = 0;
        INT_U32 last_block_pos = 0;
        INT_U32 next_file_pos = 0;
        INT_U32 file_length = 0;
        PKG_FILE* next = nullptr;   // next record of the preload list
        PKG_FILE* mirror = nullptr; // the preloaded record this one copies (itself when preloaded)
        bool changed = false;       // a preloaded record that differs from the one on disk

        PKG_FILE() = default;
        ~PKG_FILE();
        PKG_FILE(const PKG_FILE&) = delete;
        PKG_FILE& operator=(const PKG_FILE&) = delete;
        // Copies every field and the name; false when the name cannot be allocated.
        bool copy_from(const PKG_FILE& other);
        // Replaces the name with a copy of text (null: none); false when it cannot be allocated.
        bool set_name(const char* text);
        void reset();
    };

    // One data block in memory.
    struct PKG_DATA_BLOCK
    {
        INT_S32 pos = 0;
        INT_U32 next_block_pos = 0;
        INT_U8* data = nullptr; // owned, block_size bytes once loaded or allocated
        INT_U32 used_bytes = 0;
        INT_U32 data_size = 0; // bytes allocated at data

        PKG_DATA_BLOCK() = default;
        ~PKG_DATA_BLOCK();
        PKG_DATA_BLOCK(const PKG_DATA_BLOCK&) = delete;
        PKG_DATA_BLOCK& operator=(const PKG_DATA_BLOCK&) = delete;
        // Reads the block at pos; false when it does not lie wholly inside the data after the
        // header, a read comes up short, used_bytes exceeds the block size or memory fails.
        INT_U8 load(DATA_DEVICE& file, INT_U32 block_size);
        // Writes the block at pos; false on a failed write or without a buffer.
        INT_U8 save(DATA_DEVICE& file, INT_U32 block_size);
        // Makes sure the buffer holds block_size bytes; false when it cannot be allocated.
        bool allocate(INT_U32 block_size);
    };

    PACKAGE(FOLDER& folder, const char* name, INT_U8 create, INT_S32 block_size, INT_U8 preload,
            INT_U8 read_only);
    virtual ~PACKAGE();
    PACKAGE(const PACKAGE&) = delete;
    PACKAGE& operator=(const PACKAGE&) = delete;

    // 1 when a file of that name is packed in the current folder.
    INT_U8 is_file_packed(const char* name);
    // Writes the packed file packed_name (null: name) into target under name, with the
    // permission bits mode (-1: those of a new file), set before the file takes its name.
    INT_U8 extract_file(FOLDER& target, const char* name, const char* packed_name,
                        PACKAGE_PROGRESS_CALLBACK progress, void* user_data, INT_S32 mode = -1);
    // Reads the packed file packed_name whole into bytes, without a file on disk.
    INT_U8 read_file(const char* packed_name, std::vector<INT_U8>& bytes);
    // Where a packed file's bytes lie in the package's data file (positions as its DATA_FILE
    // counts them), piece by piece in order: the used part of each of its blocks. False, with no
    // pieces, when it is not in the package or its blocks do not hold its length.
    struct PIECE
    {
        INT_U32 pos;
        INT_U32 length;
    };
    INT_U8 get_file_pieces(const char* packed_name, std::vector<PIECE>& pieces);
    // Why the last extract_file or pack_file failed: the system's text for a failed file
    // operation ("No space left on device") or what was wrong with the request or the package;
    // empty after a success (and where no reason beyond the error code is known).
    const char* get_failure_reason() const { return failure_reason; }
    // Whether a name has the form of extract_file's temporary files (EXTRACTION_TEMP_PREFIX,
    // eight hexadecimal digits, then ".tmp" or ".part"), which a killed extraction can leave
    // beside its target. The prefix keeps a user's own "20231201.tmp" out of that form.
    static bool is_extraction_temp_name(const char* name);
    static constexpr const char* EXTRACTION_TEMP_PREFIX = ".velk-extract-";
    // Packs the file name of source under packed_name (null: name), replacing an existing packed
    // file of that name only when replace is set. A file the package has no room for (see
    // PACKAGE_MAX_LENGTH) is refused before anything is written, with the soft error 4113
    // naming it and its size; get_failure_reason then says why.
    INT_U8 pack_file(FOLDER& source, const char* name, const char* packed_name, INT_U8 replace,
                     PACKAGE_PROGRESS_CALLBACK progress, void* user_data);
    // A packed file opened as a data or text file through a copy in "$TEMP"; when it was opened
    // for writing, closing packs the copy back. Null on failure.
    DATA_FILE* open_data_file(const char* packed_name, FILE_MODE mode, char byte_order);
    TEXT_FILE* open_text_file(const char* packed_name, FILE_MODE mode, INT_U8 utf16);
    // Close as FOLDER::close and clear the caller's pointer; a packed file is packed back first
    // when it was opened for writing.
    static void close(DATA_FILE*& file);
    static void close(TEXT_FILE*& file);

    // Record level.
    INT_U8 find_file_in_current_folder(const char* name, PKG_FILE& record);
    INT_U8 create_file_in_current_folder(const char* name, PKG_FILE& record);
    void clear_file_contents(PKG_FILE& record);
    INT_U8 allocate_next_data_block(PKG_FILE& record, PKG_DATA_BLOCK& block);
    INT_U8 preload_file();
    void save_preloaded_file();
    void clear_preloaded_data();
    // Reads the file record at pos, checking that it lies wholly inside the data; 0 when not.
    INT_U8 read_file_record(INT_U32 pos, PKG_FILE& record);
    // Writes the record at its position, or into its mirror while preloading.
    INT_U8 update_file_record(PKG_FILE& record);

    DATA_FILE* file = nullptr; // null when opening failed

    // Header.
    INT_S32 header_pos = PACKAGE_HEADER_POS;
    INT_U32 block_size = 0;
    INT_U32 root_folder_pos = 0;
    INT_U32 free_list_head = 0;
    INT_U32 free_list_tail = 0;

    // Current folder.
    INT_S32 folder_pos = 0;
    char* folder_name = nullptr; // owned
    INT_U32 first_file_pos = 0;
    INT_U32 last_file_pos = 0;
    INT_U32 folder_reserved[3] = {0, 0, 0};

    // Preloaded records, linked in chain order; the array owns them.
    PKG_FILE* preload_first = nullptr;
    PKG_FILE* preload_last = nullptr;
    PTRARRAY preloaded{1024, 0};

    INT_U8 preload = 0;
    INT_U8 read_only = 0;

private:
    // The package's file name, for error arguments.
    char package_name[PACKAGE_NAME_SIZE] = {0};
    char failure_reason[128] = {0};
    void set_failure_reason(const char* reason);

    bool open_existing(FOLDER& folder, const char* name);
    bool create_new(FOLDER& folder, const char* name, INT_S32 block_size);
    bool read_header();
    bool check_free_list();
    bool write_header();
    bool write_folder_record();
    bool write_record(const PKG_FILE& record);
    // Whether size more bytes fit behind the current end of the data.
    bool has_room_for(INT_U64 size);
    // Bytes the package grows by when contents of length bytes are packed under name; record
    // is the packed file they replace (null: a new one). false when a chain cannot be walked.
    bool growth_for(INT_U64 length, const char* name, const PKG_FILE* record, INT_U64& growth);
    // Blocks of a chain from pos (and its last block, when asked); false when it is damaged.
    bool count_chain(INT_U32 pos, INT_U64& count, INT_U32* last = nullptr);
    // Largest number of blocks or records the current data can hold: the bound of every walk.
    INT_U32 max_blocks();
    INT_U32 max_records();
    bool is_block_pos(INT_U32 pos);
    void close_package_file();
    // Walks a record's block chain without reading data; true when it is sound and ends at
    // last_block_pos.
    bool check_block_chain(const PKG_FILE& record);
    // Set when a walk met a damaged structure, so that a lookup can tell damage from absence.
    bool damaged = false;
    // While preloading: each name's first record of the list, kept up by every record added, so
    // that looking a name up (packing the n-th file) costs what it cost for the first.
    std::unordered_map<std::string, PKG_FILE*> preload_index;
    // Links a preloaded record behind the list's tail and into the index.
    void link_preloaded(PKG_FILE* record);
    // The data's length when the records were preloaded: a record from there on was added since,
    // and its changes may reach the disk before the package is saved; older ones keep theirs in
    // memory until then.
    INT_S64 preloaded_length = 0;
    // Without preloading: the position of each name's first record in the current folder, made
    // by one walk of the chain at the first look-up and kept up by every record added, so that
    // packing the n-th file costs what packing the first did.
    std::unordered_map<std::string, INT_U32> record_index;
    bool record_index_built = false;
    bool build_record_index();
};

// A data file over a temporary copy of one packed file.
class PACKAGE_DATA_FILE : public DATA_FILE
{
public:
    PACKAGE_DATA_FILE(PACKAGE* package, const char* packed_name, FILE_MODE mode);
    // Packs the copy back when it was opened for writing, then removes it. The file itself has
    // been closed by PACKAGE::close (FOLDER::close) by then.
    ~PACKAGE_DATA_FILE() override;

    PACKAGE* package;
    FOLDER temp_folder;
    char temp_name[PACKAGE_NAME_SIZE] = {0};
    char packed_name[PACKAGE_NAME_SIZE] = {0};
    INT_U8 read_only;
};

// The same for a text file; callers see only its TEXT_FILE.
class PACKAGE_TEXT_FILE
{
public:
    PACKAGE_TEXT_FILE(PACKAGE* package, const char* packed_name, FILE_MODE mode);
    // As PACKAGE_DATA_FILE's: packs back and removes the copy; the text file is closed first.
    ~PACKAGE_TEXT_FILE();
    PACKAGE_TEXT_FILE(const PACKAGE_TEXT_FILE&) = delete;
    PACKAGE_TEXT_FILE& operator=(const PACKAGE_TEXT_FILE&) = delete;

    TEXT_FILE text;
    FOLDER temp_folder;
    PACKAGE* package;
    char temp_name[PACKAGE_NAME_SIZE] = {0};
    char packed_name[PACKAGE_NAME_SIZE] = {0};
    INT_U8 read_only;
};

// A packed file read where it lies in the package, piece by piece (PACKAGE::get_file_pieces),
// through the package's own data file: neither a copy in memory nor a temporary file. Read only;
// the package must stay open while the reader is used.
class PACKED_FILE_READER : public DATA_DEVICE
{
public:
    // Not open (length 0) when the file is not in the package, its blocks do not hold its length
    // or it is longer than a device can count.
    PACKED_FILE_READER(PACKAGE& package, const char* packed_name);
    bool is_open() const { return file != nullptr; }
    // From here on positions and the length count from the current position: the bytes before it
    // (a header the caller has read) are left out.
    void start_here() { origin = pos; }

    INT_S32 get_pos() override;
    // Positions are clamped to 0 .. length.
    void set_pos(INT_S32 offset, INT_U8 from_end) override;
    // Fewer bytes than asked at the end or where the package cannot be read.
    INT_S32 read_data_block(INT_U8* buffer, INT_S32 count) override;
    // Nothing is written.
    INT_S32 write_data_block(const INT_U8* buffer, INT_S32 count) override;
    INT_S32 get_length() override;

private:
    DATA_FILE* file = nullptr;
    std::vector<PACKAGE::PIECE> pieces;
    std::vector<INT_U64> starts; // each piece's first byte, counted over the whole file
    INT_U64 origin = 0;          // the bytes left out (start_here)
    INT_U64 length = 0;          // the whole file's
    INT_U64 pos = 0;             // over the whole file
    size_t piece = 0;            // the piece pos lies in, or the one after the last at the end
};

#endif

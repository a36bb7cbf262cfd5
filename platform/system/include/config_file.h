// CONFIG_FILE: small settings files of key and value lines, read and written key by key,
// either cached (loaded once, sorted, rewritten whole) or streaming (scanned and copied).
#ifndef CONFIG_FILE_H
#define CONFIG_FILE_H

#include "folder.h"
#include "ptrarray.h"
#include "velk_types.h"

class TEXT_FILE;

class CONFIG_FILE
{
public:
    enum
    {
        KEY_SZ = 80,     // a key: up to 79 characters and the terminator
        VALUE_SZ = 1024, // a value: up to 1023 characters and the terminator
        LINE_SZ = 1024,  // the line size of every settings file opened here
        FILENAME_SZ = 256
    };

    // One loaded entry.
    struct CONFIG_KEY
    {
        INT_S16 id; // place in file order
        char key[KEY_SZ];
        char value[VALUE_SZ];
    };

    FOLDER folder;              // the settings folder, "$USERPREFS" unless changed
    char filename[FILENAME_SZ]; // "settings" by default
    PTRARRAY keys;              // loaded entries (cached mode), sorted by key
    bool cached;

    explicit CONFIG_FILE(INT_U8 cached_mode = 1);
    // A null name gives "settings".
    CONFIG_FILE(const char* name, INT_U8 cached_mode);
    ~CONFIG_FILE();
    CONFIG_FILE(const CONFIG_FILE&) = delete;
    CONFIG_FILE& operator=(const CONFIG_FILE&) = delete;

    // Name (null: "settings", cut to 255 characters) and way of working; drops loaded entries.
    void set_filename(const char* name, INT_U8 cached_mode);
    // The file can be opened for reading in the folder.
    bool exists(FOLDER& in_folder);

    // Copies the value of the key into value (at least 1024 bytes). False when missing.
    bool read(FOLDER& in_folder, const char* key, char* value);
    // The value parsed with "%X" (hexadecimal set) or "%d".
    bool read(FOLDER& in_folder, const char* key, INT_U32& value, INT_U8 hexadecimal);
    // The value parsed with "%lf".
    bool read(FOLDER& in_folder, const char* key, FLOAT_64& value);

    // Sets the key (null value: empty) and saves. The file is replaced only once its new text
    // is wholly written: a failed save leaves the old file as it was.
    bool write(FOLDER& in_folder, const char* key, const char* value);
    // Formatted with "%X" (hexadecimal set) or "%d".
    bool write(FOLDER& in_folder, const char* key, INT_U32 value, INT_U8 hexadecimal);
    // Formatted with "%.*f" and the precision.
    bool write(FOLDER& in_folder, const char* key, FLOAT_64 value, INT_S16 precision);

    // Calls function(key, value, user) for every entry (key order when cached, file order
    // when streaming).
    bool read_all(FOLDER& in_folder, void (*function)(char*, char*, void*), void* user);
    // Loads the entries (cached mode); report_missing makes a missing file an error (4098).
    bool read_all_keys(FOLDER& in_folder, INT_U8 report_missing);
    // Rewrites the whole file from the loaded entries in file order (cached mode); with as_name,
    // the file of that name in the folder instead, replaced the same way.
    bool write_all_keys(FOLDER& in_folder, const char* as_name = nullptr);
    // Reads the next entry of an open file; comment and empty lines passed over are copied to
    // copy (each followed by LF) when given. False at the end (no error) or, with soft error
    // 257, when the file ends inside an entry.
    bool read_key(TEXT_FILE* file, CONFIG_KEY* entry, TEXT_FILE* copy);

    static INT_S16 compare_keys(void* a, void* b, void* user);
    static INT_S16 compare_ids(void* a, void* b, void* user);
    static void delete_key(void* entry);

private:
    bool begin(const char* key);
    bool ensure_loaded(FOLDER& in_folder, INT_U8 report_missing);
    bool save(FOLDER& in_folder, const char* key, const char* value);
};

#endif

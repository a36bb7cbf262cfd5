// TEXT_FILE: text files in UTF-8 (falling back to Latin-1) or UTF-16 with a byte-order mark,
// exchanged with the library in the internal text form, line ends folded to LF on reading.
// The internal form itself (Latin-1 bytes, wider characters as "\x01,XXXX\x01" runs) is
// described and converted to and from UTF-8 in host_text.h.
#ifndef TEXT_FILE_H
#define TEXT_FILE_H

#include <cstdio>

#include "folder.h"
#include "velk_string.h"
#include "velk_types.h"

class TEXT_FILE
{
public:
    INT_S16 line_sz = 256;           // line length readers use for their own line buffers
    INT_S16 buffer_sz = 1024;        // size of the work buffer
    char* buffer = nullptr;          // work buffer of printf and operator>>(VELK_STRING&)
    FILE_MODE mode = FILE_MODE_READ; // 0 read, 1 write, 2 append
    FILE* file = nullptr;            // null while closed
    INT_S32 last_line_end = 0;       // the last line-end character read (CR or LF)
    INT_S32 pending[3] = {0, 0, 0};  // bytes given back by the UTF-8 decoder, 0 = empty
    bool utf16 = false;              // the file holds 16-bit units
    bool swap = false;               // the units are big-endian
    bool utf8 = true;                // 8-bit data is UTF-8; cleared at the first invalid sequence
    FOLDER folder{FOLDER::UNCHECKED_APP()}; // the folder the file was opened in ("$APP" before)
    VELK_STRING filename;                   // the name given at opening
    // What the reading has met since opening, for a reader that writes the text back as it
    // was: line ends (every CR, with or without an LF after it; the CR LF pairs among them; LF
    // alone) and characters the internal form cannot hold, read as U+FFFD.
    INT_S32 cr_read = 0, cr_lf_read = 0, lf_read = 0, replaced_read = 0;

    TEXT_FILE();
    // Frees the work buffer; does not close the file (FOLDER::close does).
    ~TEXT_FILE();
    TEXT_FILE(const TEXT_FILE&) = delete;
    TEXT_FILE& operator=(const TEXT_FILE&) = delete;

    // Next character of an 8-bit file as a code point, decoding UTF-8; -1 at the end.
    INT_S32 read_char();
    // Reads text in the internal form into buffer (buffer_size bytes, terminated); with
    // one_line set, up to and without the next line end. False at the end with nothing read.
    bool _read_file(char* out, INT_U8 one_line, INT_S16 buffer_size);
    // True after a one-line _read_file that stopped at a full buffer: the rest of that line
    // comes with the next read.
    bool line_continues() const { return held >= 0; }
    // True when reading stopped at an error of the system (a folder opened by name, a failing
    // disk) rather than at the end of the file.
    bool read_failed() const { return file && std::ferror(file); }
    // One line without its line end; false at the end of the file.
    bool operator>>(VELK_STRING& line);
    // One character (low 8 bits of its code point; CR LF and CR delivered as LF).
    bool operator>>(char& c);
    // One code point in the file's 8-bit encoding.
    bool write_char(INT_S32 code_point);
    // A text in the internal form.
    bool operator<<(const char* text);
    // Hands what was written so far to the system, so that the process ending at any moment,
    // even killed, loses none of it; false when that fails (a full disk), with the soft error
    // 4104.
    bool flush();
    // One byte taken as the code point 0x00 to 0xFF.
    bool operator<<(char c);
    // Formats into the work buffer (at most buffer_sz - 2 characters) and writes the result.
    bool printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // ---- opening and closing (called by FOLDER and the package layer) ----
    // stdio mode text FOLDER opens the file with: "rb" (read), "wb" (write), "r+b" (append; the
    // file is created empty first when missing); null for another mode.
    static const char* get_stdio_mode(FILE_MODE mode);
    // Sets the encoding up on a stdio file just opened with get_stdio_mode(mode): reads or writes
    // the byte-order mark as the mode asks (utf16 asks for UTF-16 when a file is created) and
    // records file, mode, folder and name. On failure (a big-endian UTF-16 file opened to
    // append, a mark that cannot be written) the file is closed and the result is 0.
    INT_U8 open_stream(FILE* stdio_file, FILE_MODE file_mode, INT_U8 utf16_wanted,
                       const FOLDER& in_folder, const char* name);
    // Closes the file. 0 when written text could not all reach the disk (a full disk often shows
    // only here, when the last buffered bytes are written). Closed: 1. Every failed write, here
    // or in the writing operations, sets the soft error 4104 with the file name.
    INT_U8 close_stream();

private:
    bool bom_possible = false; // nothing read yet: a UTF-8 byte-order mark may come
    INT_S32 held = -1;         // a character that did not fit the last _read_file, or -1

    INT_S32 read_unit();
    void count_line_end(INT_S32 code_point);
    INT_S32 read_code_point();
    bool write_unit(INT_U16 unit);
    bool write_code_point(INT_S32 code_point);
    bool write_failed();
    bool can_read() const
    {
        return file && mode == FILE_MODE_READ;
    }
    bool can_write() const
    {
        return file && mode != FILE_MODE_READ;
    }
};

#endif

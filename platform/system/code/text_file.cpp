// TEXT_FILE: UTF-8 (Latin-1 fallback) and UTF-16 text files in the internal text form.
#include "text_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_text.h"
#include "velk_error.h"

static const INT_S32 CR = 0x0D;
static const INT_S32 LF = 0x0A;
static const INT_U16 BYTE_ORDER_MARK = 0xFEFF;

// ---- construction ----

TEXT_FILE::TEXT_FILE() {}

TEXT_FILE::~TEXT_FILE()
{
    std::free(buffer);
    buffer = nullptr;
}

// ---- reading ----

INT_S32 TEXT_FILE::read_char()
{
    if (!can_read() || utf16)
        return -1;
    if (pending[0])
    {
        INT_S32 c = pending[0];
        pending[0] = pending[1];
        pending[1] = pending[2];
        pending[2] = 0;
        return c;
    }
    int c = std::getc(file);
    if (c == EOF)
        return -1;
    if (!utf8)
        return c;
    if (bom_possible)
    {
        bom_possible = false;
        if (c == 0xEF)
        {
            int b1 = std::getc(file);
            int b2 = b1 == EOF ? EOF : std::getc(file);
            if (b1 == 0xBB && b2 == 0xBF)
                return read_char();
            // Not a mark: go back to just behind the first byte and decode it as a lead byte.
            std::clearerr(file);
            std::fseek(file, 1, SEEK_SET);
        }
    }
    int follow;
    INT_S32 cp;
    if ((c & 0xE0) == 0xC0)
        follow = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        follow = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        follow = 3, cp = c & 0x07;
    else
    {
        if (c >= 0x80)
            utf8 = false;
        return c;
    }
    int got[3];
    for (int i = 0; i < follow; ++i)
    {
        int b = std::getc(file);
        if (b == EOF || (b & 0xC0) != 0x80)
        {
            // Not UTF-8 after all: give back what was read behind the lead byte and read the
            // rest of the file as Latin-1.
            int n = 0;
            for (int j = 0; j < i; ++j)
                pending[n++] = got[j];
            if (b != EOF)
                pending[n++] = b;
            utf8 = false;
            return c;
        }
        got[i] = b;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

INT_S32 TEXT_FILE::read_unit()
{
    int b0 = std::getc(file);
    if (b0 == EOF)
        return -1;
    int b1 = std::getc(file);
    if (b1 == EOF)
        return -1;
    return swap ? (b0 << 8) | b1 : (b1 << 8) | b0;
}

void TEXT_FILE::count_line_end(INT_S32 code_point)
{
    if (code_point == CR)
        ++cr_read;
    else if (code_point == LF)
        ++lf_read;
}

// The next character of either kind of file as a code point; -1 at the end.
INT_S32 TEXT_FILE::read_code_point()
{
    if (!utf16)
        return read_char();
    INT_S32 unit = read_unit();
    if (unit >= 0xD800 && unit <= 0xDBFF)
    {
        INT_S32 low = read_unit();
        if (low >= 0xDC00 && low <= 0xDFFF)
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        if (low >= 0)
            std::fseek(file, -2, SEEK_CUR); // not a pair: the unit is read again
    }
    return unit;
}

bool TEXT_FILE::_read_file(char* out, INT_U8 one_line, INT_S16 buffer_size)
{
    if (!out || !can_read())
        return false;
    if (buffer_size < 2)
    {
        if (buffer_size == 1)
            out[0] = 0;
        return true;
    }
    const INT_S32 room = buffer_size - 1; // bytes of text before the terminator
    INT_S32 used = 0;
    bool in_run = false;
    bool got_any = false;
    for (;;)
    {
        INT_S32 c;
        if (held >= 0)
        {
            c = held;
            held = -1;
        }
        else
        {
            c = read_code_point();
            if (c < 0)
                break;
            INT_S32 previous = last_line_end;
            last_line_end = c;
            // The LF of a CR LF pair: the CR already ended the line.
            if (c == LF && previous == CR)
            {
                ++cr_lf_read;
                continue;
            }
            count_line_end(c);
            if (c == CR)
                c = LF;
        }
        got_any = true;
        if (c == LF && one_line)
            break;
        // What the internal form cannot hold becomes U+FFFD.
        if (c < 0x02 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
        {
            c = HOST_TEXT_REPLACEMENT;
            ++replaced_read;
        }
        INT_S32 need;
        if (c < 0x100)
            need = in_run ? 2 : 1; // close the run, then the byte
        else
            need = in_run ? 6 : 7; // (open the run,) ",XXXX", room to close it
        if (used + need > room)
        {
            // The rest of the line goes to the next call; a character that could never fit
            // the buffer (a wide one in fewer than 8 bytes) is dropped so that reading goes on.
            if (used == 0)
                continue;
            held = c;
            break;
        }
        used += static_cast<INT_S32>(host_text_put(out + used, static_cast<INT_U32>(c), in_run));
    }
    if (in_run)
        out[used++] = 0x01;
    out[used] = 0;
    return got_any;
}

bool TEXT_FILE::operator>>(VELK_STRING& line)
{
    if (!can_read() || buffer_sz < 2)
        return false;
    if (!buffer && !(buffer = static_cast<char*>(std::malloc(static_cast<size_t>(buffer_sz)))))
        return false;
    if (!_read_file(buffer, 1, buffer_sz))
        return false;
    line = buffer;
    return true;
}

bool TEXT_FILE::operator>>(char& c)
{
    if (!can_read())
        return false;
    INT_S32 cp;
    if (held >= 0)
    {
        cp = held;
        held = -1;
    }
    else
    {
        do
        {
            cp = read_code_point();
            if (cp < 0)
                return false;
            INT_S32 previous = last_line_end;
            last_line_end = cp;
            if (cp == LF && previous == CR)
            {
                ++cr_lf_read;
                continue;
            }
            count_line_end(cp);
            break;
        } while (true);
        if (cp == CR)
            cp = LF;
    }
    c = static_cast<char>(cp & 0xFF);
    return true;
}

// ---- writing ----

// A write that did not reach the file (a full disk, a size limit): soft error 4104 with the name.
bool TEXT_FILE::write_failed()
{
    set_error_code(SOFT_ERROR_FILE_WRITE, filename.text ? filename.text : "");
    return false;
}

bool TEXT_FILE::write_unit(INT_U16 unit)
{
    // Units are written little-endian, the byte order of the mark this library writes.
    return (std::putc(unit & 0xFF, file) != EOF && std::putc(unit >> 8, file) != EOF) ||
           write_failed();
}

bool TEXT_FILE::write_char(INT_S32 code_point)
{
    if (!can_write())
        return false;
    pending[0] = pending[1] = pending[2] = 0;
    if (!utf8)
        return std::putc(code_point & 0xFF, file) != EOF || write_failed();
    if (code_point < 0x80 || code_point > 0x10FFFF)
        return std::putc(code_point & 0x7F, file) != EOF || write_failed();
    char bytes[4];
    size_t n = host_utf8_encode(static_cast<INT_U32>(code_point), bytes);
    return std::fwrite(bytes, 1, n, file) == n || write_failed();
}

bool TEXT_FILE::write_code_point(INT_S32 code_point)
{
    if (utf16)
        return write_unit(code_point == LF ? static_cast<INT_U16>(CR)
                                           : static_cast<INT_U16>(code_point));
    return write_char(code_point);
}

bool TEXT_FILE::operator<<(const char* text)
{
    if (!text || !can_write())
        return false;
    if (!utf16)
    {
        // A leading stretch of plain ASCII is written as it stands, in one piece.
        size_t plain = 0;
        while (static_cast<unsigned char>(text[plain]) >= 0x02 &&
               static_cast<unsigned char>(text[plain]) < 0x80)
            ++plain;
        if (plain > 0)
        {
            pending[0] = pending[1] = pending[2] = 0;
            if (std::fwrite(text, 1, plain, file) != plain)
                return write_failed();
            text += plain;
        }
    }
    HOST_TEXT_WALKER walker(text);
    for (INT_S32 cp = walker.next(); cp >= 0; cp = walker.next())
    {
        if (cp == 0)
            continue; // a code point 0 in a run would end the text for any reader
        if (!write_code_point(cp))
            return false;
    }
    return true;
}

bool TEXT_FILE::operator<<(char c)
{
    if (!can_write())
        return false;
    return write_code_point(static_cast<unsigned char>(c));
}

bool TEXT_FILE::printf(const char* format, ...)
{
    if (!format || !can_write() || buffer_sz < 2)
        return false;
    if (!buffer && !(buffer = static_cast<char*>(std::malloc(static_cast<size_t>(buffer_sz)))))
        return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, static_cast<size_t>(buffer_sz - 1), format, args);
    va_end(args);
    return *this << buffer;
}

// ---- opening and closing ----

const char* TEXT_FILE::get_stdio_mode(FILE_MODE file_mode)
{
    switch (file_mode)
    {
    case FILE_MODE_READ: return "rb";
    case FILE_MODE_WRITE: return "wb";
    case FILE_MODE_READ_WRITE: return "r+b";
    }
    return nullptr;
}

INT_U8 TEXT_FILE::open_stream(FILE* stdio_file, FILE_MODE file_mode, INT_U8 utf16_wanted,
                              const FOLDER& in_folder, const char* name)
{
    if (!stdio_file)
        return 0;
    if (file || !get_stdio_mode(file_mode))
    {
        std::fclose(stdio_file);
        return 0;
    }
    bool wide = false, big_endian = false, ok = true;
    file = stdio_file; // write_unit needs it
    if (file_mode == FILE_MODE_WRITE)
    {
        wide = utf16_wanted != 0;
        if (wide)
            ok = write_unit(BYTE_ORDER_MARK);
    }
    else
    {
        int b0 = std::getc(stdio_file);
        int b1 = b0 == EOF ? EOF : std::getc(stdio_file);
        bool little = b0 == 0xFF && b1 == 0xFE;
        big_endian = b0 == 0xFE && b1 == 0xFF;
        if (file_mode == FILE_MODE_READ)
        {
            wide = little || big_endian;
            if (!wide)
                ok = std::fseek(stdio_file, 0, SEEK_SET) == 0;
        }
        else if (big_endian)
        {
            ok = false; // text of the other byte order is never appended to
        }
        else
        {
            // Appending: position at the end (stdio also needs a seek between reading and
            // writing). An empty file asked to be UTF-16 gets the mark.
            ok = std::fseek(stdio_file, 0, SEEK_END) == 0;
            long length = ok ? std::ftell(stdio_file) : -1;
            wide = little || (length == 0 && utf16_wanted);
            if (ok && length == 0 && wide)
                ok = write_unit(BYTE_ORDER_MARK);
        }
    }
    if (!ok)
    {
        std::fclose(stdio_file);
        file = nullptr;
        return 0;
    }
    mode = file_mode;
    utf16 = wide;
    swap = big_endian;
    utf8 = true;
    bom_possible = !wide && file_mode == FILE_MODE_READ;
    held = -1;
    last_line_end = 0;
    cr_read = cr_lf_read = lf_read = replaced_read = 0;
    pending[0] = pending[1] = pending[2] = 0;
    folder = in_folder;
    filename = name ? name : "";
    return 1;
}

bool TEXT_FILE::flush()
{
    if (!can_write())
        return false;
    if (std::fflush(file) == 0 && !std::ferror(file))
        return true;
    // The system's reason stays for the caller to read.
    const int saved = errno;
    write_failed();
    errno = saved;
    return false;
}

INT_U8 TEXT_FILE::close_stream()
{
    if (!file)
        return 1;
    bool ok = true;
    if (mode != FILE_MODE_READ)
        ok = std::fflush(file) == 0 && !std::ferror(file);
    if (std::fclose(file) != 0 && mode != FILE_MODE_READ)
        ok = false;
    file = nullptr;
    if (!ok)
        write_failed();
    return ok ? 1 : 0;
}

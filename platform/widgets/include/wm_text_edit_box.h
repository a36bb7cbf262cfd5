// WM_TEXT_EDIT_BOX: a text edit box of several lines. It wraps its text at line breaks and, when a
// line grows wider than the box, at the last space; moves the caret line-wise with the cursor and
// page keys, scrolls by whole lines and loads and saves its text as a text file. Character editing
// is the single-line box's.
#ifndef WM_TEXT_EDIT_BOX_H
#define WM_TEXT_EDIT_BOX_H

#include <string>
#include <vector>

#include "parameter.h"
#include "velk_types.h"
#include "wm_text_edit.h"

class FOLDER;
class IMAGE;

// ---- Constants ---------------------------------------------------------------------------------

// What read_in_text_file answers.
enum : INT_U8
{
    teb_read_failed = 0, // nothing read (no such file, or it could not be read): the text is kept
    teb_read_whole = 1,  // the text holds the file
    // The text holds less than the file: cut at max_len, or characters above U+FFFF (which the
    // text cannot hold) read as U+FFFD. write_out_text_file does not put it back over that file.
    teb_read_partly = 2
};

// ---- Types -------------------------------------------------------------------------------------

// One wrapped line: its first character and its length, in characters of the text. A line that
// follows a line break starts with that break.
struct WM_TEXT_EDIT_BOX_LINE
{
    INT_S16 start;
    INT_S16 length;
};

class WM_TEXT_EDIT_BOX : public WM_TEXT_EDIT
{
public:
    std::vector<WM_TEXT_EDIT_BOX_LINE> lines;
    INT_U16 caret_line = 0;
    INT_S16 caret_column = 0;
    INT_S16 line_spacing = 0; // extra pixels between lines
    PARAMETER scroll;         // pixels from the top, 0 .. set by the wrapping
    INT_S32 drawn_scroll = 0;
    INT_S16 visible_height = 0;
    INT_S16 line_height = 0;

    // Characters measured for wrapping or handed to drawing by every box since start-up: tests
    // count a frame's work with it, without a clock.
    static INT_U32 characters_laid_out;

    // The single-line box's forms with a height; line spacing 0, scrolled to the top.
    WM_TEXT_EDIT_BOX(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, INT_S16 max_length,
                     const char* initial, WM_STYLE_SET& look, WM_CALLBACK action, void* data,
                     void* data2);
    WM_TEXT_EDIT_BOX(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, INT_S16 max_length,
                     const char* initial, COLOUR text_col, COLOUR background, INT_S8 font,
                     INT_S16 font_x_size, INT_S16 font_y_size, INT_S16 left, INT_S16 right,
                     INT_S16 top, INT_S16 bottom, WM_CALLBACK action, void* data, void* data2);
    ~WM_TEXT_EDIT_BOX() override;

    // ---- Virtual operations ----
    WM_MESG monitor() override;
    void draw_object() override;
    void set_buffer(const char* new_text) override;
    // The caret index under a point; below the last line, the end of the text.
    INT_S16 convert_pos_to_index(INT_S16 px, INT_S16 py) override;

    // ---- Other operations ----
    // Rewraps the text when it, the box's width or the font changed since the last wrap; places
    // the caret's line and column and the scroll limit.
    void update_scrolling();
    // Replaces the file whole (written under a temporary name, then renamed, keeping the old
    // file's permission bits), with the line ends of the last file read (CR LF, CR or LF);
    // false when it could not be written completely, and when the file is the one a partial
    // read came from (teb_read_partly), which the shorter text would cut.
    INT_U8 write_out_text_file(FOLDER& folder, const char* name);
    // Each line of the file followed by a line break, after the current text with append. The
    // answer is one of teb_read_failed (the text unchanged), teb_read_whole, teb_read_partly.
    INT_U8 read_in_text_file(FOLDER& folder, const char* name, INT_U8 append);
    INT_S16 get_line_count() const;
    // The n-th line, or null.
    const WM_TEXT_EDIT_BOX_LINE* get_line(INT_S16 n) const;

private:
    // The text and measures the lines were wrapped for, and the text's characters.
    std::string wrapped_text;
    std::vector<INT_U16> wrapped_chars;
    IMAGE* wrapped_surface = nullptr;
    INT_S32 wrapped_avail = -1, wrapped_font = -1, wrapped_x_sz = -1, wrapped_y_sz = -1;
    // The line end of the last file read, written back in place of each line break.
    std::string file_line_end = "\n";
    // The platform path of the file the last partial read came from; empty after a whole one.
    std::string partial_file;

    void finish_setup(INT_S16 h);
    // Whether the lines were wrapped for the text and measures of now.
    bool wrap_is_current() const;
    void wrap_lines();
    void place_caret();
    // The width of count characters of the wrapped text from first, each counted as laid out.
    INT_S32 chars_width(INT_S16 first, INT_S16 count) const;
    // The first shown character of a line (after a leading line break) and its shown length.
    INT_S16 shown_start(const WM_TEXT_EDIT_BOX_LINE& line) const;
    INT_S16 shown_length(const WM_TEXT_EDIT_BOX_LINE& line) const;
    INT_S32 get_scroll() const;
    void set_scroll(INT_S32 value);
    void move_to_line(INT_S16 n, INT_S16 column);
    WM_MESG handle_line_feed();
    void handle_line_keys();
};

#endif

// WM_TICKER, a one-line news ticker: text lines scroll one after another from the right edge to
// the left, each living for a number of cycles, optionally joined into one text by a separator;
// and WM_VIDIPRINTER, which types the same lines out character by character instead.
#ifndef WM_TICKER_H
#define WM_TICKER_H

#include <string>

#include "colour.h"
#include "ptrarray.h"
#include "velk_types.h"
#include "wm_screen_object.h"

// ---- Types -------------------------------------------------------------------------------------

// When the click callback fires.
enum TICKER_CALLBACK_TYPE : INT_S32
{
    TICKER_CALLBACK_TYPE_ON_PRESS = 0,
    TICKER_CALLBACK_TYPE_ON_RELEASE = 1,
    TICKER_CALLBACK_TYPE_ON_PRESS_AND_RELEASE = 2
};

// One line of a ticker.
struct WM_TICKER_LINE
{
    char* text; // owned copy, in the internal text form
    void* data;
    INT_U8 keep;    // never dropped to make room under max_lines
    INT_S16 cycles; // cycles left after this one; -1 = for ever
};

class WM_TICKER : public WM_SCREEN_OBJECT
{
public:
    PTRARRAY lines; // of WM_TICKER_LINE*
    INT_S16 current_line = -1;
    INT_S16 text_x = -1;
    INT_S16 text_width = -1; // pixels (the vidiprinter: characters of the line)
    INT_S16 max_lines = 0;   // 0 = unlimited
    COLOUR text_colour;
    INT_S8 font_id = -1;
    INT_S16 font_x_sz = -1, font_y_sz = -1;
    INT_S16 text_flags = 0;
    char* separator_text = nullptr; // owned; set: every line passes as one joined text
    char* overall_text = nullptr;   // owned; the joined text
    void (*end_of_cycle_callback)(void*) = nullptr;
    void* end_of_cycle_data = nullptr;
    INT_U8 centred = 0;
    INT_U8 button_was_down = 0;
    INT_U8 fire_while_held = 0;
    INT_S16 click_x = -1, click_y = -1;
    INT_S16 speed_ms = 0; // time a text needs to cross the ticker once
    INT_U32 start_time = 0, duration = 0, pause_time = 0;
    INT_U16 shading_flags = 0;
    TICKER_CALLBACK_TYPE callback_type = TICKER_CALLBACK_TYPE_ON_PRESS;

    // Built empty; setup (or vidiprinter_setup) gives it its place and look.
    WM_TICKER(INT_U8 is_visible = 1, WM_CALLBACK action = nullptr, void* data = nullptr,
              void* data2 = nullptr);
    ~WM_TICKER() override;

    // Font -1 and sizes -1 take the back buffer's; a negative maximum becomes 0.
    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 speed, INT_S16 maximum_lines,
               COLOUR colour, INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size, INT_S16 flags,
               TICKER_CALLBACK_TYPE type);

    // ---- Virtual operations of the screen object ----
    WM_MESG monitor() override;
    // 1 when the text moved.
    WM_MESG update(INT_U8 modal_pass) override;
    INT_U8 can_have_focus() override;
    void draw_object() override;

    // ---- Lines ----
    // A text with line breaks is split and each part added as its own line. Returns the index of
    // the (last) new line, -1 when memory ran out.
    INT_S32 add_line(const char* text, void* data, INT_U8 keep, INT_S16 cycles);
    void delete_line(INT_S32 index);
    void clear();
    void set_seperator_text(const char* text);
    void rebuild_overall_text();
    void set_paused(INT_U8 paused);
    // The text being shown: the joined text with a separator, else the current line's.
    const char* get_current_text() const;

protected:
    // The running text's left edge and pixel width in full: a long joined text reaches beyond the
    // 16 bits of text_x and text_width, which hold them clamped.
    INT_S32 text_left = -1;
    INT_S32 text_pixels = -1;

    void place_text(INT_S32 left);
    void set_text_pixels(INT_S32 pixels);
    void reset_state();
    void end_of_cycle_update();
    bool next_line(bool restart);
    WM_TICKER_LINE* line_at(INT_S32 index) const;
    INT_S16 font_height() const;
    // The text drawn by draw_object.
    virtual const char* get_drawn_text();

private:
    INT_S32 append_line(const char* text, size_t length, void* data, INT_U8 keep, INT_S16 cycles);
};

class WM_VIDIPRINTER : public WM_TICKER
{
public:
    char held_char = 0;        // the character after the typed part
    INT_S16 typed_length = -1; // characters typed of the current line
    INT_S16 hold_ms = 0;       // a finished line stays this long
    INT_U8 centre_line = 0;
    std::string typed_text; // the typed part of the current line, a whole text

    WM_VIDIPRINTER(INT_U8 is_visible = 1, WM_CALLBACK action = nullptr, void* data = nullptr,
                   void* data2 = nullptr);
    ~WM_VIDIPRINTER() override;

    void vidiprinter_setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 ms_per_char,
                           INT_S16 hold, INT_S16 maximum_lines, COLOUR colour, INT_S8 font,
                           INT_S16 font_x_size, INT_S16 font_y_size, INT_S16 flags,
                           TICKER_CALLBACK_TYPE type, INT_U8 centre);

    WM_MESG update(INT_U8 modal_pass) override;

protected:
    const char* get_drawn_text() override;

private:
    void show_typed(INT_S16 n);
};

#endif

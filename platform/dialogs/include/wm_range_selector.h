// WM_RANGE_SELECTOR, a stepper over an integer parameter: a row of "<<", "<", a readout, ">" and
// ">>", the readout built from a template ("%l" minimum, "%c" value, "%u" maximum), the buttons
// that cannot move the value disabled; it follows changes made to the parameter elsewhere.
#ifndef WM_RANGE_SELECTOR_H
#define WM_RANGE_SELECTOR_H

#include <string>

#include "colour.h"
#include "parameter.h"
#include "velk_types.h"
#include "wm_screen_object.h"

class WM_GRID;
class WM_STYLE_SET;

// ---- Types -------------------------------------------------------------------------------------

class WM_RANGE_SELECTOR : public WM_SCREEN_OBJECT
{
public:
    PARAMETER* value = nullptr;       // not owned
    PARAMETER last_seen;              // value, minimum and maximum as last shown
    WM_GRID* grid = nullptr;          // a child
    char* readout_template = nullptr; // owned (array new); an owner may replace it

    // Corners, parameter, the styles of "<<", "<", the readout, ">" and ">>", callback, data
    // words, column ratios (null: 1, 1, 5, 1, 1).
    WM_RANGE_SELECTOR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* parameter,
                      WM_STYLE_SET& first_style, WM_STYLE_SET& previous_style,
                      WM_STYLE_SET& readout_style, WM_STYLE_SET& next_style,
                      WM_STYLE_SET& last_style, WM_CALLBACK action, void* data, void* data2,
                      INT_S16* ratios);
    // Corners, parameter, background and text colours, callback, data words, column ratios.
    WM_RANGE_SELECTOR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* parameter,
                      COLOUR background, COLOUR text_col, WM_CALLBACK action, void* data,
                      void* data2, INT_S16* ratios);
    ~WM_RANGE_SELECTOR() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* parameter);

    WM_MESG monitor() override;

    // Replaces the template with a copy of the text (null: the default) and shows it.
    void set_readout_template(const char* text);
    void update_readout();
    void update_button_status();
    static WM_MESG button_callback(WM_SCREEN_OBJECT* object, void* selector, void* target);
    // The template expanded over a minimum, value and maximum; of any length.
    static std::string expand_readout(const char* text, INT_S32 minimum, INT_S32 current,
                                      INT_S32 maximum);

private:
    void build_grid(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16* ratios,
                    WM_STYLE_SET& grid_style);
};

#endif

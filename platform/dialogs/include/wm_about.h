// WM_ABOUT, the ready-made About box: the maker's logo, the library's credits in a text window (a
// click on them opens the maker's web page, when one is set) and a Close button.
#ifndef WM_ABOUT_H
#define WM_ABOUT_H

#include "velk_types.h"
#include "wm_dialog.h"

class WM_BUTTON;
class WM_TEXT_WIN;

// ---- Types -------------------------------------------------------------------------------------

class WM_ABOUT : public WM_DIALOG
{
public:
    WM_BUTTON* close_button = nullptr;
    WM_TEXT_WIN* credits = nullptr; // the credits' text window

    // The page a click on the credits opens; empty (the default) opens nothing.
    static char maker_web_page[256];

    WM_ABOUT(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h);
    ~WM_ABOUT() override;

    static WM_MESG about_callback(WM_SCREEN_OBJECT* object, void* action, void* data2);
    // Shows text in place of the library's credits (a translation of them, say).
    void set_credits(const char* text);
    static void set_maker_web_page(const char* address);
};

#endif

// What the page layout runtime's files share among themselves: the loading callback, the
// references from built widgets back to their records, and the opening of a resource file or skin
// image named by a layout or found by a scan.
#ifndef WM_PTM_INTERNAL_H
#define WM_PTM_INTERNAL_H

#include <string>

#include "velk_types.h"

class FOLDER;
class WM_PTM_OBJECT_INFO;
class WM_STYLE_SET;

// Tells the application's loading callback, when it set one, that a layout read went one step on.
void wm_ptm_report_progress();

// A record's content moved to another record (an edit rebuilt its array): the widgets built from
// it follow.
void wm_ptm_record_moved(WM_PTM_OBJECT_INFO* from, WM_PTM_OBJECT_INFO* to);
// A record is destroyed: the widgets built from it lose their reference.
void wm_ptm_record_destroyed(WM_PTM_OBJECT_INFO* record);

// Sets folder to a resource folder path read from a layout or a scan and checks the file name:
// the path must begin with one of the application's data roots and stay inside it, the name must
// stay inside the folder. The name to open goes to found: the name itself, or, when no entry has
// it in that exact case, the one entry that matches it ignoring case (the substitution is written
// to the modules debug channel). False when the path or the name is refused, or nothing matches.
bool wm_ptm_locate_resource(const char* path, const char* name, FOLDER& folder, std::string& found);
// Whether a root-relative folder path lies in one of the application's data folders, the only
// folders from which a layout's resources open.
bool wm_ptm_is_data_folder(const char* path);
// Whether a style set's skin images may open from its image folder, by the rule of
// wm_ptm_locate_resource (true for a style set without images).
bool wm_ptm_style_images_allowed(const WM_STYLE_SET& style);

// Holds the style sets' own loading of skin images off while one reads itself (from a layout or
// a ".ss" file), so that the runtime decides afterwards whether they may open.
class WM_PTM_STYLE_IMAGES_HELD
{
public:
    WM_PTM_STYLE_IMAGES_HELD();
    ~WM_PTM_STYLE_IMAGES_HELD();
    WM_PTM_STYLE_IMAGES_HELD(const WM_PTM_STYLE_IMAGES_HELD&) = delete;
    WM_PTM_STYLE_IMAGES_HELD& operator=(const WM_PTM_STYLE_IMAGES_HELD&) = delete;

private:
    INT_U8 saved;
};
// After such a read: true when the style set's skin images may open (the caller loads them).
// Otherwise the set keeps its names but holds no images, marked looked for so that no widget
// made with it looks for them in that folder, and the modules debug channel says why.
bool wm_ptm_admit_style_images(WM_STYLE_SET& style);

#endif

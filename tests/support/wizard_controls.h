// The wizard's controls as a test or a benchmark driving the real pages finds them: the options
// page's check boxes and its "Install for all users" box among them.
#ifndef VELK_TEST_WIZARD_CONTROLS_H
#define VELK_TEST_WIZARD_CONTROLS_H

#include "../../installer/database.h"
#include "../../installer/install_dialog.h"

#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_grid.h"
#include "wm_script.h"

#include <string>
#include <vector>

namespace velk_test {

// The check boxes of the options page, top down: children of its grid, in their Tab order.
inline std::vector<WM_CHECK_BOX*> option_check_boxes()
{
    std::vector<WM_CHECK_BOX*> boxes;
    for (INT_S16 i = 0; INSTALL_DIALOG::grid; ++i)
    {
        WM_SCREEN_OBJECT* object = INSTALL_DIALOG::grid->get_screen_object(i);
        if (object == nullptr)
            break;
        if (object->object_type & WM_OBJECT_TYPE_CHECK_BOX)
            boxes.push_back(static_cast<WM_CHECK_BOX*>(object));
    }
    return boxes;
}

// The options page's "Install for all users", null where it is not offered.
inline WM_CHECK_BOX* system_paths_box()
{
    const std::string label = install_text(DATABASE::LANGUAGE::SELECT_OPTIONS_USE_SYSTEM_PATHS);
    for (WM_CHECK_BOX* box : option_check_boxes())
        if (box->label && box->label->text && label == box->label->text)
            return box;
    return nullptr;
}

} // namespace velk_test

#endif

// Pages and dialogs built from page tool layouts: a layout written with the library's own writer,
// loaded into a fresh manager, its page built into an area and drawn (compared with a reference
// screenshot) and its dialog built; the widget of each record kind; grid cells the grid refuses;
// and the references from built widgets to records that edits move or destroy.
#include "widgets_test_util.h"

#include <string>
#include <utility>
#include <vector>

#include "test_env.h"
#include "test_switches.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_dialog.h"
#include "wm_grid.h"
#include "wm_image.h"
#include "wm_page_manager.h"
#include "wm_page_tool_manager.h"
#include "wm_script.h"

namespace {

// What the creation callback heard: the widget, its callback id and its record's user data.
struct HEARD
{
    WM_SCREEN_OBJECT* widget;
    INT_U32 id;
    INT_U32 data;
};
// Filled by note_widget in the order widgets are reported. Entries stay when a widget is deleted,
// so a pointer taken from here is good only while that widget lives, and tests clear the list
// between builds they want to compare apart.
std::vector<HEARD> heard;

// Id and user data arrive as numbers carried in pointer arguments; the casts go through uintptr_t
// and then cut them to the 32 bits the records hold.
WM_MESG note_widget(WM_SCREEN_OBJECT* widget, void* id, void* data)
{
    heard.push_back({widget, (INT_U32)(uintptr_t)id, (INT_U32)(uintptr_t)data});
    return WM_MESG_NONE;
}

// Keeps the order of the reports, so one comparison with a list checks which widgets were built,
// how often and that children came before their parents.
std::vector<INT_U32> heard_ids()
{
    std::vector<INT_U32> ids;
    for (const HEARD& h : heard)
        ids.push_back(h.id);
    return ids;
}

// Returns the first entry with the id, or null when that widget was never reported. The pointer
// leads into the vector and may be lost with the next push_back or clear, so callers take the
// widget from it at once.
const HEARD* heard_id(INT_U32 id)
{
    for (const HEARD& h : heard)
        if (h.id == id)
            return &h;
    return nullptr;
}

// Encodes the picture into memory and returns the raw bytes for put. The length is passed along
// because PNG data contains zero bytes, where a plain C string would end; a failed encode gives an
// empty string.
std::string png_of(IMAGE& picture)
{
    MEMORY_DATA_DEVICE png;
    if (!picture.save_png(&png))
        return std::string();
    return std::string(reinterpret_cast<const char*>(png.get_data()), (size_t)png.get_length());
}

const INT_U32 PAGE_ID = 0x100;
// One slot ties three places together: the font record is loaded into it, the style sets name it
// as their font_id, and the loaded layout must give it back. The font record stores it unsigned,
// hence the casts to INT_U8.
const INT_S8 LAYOUT_FONT_SLOT = 40;

class LayoutBuild : public widgets_test::WIDGET_FIXTURE
{
protected:
    std::string folder_name; // below "$DATA": the layout's fonts and images
    FOLDER resources;

    void SetUp() override
    {
        WIDGET_FIXTURE::SetUp();
        // These are static members that outlive a test, so they are put into a known state here.
        // With the cache flag at 0 style sets load no skin images; the one test that needs them
        // turns it on after this.
        WM_STYLE_SET::cache_ibox_data = 0;
        heard.clear();
        WM_PAGE_TOOL_MANAGER::generic_object_callback = nullptr;
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Resources open only from the application's data folders: a folder below "$DATA",
        // made afresh and removed afterwards.
        folder_name = std::string("ptm_build_") + name;
        // "$DATA" is the per-user data folder, in the program's scratch home.
        FOLDER user_data;
        ASSERT_TRUE(user_data.set("$USERDATA", 0, nullptr, 1));
        // Clears what a run that ended before TearDown may have left; the folder is then made anew
        // for put to write into.
        remove_resources();
        ASSERT_TRUE(resources.set(("$DATA/" + folder_name).c_str(), 1));
    }
    void TearDown() override
    {
        WM_PAGE_TOOL_MANAGER::generic_object_callback = nullptr;
        remove_resources();
        WIDGET_FIXTURE::TearDown();
    }
    void remove_resources()
    {
        FOLDER data("$DATA");
        if (data.file_exists(folder_name.c_str()))
            data.remove_directory(folder_name.c_str(), 1);
    }
    std::string resource_path(const char* leaf = nullptr)
    {
        std::string path = "$DATA/" + folder_name;
        if (leaf)
            path += std::string("/") + leaf;
        return path;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
    // recorded against the test.
    void put(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(velk_test::write_file(resources.get_path_string(name), bytes)) << name;
    }
};

// ---- The layout of the end-to-end test ---------------------------------------------------------

WM_PTM_OBJECT_INFO& add(WM_PTM_OBJECT_INFO*& array, INT_S32& count, INT_U8 (*grow)(void*, INT_U64),
                        void* owner, INT_U64 type)
{
    // Takes the owner's own array pointer and count by reference, because growing may move the
    // array: both are read again after the call. The returned reference is good until the same
    // array grows again, so fill_layout finishes a record before it adds the next one beside it.
    EXPECT_EQ(grow(owner, type), 1);
    return array[count - 1];
}

// Gives create_new_object of a page the plain signature that add expects. The cast relies on the
// caller to pass an owner of the matching type; the next two do the same for records and dialogs.
INT_U8 grow_page(void* page, INT_U64 type)
{
    return static_cast<WM_PTM_PAGE_INFO*>(page)->create_new_object(type);
}
INT_U8 grow_object(void* object, INT_U64 type)
{
    return static_cast<WM_PTM_OBJECT_INFO*>(object)->create_new_object(type);
}
INT_U8 grow_dialog(void* dialog, INT_U64 type)
{
    return static_cast<WM_PTM_DIALOG_INFO*>(dialog)->create_new_object(type);
}

// Sets geometry and callback values together. The tests number widgets by id; fill_layout also
// keeps user data at 100 plus the id, which the end-to-end test relies on to check that both
// values survive the file.
void place(WM_PTM_OBJECT_INFO& record, INT_S16 x, INT_S16 y, INT_S16 w, INT_S16 h, INT_U32 id,
           INT_U32 data)
{
    record.x = x;
    record.y = y;
    record.width = w;
    record.height = h;
    record.callback_id = id;
    record.user_data = data;
}

// Fills a layout of one 200 x 150 area with one page of every widget kind, a dialog template
// and every resource kind.
void fill_layout(WM_PTM_APP_INFO& app, const std::string& resource_folder)
{
    // The resources come first because pages, records and dialogs borrow pointers to them: the
    // background, the images and the style sets have to exist before they are named.
    app.set_name("Layout");
    app.width = 200;
    app.height = 150;

    ASSERT_EQ(app.create_new_font(), 1);
    WM_PTM_FONT_INFO& font = *app.fonts[0];
    font.set_name("Sans");
    font.set_filename("Sans.ttf");
    std::snprintf(font.path, sizeof font.path, "%s", resource_folder.c_str());
    font.slot = (INT_U8)LAYOUT_FONT_SLOT;

    const char* image_names[][2] = {{"sky", "sky.png"}, {"logo", "logo.png"}};
    for (auto& names : image_names)
    {
        ASSERT_EQ(app.create_new_image(), 1);
        WM_PTM_IMAGE_INFO& image = *app.images[app.image_count - 1];
        image.set_name(names[0]);
        image.set_filename(names[1]);
        std::snprintf(image.path, sizeof image.path, "%s", resource_folder.c_str());
    }
    ASSERT_EQ(app.create_new_colour(), 1);
    app.colours[0]->set_name("panel");
    app.colours[0]->colour = COLOUR(0xFF305070u);
    ASSERT_EQ(app.create_new_constant(), 1);
    app.constants[0]->set_name("speed");
    app.constants[0]->value = PARAMETER("12");

    const struct
    {
        const char* name;
        COLOUR fg, bg;
        SCROBJ_SHADING_TYPE shading;
    } styles[] = {
        {"label", COLOUR(0xFF000000u), COLOUR_INVISIBLE, SCROBJ_SHADING_NONE},
        {"button", COLOUR(0xFFFFFFFFu), COLOUR(0xFF3060A0u), SCROBJ_SHADING_DOUBLE},
        {"grid", COLOUR(0xFF000000u), COLOUR(0xFFE0E0C0u), SCROBJ_SHADING_BORDERED_BEVEL},
        {"check", COLOUR(0xFF000000u), COLOUR(0xFFFFFFFFu), SCROBJ_SHADING_SINGLE},
    };
    for (const auto& s : styles)
    {
        ASSERT_EQ(app.create_new_style_set(), 1);
        WM_STYLE_SET& style = *app.style_sets[app.style_set_count - 1];
        style.set_name(s.name);
        style.fg_colour = s.fg;
        style.bg_colour = s.bg;
        style.shading_type = s.shading;
        style.font_id = LAYOUT_FONT_SLOT;
        style.font_x_sz = style.font_y_sz = 12;
    }
    WM_STYLE_SET* label_style = app.style_sets[0];
    WM_STYLE_SET* button_style = app.style_sets[1];
    WM_STYLE_SET* grid_style = app.style_sets[2];
    WM_STYLE_SET* check_style = app.style_sets[3];

    ASSERT_EQ(app.create_new_area(), 1);
    // Areas, pages and records lie in their arrays by value, unlike the resource lists, which hold
    // pointers. These references hold because fill_layout adds no second area or page.
    WM_PTM_AREA_INFO& area = app.areas[0];
    area.x = area.y = 0;
    area.width = 200;
    area.height = 150;
    ASSERT_EQ(area.create_new_page(), 1);
    WM_PTM_PAGE_INFO& page = area.pages[0];
    page.id = PAGE_ID;
    page.set_name("Everything");
    page.background = app.images[0];

    auto object = [&](INT_U64 type) -> WM_PTM_OBJECT_INFO& {
        return add(page.objects, page.object_count, grow_page, &page, type);
    };
    WM_PTM_OBJECT_INFO& label = object(WM_OBJECT_TYPE_SCRIPT);
    place(label, 8, 6, 120, 16, 1, 101);
    label.set_text("Built from a layout");
    label.style_set = label_style;
    WM_PTM_OBJECT_INFO& typing = object(WM_OBJECT_TYPE_TYPING_SCRIPT);
    place(typing, 8, 24, 120, 16, 2, 102);
    typing.set_text("Typed out");
    typing.style_set = label_style;
    WM_PTM_OBJECT_INFO& button = object(WM_OBJECT_TYPE_BUTTON);
    place(button, 130, 6, 62, 22, 3, 103);
    button.set_text("Go");
    button.set_hint("Starts");
    button.style_set = button_style;
    button.hotkey = 'g';
    WM_PTM_OBJECT_INFO& image = object(WM_OBJECT_TYPE_IMAGE);
    place(image, 130, 34, 40, 20, 4, 104);
    image.image = app.images[1];
    WM_PTM_OBJECT_INFO& check = object(WM_OBJECT_TYPE_CHECK_BOX);
    place(check, 8, 44, -1, -1, 5, 105);
    check.set_text("Tick");
    check.style_set = check_style;
    WM_PTM_OBJECT_INFO& grid = object(WM_OBJECT_TYPE_GRID);
    place(grid, 8, 70, 184, 72, 6, 106);
    grid.style_set = grid_style;
    grid.column_count = 2;
    // Two ratios for two columns: the second column gets twice the share of the first. A count
    // that differs from column_count would give equal shares.
    grid.set_grid_column_ratios("1,2");
    grid.row_height = 24;
    // Adds a child to the grid at a zero-based column and row, with the style chosen by its type.
    // The user data follows from the id, so cell 8 carries 108.
    auto cell = [&](INT_U64 type, INT_S16 column, INT_S16 row, INT_U32 id,
                    const char* text) -> WM_PTM_OBJECT_INFO& {
        WM_PTM_OBJECT_INFO& child = add(grid.children, grid.child_count, grow_object, &grid, type);
        place(child, 0, 0, -1, -1, id, 100 + id);
        child.cell_column = column;
        child.cell_row = row;
        child.set_text(text);
        child.style_set = type == WM_OBJECT_TYPE_BUTTON      ? button_style
                          : type == WM_OBJECT_TYPE_CHECK_BOX ? check_style
                                                             : label_style;
        return child;
    };
    cell(WM_OBJECT_TYPE_SCRIPT, 0, 0, 7, "Name");
    cell(WM_OBJECT_TYPE_BUTTON, 1, 0, 8, "Change");
    cell(WM_OBJECT_TYPE_SCRIPT, 0, 1, 9, "Level");
    cell(WM_OBJECT_TYPE_CHECK_BOX, 1, 1, 10, "Hard");
    // Cells the grid refuses: a row past its limit, a column it does not have (with a child).
    cell(WM_OBJECT_TYPE_SCRIPT, 0, 5000, 11, "Far down");
    // The grid has columns 0 and 1, so column 7 is refused. The child with id 13 shows that a
    // refused record takes its children with it: neither 12 nor 13 may be reported.
    WM_PTM_OBJECT_INFO& wide = cell(WM_OBJECT_TYPE_BUTTON, 7, 0, 12, "Too wide");
    wide.create_new_object(WM_OBJECT_TYPE_SCRIPT);
    wide.children[0].callback_id = 13;

    ASSERT_EQ(app.create_new_dialog(), 1);
    WM_PTM_DIALOG_INFO& dialog = *app.dialogs[0];
    dialog.set_name("Ask");
    dialog.set_title("Question");
    dialog.x = dialog.y = -1;
    dialog.width = 120;
    dialog.height = 70;
    WM_PTM_OBJECT_INFO& question =
        add(dialog.objects, dialog.object_count, grow_dialog, &dialog, WM_OBJECT_TYPE_SCRIPT);
    place(question, 6, 4, 100, 16, 20, 120);
    question.set_text("Sure?");
    question.style_set = label_style;
    WM_PTM_OBJECT_INFO& yes =
        add(dialog.objects, dialog.object_count, grow_dialog, &dialog, WM_OBJECT_TYPE_BUTTON);
    place(yes, 6, 24, 50, 20, 21, 121);
    yes.set_text("Yes");
    yes.style_set = button_style;
}

// The page's set-up as an application writes it: the page manager calls it, it builds the page.
WM_PAGE_TOOL_MANAGER* running = nullptr;
void page_setup(WM_PAGE_MANAGER&)
{
    // The page manager calls the set-up without a link to the layout manager, so that one is found
    // through running, which has to be set before the page is entered.
    running->setup_page(PAGE_ID, note_widget, -1);
}
// Passed to init_areas, so that page number 0 is registered with page_setup; go_to_page(0) then
// leads to the layout page with PAGE_ID.
void register_first_page()
{
    WM_SCREEN_OBJECT::pm->set_next_page(0, page_setup, nullptr, nullptr, nullptr, 1, 0, nullptr);
}

// One manager writes the layout and is destroyed, a second one loads it. What the second builds
// can therefore come just from the layout file and the resource files that put wrote, not from
// records still in memory.
TEST_F(LayoutBuild, ALayoutWrittenAndLoadedBuildsItsPageAndDialog)
{
    std::string font;
    velk_test::read_file(std::string(VELK_BINARY_DIR) + "/tests/data/fonts/BabelSans.ttf", font);
    ASSERT_FALSE(font.empty()) << "the tests' font folder has no BabelSans.ttf";
    put("Sans.ttf", font);
    IMAGE sky;
    sky.reset(20, 15);
    sky.fill_vfaded_rect(0, 0, 19, 14, COLOUR(0xFF80B0E0u), COLOUR(0xFFF0F0D0u), 0);
    put("sky.png", png_of(sky));
    IMAGE logo;
    // Twice the size of the record that shows it, 80 x 40 against 40 x 20, so the built image
    // widget has to scale it.
    logo.reset(80, 40);
    logo.clear(COLOUR(0xFFC03030u), 1);
    logo.fill_rect(20, 10, 59, 29, COLOUR(0xFFFFFFFFu), 0);
    put("logo.png", png_of(logo));

    const std::string dir = velk_test::make_scratch_subdir("layout");
    FOLDER layouts;
    ASSERT_TRUE(layouts.set_from_path_string(dir.c_str()));
    {
        WM_PAGE_TOOL_MANAGER writer;
        fill_layout(writer.app_info, resource_path());
        ASSERT_EQ(writer.app_info.fonts[0]->load_font(), (INT_U8)LAYOUT_FONT_SLOT);
        ASSERT_EQ(writer.save(layouts, "game.lay", 0), 1);
    }

    WM_PAGE_TOOL_MANAGER manager;
    running = &manager;
    ASSERT_EQ(manager.load(layouts, "game.lay"), 1);
    WM_PTM_APP_INFO& app = manager.app_info;
    ASSERT_NE(manager.find_font("Sans"), nullptr);
    EXPECT_EQ(manager.find_font("Sans")->slot, (INT_U8)LAYOUT_FONT_SLOT);
    ASSERT_NE(manager.find_image("logo"), nullptr);
    ASSERT_NE(manager.find_image("logo")->image, nullptr);
    EXPECT_EQ(manager.find_colour("panel")->colour, COLOUR(0xFF305070u));
    EXPECT_NE(manager.find_constant("speed"), nullptr);
    EXPECT_NE(manager.find_style_set("button"), nullptr);

    // init_app has to come before page_manager is used. init_areas then registers the page, and
    // go_to_page builds it through page_setup, which fills heard.
    ASSERT_NE(manager.init_app(nullptr), nullptr);
    WM_PAGE_MANAGER& pm = *manager.page_manager;
    manager.init_areas(register_first_page);
    pm.go_to_page(0);
    EXPECT_EQ(manager.get_page_name(pm.areas[0].history[pm.areas[0].current].unique, 0),
              std::string("Everything"));

    // Every widget was heard of once, after its children; refused cells were not built.
    EXPECT_EQ(heard_ids(), (std::vector<INT_U32>{1, 2, 3, 4, 5, 7, 8, 9, 10, 6}));
    for (const HEARD& h : heard)
        EXPECT_EQ(h.data, 100 + h.id) << h.id;
    // A fatal check, because the lines below use heard_id without testing its result for null.
    ASSERT_EQ(heard.size(), 10u);
    WM_SCREEN_OBJECT* grid_object = heard_id(6)->widget;
    ASSERT_TRUE(grid_object->object_type & WM_OBJECT_TYPE_GRID);
    WM_GRID* grid = static_cast<WM_GRID*>(grid_object);
    EXPECT_EQ(grid->rows_sz, 2) << "a refused cell made the grid grow";
    EXPECT_EQ(grid->get_object(1, 0), heard_id(8)->widget);
    EXPECT_EQ(grid->current_ratios_sz, 2);
    EXPECT_EQ(grid->current_ratios[1], 2);
    EXPECT_TRUE(heard_id(2)->widget->object_type & WM_OBJECT_TYPE_SCRIPT);
    EXPECT_NE(dynamic_cast<WM_TYPING_SCRIPT*>(heard_id(2)->widget), nullptr);
    WM_BUTTON* button = dynamic_cast<WM_BUTTON*>(heard_id(3)->widget);
    ASSERT_NE(button, nullptr);
    // The widget's first data word comes from the record's action_id, which fill_layout leaves
    // unset, and the second from its user_data.
    EXPECT_EQ(button->user_data, (void*)0);
    EXPECT_EQ(button->user_data2, (void*)(uintptr_t)103);
    WM_IMAGE* image = dynamic_cast<WM_IMAGE*>(heard_id(4)->widget);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image.width, 40);
    EXPECT_EQ(image->image.height, 20);
    EXPECT_EQ(heard_id(1)->widget->layout_record, &app.areas[0].pages[0].objects[0]);

    // The typing label types its text out over some frames.
    for (int frame = 0; frame < 40; frame++)
    {
        // Forty frames of 20 ms give the label 800 ms of clock time for the nine characters of its
        // text, so that the screenshot shows it complete.
        host_advance_fake_clock(20);
        pm.monitor(0);
    }
    WM_SCREEN_OBJECT::force_screen_redraw(0);
    pm.check_for_draw();
    widgets_test::expect_reference_shot("ptm_layout_page", 0, 0, 200, 150,
                                        velk_test::TEXT_PIXEL_BUDGET);

    heard.clear();
    EXPECT_EQ(manager.create_dialog("Nobody", note_widget, nullptr, nullptr), nullptr);
    // Cleared first, so that the check below proves that create_dialog builds a dialog without
    // making it the active one.
    WM_DIALOG::active_dialog = nullptr;
    WM_DIALOG* dialog =
        manager.create_dialog("Ask", note_widget, (void*)(uintptr_t)5, (void*)(uintptr_t)6);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WM_DIALOG::active_dialog, nullptr);
    EXPECT_EQ(dialog->user_data, (void*)(uintptr_t)5);
    EXPECT_EQ(dialog->user_data2, (void*)(uintptr_t)6);
    EXPECT_EQ(dialog->width, 120);
    EXPECT_EQ(heard_ids(), (std::vector<INT_U32>{20, 21}));
    // The record's x of 6 counts from the dialog's content, not from its outer edge.
    EXPECT_EQ(heard_id(21)->widget->x, dialog->content->x + 6);
    delete dialog;
    // manager ends with this test, so the global pointer to it is dropped here.
    running = nullptr;
}

// ---- One record at a time ----------------------------------------------------------------------

WM_SCREEN_OBJECT* hooked_label(WM_PTM_OBJECT_INFO* record, WM_CALLBACK, void* data)
{
    // With no data the hook declines; create then falls back to the record's own plain label.
    if (data == nullptr)
        return nullptr;
    WM_STYLE_SET style;
    WM_SCRIPT* label = new WM_SCRIPT(record->x, record->y, 40, 20, style, "hooked");
    // The extra bits let one label pose as another widget kind. The 77 shows what create does with
    // data words the hook has set: the table expects 31 in its place for a label, but 77 kept for
    // a list box.
    label->object_type |= *static_cast<INT_U64*>(data);
    label->user_data = (void*)(uintptr_t)77;
    return label;
}

TEST_F(LayoutBuild, EachRecordKindBuildsItsWidget)
{
    WM_PAGE_TOOL_MANAGER manager;
    WM_PTM_DIALOG_INFO records; // a holder of records
    struct CASE
    {
        const char* what;
        // 0x12 is 0x10 and 0x02 together, so it names no single kind; 0x40000000 is one bit
        // without a kind. Both build nothing, while type 0 means that the hook, if there is one,
        // is asked first.
        INT_U64 type;
        bool hook;
        INT_U64 hook_bits;  // added to the hooked widget's type; 0 with no hook data
        INT_U64 built_type; // type bits the widget must have, 0: nothing built
        const char* text;   // the label's text
        INT_U32 first_word; // its first data word
    } cases[] = {
        {"two type bits", 0x12, false, 0, 0, nullptr, 0},
        {"unknown bit", 0x40000000, false, 0, 0, nullptr, 0},
        {"type 0 without a hook", 0, false, 0, WM_OBJECT_TYPE_SCRIPT, "plain", 31},
        {"type 0, hook gives null", 0, true, 0, WM_OBJECT_TYPE_SCRIPT, "plain", 31},
        {"type 0, hook builds", 0, true, 0x4, WM_OBJECT_TYPE_SCRIPT, "hooked", 31},
        {"type 0, hook builds a list box", 0, true, WM_OBJECT_TYPE_LIST_BOX,
         WM_OBJECT_TYPE_LIST_BOX, "hooked", 77},
        {"label", WM_OBJECT_TYPE_SCRIPT, false, 0, WM_OBJECT_TYPE_SCRIPT, "plain", 31},
    };
    for (const CASE& c : cases)
    {
        // Starts the case with a fresh record; the widget built from the previous one has been
        // deleted by then.
        records.alloc(1);
        WM_PTM_OBJECT_INFO& record = records.objects[0];
        record.type = c.type;
        record.action_id = 31;
        record.user_data = 32;
        record.set_text("plain");
        INT_U64 bits = c.hook_bits;
        WM_PAGE_TOOL_MANAGER::generic_object_callback = c.hook ? hooked_label : nullptr;
        // Points at a variable of this pass of the loop, and is set again in each pass. Null makes
        // hooked_label return null, which is the case that must fall back.
        WM_PAGE_TOOL_MANAGER::generic_object_data = c.hook_bits ? &bits : nullptr;
        WM_SCREEN_OBJECT* widget = record.create(note_widget);
        if (!c.built_type)
        {
            EXPECT_EQ(widget, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(widget, nullptr) << c.what;
        EXPECT_EQ(widget->object_type & c.built_type, c.built_type) << c.what;
        EXPECT_EQ(widget->layout_record, &record) << c.what;
        EXPECT_EQ(widget->user_data, (void*)(uintptr_t)c.first_word) << c.what;
        EXPECT_EQ(widget->user_data2, (void*)(uintptr_t)32) << c.what;
        WM_SCRIPT* label = dynamic_cast<WM_SCRIPT*>(widget);
        ASSERT_NE(label, nullptr) << c.what;
        EXPECT_STREQ(label->get_string(), c.text) << c.what;
        delete widget;
    }
    WM_PAGE_TOOL_MANAGER::generic_object_callback = nullptr;

    // A skipped record builds nothing.
    records.alloc(1);
    records.objects[0].type = WM_OBJECT_TYPE_SCRIPT;
    records.objects[0].skip = 1;
    EXPECT_EQ(records.objects[0].create(nullptr), nullptr);

    // A button built disabled keeps a hot key of -1 as it is.
    records.alloc(1);
    WM_PTM_OBJECT_INFO& button_record = records.objects[0];
    button_record.type = WM_OBJECT_TYPE_BUTTON;
    button_record.enabled = 0;
    button_record.hotkey = -1;
    button_record.width = 50;
    button_record.height = 20;
    WM_BUTTON* button = dynamic_cast<WM_BUTTON*>(button_record.create(note_widget));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->enabled, 0);
    // The button's field is unsigned, so the record's -1 is read back as 0xFFFFFFFF.
    EXPECT_EQ(button->hotkey, (INT_U32)-1);
    EXPECT_EQ(button->callback, &note_widget);
    delete button;

    // An image of 100 x 50 from a 400 x 200 picture shows it scaled.
    IMAGE picture;
    picture.reset(400, 200);
    picture.clear(COLOUR(0xFF00A000u), 1);
    put("big.png", png_of(picture));
    ASSERT_EQ(manager.app_info.create_new_image(), 1);
    WM_PTM_IMAGE_INFO& big = *manager.app_info.images[0];
    big.set_filename("big.png");
    std::snprintf(big.path, sizeof big.path, "%s", resource_path().c_str());
    ASSERT_NE(big.load_image(), nullptr);
    records.alloc(1);
    WM_PTM_OBJECT_INFO& image_record = records.objects[0];
    image_record.type = WM_OBJECT_TYPE_IMAGE;
    image_record.width = 100;
    image_record.height = 50;
    image_record.image = &big;
    WM_IMAGE* image = dynamic_cast<WM_IMAGE*>(image_record.create(nullptr));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image.width, 100);
    EXPECT_EQ(image->image.height, 50);
    // The pixel at x 50, y 25 is the middle of the scaled picture; rows are pitch pixels apart,
    // which need not equal the width.
    EXPECT_EQ(image->image.pixels[25 * image->image.pitch + 50], COLOUR(0xFF00A000u));
    delete image;
}

// Pairs six widget kinds with six geometries, 36 builds in all. Their looks are not compared: a
// pass means that building and drawing came to an end.
TEST_F(LayoutBuild, ExtremeGeometryFromAFileBuildsAndDrawsWithoutHarm)
{
    WM_PAGE_TOOL_MANAGER manager;
    IMAGE picture;
    picture.reset(64, 32);
    picture.clear(COLOUR(0xFF00A000u), 1);
    put("pic.png", png_of(picture));
    ASSERT_EQ(manager.app_info.create_new_image(), 1);
    WM_PTM_IMAGE_INFO& pic = *manager.app_info.images[0];
    pic.set_filename("pic.png");
    std::snprintf(pic.path, sizeof pic.path, "%s", resource_path().c_str());
    ASSERT_NE(pic.load_image(), nullptr);
    const INT_U64 kinds[] = {WM_OBJECT_TYPE_SCRIPT,    WM_OBJECT_TYPE_TYPING_SCRIPT,
                             WM_OBJECT_TYPE_BUTTON,    WM_OBJECT_TYPE_IMAGE,
                             WM_OBJECT_TYPE_CHECK_BOX, WM_OBJECT_TYPE_GRID};
    // Each row is x, y, width, height. 32767 and -32768 are the ends of INT_S16, so an edge worked
    // out as 32767 + 32767 = 65534 no longer fits the type; the other rows bring zero, negative
    // and overhanging sizes.
    const INT_S16 geometry[][4] = {
        {0, 0, 0, 0},           {-1, -1, -1, -1}, {32767, 32767, 32767, 32767},
        {-32768, -32768, 2, 2}, {10, 10, -5, -7}, {190, 140, 300, 200}};
    for (INT_U64 kind : kinds)
        for (const auto& g : geometry)
        {
            WM_PTM_DIALOG_INFO holder;
            holder.alloc(1);
            WM_PTM_OBJECT_INFO& record = holder.objects[0];
            record.type = kind;
            record.x = g[0];
            record.y = g[1];
            record.width = g[2];
            record.height = g[3];
            record.image = &pic;
            record.column_count = 32767;
            record.row_height = -5;
            record.set_text("Text");
            ASSERT_EQ(record.create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
            record.children[0].cell_row = 0;
            record.children[0].cell_column = 0;
            // Declared after holder, so it is destroyed first and the records are still there when
            // it goes.
            WM_MANAGER parent;
            manager.create_objects(&parent, nullptr, holder.objects, 1);
            parent.request_draw(1);
            draw(parent);
            // get_info_inc walks on from the list's cursor, so the cursor is put back to the first
            // child before the walk.
            parent.children.cursor = parent.children.first;
            while (auto* child = static_cast<WM_SCREEN_OBJECT*>(parent.children.get_info_inc()))
                draw(*child);
        }
    // A picture larger than any window is not made at all.
    WM_PTM_DIALOG_INFO holder;
    holder.alloc(1);
    holder.objects[0].type = WM_OBJECT_TYPE_IMAGE;
    holder.objects[0].width = 5000;
    holder.objects[0].height = 10;
    EXPECT_EQ(holder.objects[0].create(nullptr), nullptr);
}

TEST_F(LayoutBuild, GridRatioTextsAndCells)
{
    WM_PAGE_TOOL_MANAGER manager;
    const struct
    {
        // A text counts as a whole or not at all: an empty, zero or negative field, one beyond
        // INT_S16 such as 99999, or one with other characters in it gives each column a share of
        // 1. Blanks before a number are accepted, as in " 3, 4".
        const char* ratios;
        INT_S16 columns;
        std::vector<INT_S16> expected;
    } cases[] = {
        {"1,2,3,4", 4, {1, 2, 3, 4}},
        {"1,2,3", 4, {1, 1, 1, 1}}, // a count that does not match gives equal shares
        {"1,,2", 3, {1, 1, 1}},
        {"-1,2", 2, {1, 1}},
        {"1,0", 2, {1, 1}},
        {"99999,1", 2, {1, 1}},
        {"1,2x", 2, {1, 1}},
        {"1 2,3", 2, {1, 1}},
        {" 3, 4", 2, {3, 4}},
        {nullptr, 2, {1, 1}},
        {"5", 500, std::vector<INT_S16>(WM_GRID_MAX_CSV_RATIOS, 1)}, // a count no text can give
    };
    for (const auto& c : cases)
    {
        WM_PTM_DIALOG_INFO holder;
        holder.alloc(1);
        WM_PTM_OBJECT_INFO& record = holder.objects[0];
        record.type = WM_OBJECT_TYPE_GRID;
        record.width = 100;
        record.height = 60;
        // The count is limited as well: for 500 columns the table expects WM_GRID_MAX_CSV_RATIOS
        // shares.
        record.column_count = c.columns;
        record.set_grid_column_ratios(c.ratios);
        WM_GRID* grid = dynamic_cast<WM_GRID*>(record.create(nullptr));
        ASSERT_NE(grid, nullptr);
        const std::string what = c.ratios ? c.ratios : "(none)";
        ASSERT_EQ(grid->current_ratios_sz, (INT_S16)c.expected.size()) << what;
        for (size_t i = 0; i < c.expected.size(); i++)
            EXPECT_EQ(grid->current_ratios[i], c.expected[i]) << what << " column " << i;
        delete grid;
    }

    // Placement: a cell the grid has, a plain child, and cells it refuses; the last comes into
    // the cell the first holds, whose widget the application was told of and may keep.
    WM_PTM_DIALOG_INFO holder;
    holder.alloc(1);
    WM_PTM_OBJECT_INFO& grid_record = holder.objects[0];
    grid_record.type = WM_OBJECT_TYPE_GRID;
    grid_record.x = 10;
    grid_record.y = 10;
    grid_record.width = 100;
    grid_record.height = 60;
    grid_record.column_count = 2;
    grid_record.callback_id = 1;
    const struct
    {
        // -1 in either field means that the child stands in no cell, so -1, 2 and 2, -1 are built
        // as plain children although column 2 does not exist. Other negative values, -3 and -2,
        // are refused, as are a column past the last and row 1024.
        INT_S16 column, row;
        bool built;
    } cells[] = {{1, 0, true},     {-1, 2, true},  {2, -1, true},  {2, 0, false},
                 {0, 1024, false}, {0, -3, false}, {-2, 0, false}, {1, 0, false}};
    // The grid has id 1, so the cells get 2 to 9 in table order, and their own children 102 to
    // 109.
    INT_U32 id = 2;
    for (const auto& cell : cells)
    {
        ASSERT_EQ(grid_record.create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
        WM_PTM_OBJECT_INFO& child = grid_record.children[grid_record.child_count - 1];
        child.cell_column = cell.column;
        child.cell_row = cell.row;
        child.callback_id = id++;
        // Counted from the grid's corner for a child in no cell: 10 + 5 = 15 in the check at the
        // end.
        child.x = 5;
        child.y = 5;
        ASSERT_EQ(child.create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
        child.children[0].callback_id = 100 + child.callback_id;
    }
    WM_MANAGER parent;
    manager.create_objects(&parent, note_widget, holder.objects, holder.object_count);
    // Cells 2, 3 and 4 are built, each after its child, and the grid comes last. The refused cells
    // 5 to 9 and their children 105 to 109 stay silent.
    EXPECT_EQ(heard_ids(), (std::vector<INT_U32>{102, 2, 103, 3, 104, 4, 1}));
    WM_GRID* grid = dynamic_cast<WM_GRID*>(heard_id(1)->widget);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rows_sz, 1);
    EXPECT_EQ(grid->get_object(1, 0), heard_id(2)->widget);
    // A record with a row but no column is a plain child, placed relative to the grid.
    EXPECT_EQ(heard_id(3)->widget->x, 15);
}

// With skin images on, as an application runs: the style sets of a layout (the built-in hint
// set, an entry of the style-set list, a record's own set) open their images from the data
// folders only, and widgets built with a set whose images lie elsewhere, or with the defaults
// the layout gives the window manager, open none there either.
TEST_F(LayoutBuild, SkinImagesOfStyleSetsOpenOnlyFromTheDataFolders)
{
    // SetUp turned this off; it is static, so the test puts it back at its end.
    WM_STYLE_SET::cache_ibox_data = 1;
    IMAGE skin;
    skin.reset(6, 4);
    skin.clear(COLOUR(0xFFC03030u), 1);
    const std::string png = png_of(skin);
    const std::string outside_dir = velk_test::make_scratch_subdir("skin_outside");
    for (const char* state : {"hint_up.png", "hint_down.png"})
    {
        // The same two pictures go into both folders, so a set that shows no image was refused for
        // its folder and not because a file is missing.
        put(state, png);
        ASSERT_TRUE(velk_test::write_file(outside_dir + "/" + state, png));
    }
    const std::string outside = "$ROOT0" + outside_dir;

    const std::string dir = velk_test::make_scratch_subdir("skin_layout");
    FOLDER layouts;
    ASSERT_TRUE(layouts.set_from_path_string(dir.c_str()));
    // Gives a set a name, the image base name hint, from which hint_up.png and hint_down.png
    // follow, and the folder to look in.
    auto skinned = [](WM_STYLE_SET& style, const char* name, const std::string& path) {
        style.set_name(name);
        style.set_image_base_string("hint");
        std::snprintf(style.image_path, sizeof style.image_path, "%s", path.c_str());
    };
    {
        WM_PAGE_TOOL_MANAGER writer;
        WM_PTM_APP_INFO& app = writer.app_info;
        skinned(app.hint_style_set, "hint", outside);
        skinned(app.object_style_set, "object", outside);
        ASSERT_EQ(app.create_new_style_set(), 1);
        skinned(*app.style_sets[0], "inside", resource_path());
        ASSERT_EQ(app.create_new_style_set(), 1);
        skinned(*app.style_sets[1], "outside", outside);
        ASSERT_EQ(app.create_new_area(), 1);
        ASSERT_EQ(app.areas[0].create_new_page(), 1);
        WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
        const struct
        {
            INT_U64 type;
            WM_STYLE_SET* style;
            bool own;
        } records[] = {{WM_OBJECT_TYPE_CHECK_BOX, app.style_sets[0], false},
                       {WM_OBJECT_TYPE_CHECK_BOX, app.style_sets[1], false},
                       {WM_OBJECT_TYPE_BUTTON, nullptr, true}};
        for (const auto& r : records)
        {
            WM_PTM_OBJECT_INFO& record =
                add(page.objects, page.object_count, grow_page, &page, r.type);
            // add has already raised object_count, so the records get the ids 1, 2 and 3.
            place(record, 0, 0, -1, -1, (INT_U32)page.object_count, 0);
            record.set_text("Skin");
            record.style_set = r.style;
            if (r.own)
            {
                // custom_style_set can be filled in just after this call has made it; the record's
                // borrowed style_set stays null.
                record.create_custom_style_set();
                skinned(*record.custom_style_set, "own", outside);
            }
        }
        ASSERT_EQ(writer.save(layouts, "skins.lay", 0), 1);
    }

    WM_PAGE_TOOL_MANAGER manager;
    ASSERT_EQ(manager.load(layouts, "skins.lay"), 1);
    WM_PTM_APP_INFO& app = manager.app_info;
    WM_STYLE_SET* inside = manager.find_style_set("inside");
    ASSERT_NE(inside, nullptr);
    // The counter-check: images do load for the set inside the data folder, without which the
    // empty caches below would prove nothing.
    EXPECT_NE(inside->runtime_image_cache[WM_STYLE_STATE_UP], nullptr) << "images are off";
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    const WM_STYLE_SET* refused[] = {&app.hint_style_set, &app.object_style_set,
                                     manager.find_style_set("outside"),
                                     page.objects[2].custom_style_set};
    for (const WM_STYLE_SET* style : refused)
    {
        ASSERT_NE(style, nullptr);
        // The set counts as loaded although its boxes are null, and it keeps its base name: the
        // lookup is settled without an image.
        EXPECT_EQ(style->image_cache_loaded, 1) << style->name;
        EXPECT_STREQ(style->image_filename, "hint") << style->name;
        for (const IMAGE_BOX* box : style->runtime_image_cache)
            EXPECT_EQ(box, nullptr) << style->name;
    }
    // The shared cache is asked too, since a picture could have been read into it without being
    // handed to a set.
    EXPECT_FALSE(wm_image_cache().holds_folder(outside.c_str()));

    WM_MANAGER parent;
    manager.create_objects(&parent, note_widget, page.objects, page.object_count);
    ASSERT_EQ(heard.size(), 3u);
    WM_CHECK_BOX* shown = dynamic_cast<WM_CHECK_BOX*>(heard_id(1)->widget);
    WM_CHECK_BOX* plain = dynamic_cast<WM_CHECK_BOX*>(heard_id(2)->widget);
    WM_BUTTON* button = dynamic_cast<WM_BUTTON*>(heard_id(3)->widget);
    ASSERT_TRUE(shown && plain && button);
    EXPECT_TRUE(shown->box->is_graphical());
    EXPECT_FALSE(plain->box->is_graphical());
    EXPECT_FALSE(button->is_graphical());

    // Nor do widgets an application makes with the layout's defaults in the window manager.
    ASSERT_NE(manager.init_app(nullptr), nullptr);
    // init_app has handed the layout's object style set to the dialogs as their default, so this
    // check box is built from a set that names the outside folder.
    WM_CHECK_BOX made(0, 0, WM_DIALOG::default_object_style_set, "Made", nullptr, nullptr, nullptr);
    EXPECT_FALSE(made.box->is_graphical());
    EXPECT_FALSE(wm_image_cache().holds_folder(outside.c_str()));
    WM_STYLE_SET::cache_ibox_data = 0;
}

TEST_F(LayoutBuild, APageOfAnotherAreaIsBuiltIntoTheCurrentOneOverItsOwnBackground)
{
    IMAGE red;
    red.reset(10, 10);
    red.clear(COLOUR(0xFFFF0000u), 1);
    put("red.png", png_of(red));
    WM_PAGE_TOOL_MANAGER manager;
    WM_PTM_APP_INFO& app = manager.app_info;
    app.width = 200;
    app.height = 150;
    ASSERT_EQ(app.create_new_image(), 1);
    ASSERT_EQ(app.create_new_image(), 1);
    app.images[0]->set_filename("red.png");
    std::snprintf(app.images[0]->path, sizeof app.images[0]->path, "%s", resource_path().c_str());
    ASSERT_NE(app.images[0]->load_image(), nullptr);
    app.images[1]->set_filename("missing.png"); // never loaded
    // Two areas of 100 x 150 side by side: area 0 covers x 0 to 99, area 1 x 100 to 199.
    for (int i = 0; i < 2; i++)
    {
        ASSERT_EQ(app.create_new_area(), 1);
        app.areas[i].x = (INT_S16)(i * 100);
        app.areas[i].width = 100;
        app.areas[i].height = 150;
    }
    WM_PTM_AREA_INFO& right = app.areas[1];
    // Page 5 takes image 0, which is loaded, and page 6 image 1, which is not.
    for (INT_U32 id : {5u, 6u})
    {
        ASSERT_EQ(right.create_new_page(), 1);
        WM_PTM_PAGE_INFO& page = right.pages[right.page_count - 1];
        page.id = id;
        page.background = app.images[id - 5];
        ASSERT_EQ(page.create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
        page.objects[0].callback_id = id;
    }
    // The layout was put together in memory and not read by load, so the flag is set by hand
    // before init_app.
    manager.loaded = 1;
    ASSERT_NE(manager.init_app(nullptr), nullptr);
    manager.init_areas(nullptr);
    WM_PAGE_MANAGER& pm = *manager.page_manager;
    ASSERT_EQ(pm.current_area_index, 0);

    // The last argument names area 1 as the place to look for the page, while area 0 is the
    // current one. The widget therefore goes into area 0, and the background is filled over the
    // rectangle of area 1.
    ASSERT_EQ(manager.setup_page(5, note_widget, 1), 1);
    IMAGE& background = pm.backgrounds[0];
    ASSERT_EQ(background.width, 200);
    auto at = [&background](int x, int y) { return background.pixels[y * background.pitch + x]; };
    EXPECT_EQ(at(150, 75), COLOUR(0xFFFF0000u)) << "the other area's rectangle";
    EXPECT_EQ(at(50, 75), COLOUR_BLACK);
    EXPECT_EQ(pm.areas[0].manager.children.count, 1);
    EXPECT_EQ(pm.areas[1].manager.children.count, 0);
    // A background image that is not loaded keeps the background as it was.
    ASSERT_EQ(manager.setup_page(6, note_widget, 1), 1);
    EXPECT_EQ(at(150, 75), COLOUR(0xFFFF0000u));
    EXPECT_EQ(heard_ids(), (std::vector<INT_U32>{5, 6}));
}

// ---- Resource entries deleted while records borrow them ----------------------------------------

TEST_F(LayoutBuild, DeletedImagesAndStyleSetsLeaveTheirRecordsBuiltWithTheFallback)
{
    IMAGE red;
    red.reset(10, 10);
    red.clear(COLOUR(0xFFFF0000u), 1);
    put("red.png", png_of(red));
    WM_PAGE_TOOL_MANAGER manager;
    WM_PTM_APP_INFO& app = manager.app_info;
    app.width = 200;
    app.height = 150;
    for (int i = 0; i < 2; i++)
    {
        ASSERT_EQ(app.create_new_image(), 1);
        WM_PTM_IMAGE_INFO& image = *app.images[i];
        image.set_filename("red.png");
        std::snprintf(image.path, sizeof image.path, "%s", resource_path().c_str());
        ASSERT_NE(image.load_image(), nullptr);
        ASSERT_EQ(app.create_new_style_set(), 1);
        app.style_sets[i]->bg_colour = COLOUR(0xFF102030u + (INT_U32)i);
    }
    // Taken before the deletions, because deleting entry 0 may move the other entry to a new index
    // while the pointer to it stays the same.
    WM_PTM_IMAGE_INFO* kept_image = app.images[1];
    WM_STYLE_SET* kept_style = app.style_sets[1];
    ASSERT_EQ(app.create_new_area(), 1);
    app.areas[0].width = 200;
    app.areas[0].height = 150;
    ASSERT_EQ(app.areas[0].create_new_page(), 1);
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    page.id = 9;
    page.background = app.images[0];
    // The three records are made before references to them are taken, since adding one may move
    // the array.
    for (INT_U64 type : {WM_OBJECT_TYPE_SCRIPT, WM_OBJECT_TYPE_IMAGE, WM_OBJECT_TYPE_GRID})
        ASSERT_EQ(page.create_new_object(type), 1);
    WM_PTM_OBJECT_INFO& label = page.objects[0];
    place(label, 4, 4, 60, 16, 1, 0);
    label.set_text("label");
    label.style_set = app.style_sets[0];
    WM_PTM_OBJECT_INFO& picture = page.objects[1];
    place(picture, 70, 4, 20, 20, 2, 0);
    picture.image = app.images[1];
    WM_PTM_OBJECT_INFO& grid = page.objects[2];
    place(grid, 4, 40, 150, 60, 3, 0);
    grid.column_count = 1;
    // The sets and images are borrowed from several places: page records, a grid's two style
    // fields, a child inside the grid, the page background and a dialog's record. The deletions
    // below have to reach each of them.
    grid.style_set = app.style_sets[0];
    grid.scrollbar_style_set = app.style_sets[1];
    ASSERT_EQ(grid.create_new_object(WM_OBJECT_TYPE_IMAGE), 1);
    place(grid.children[0], 0, 0, 10, 10, 4, 0);
    grid.children[0].image = app.images[0];
    grid.children[0].cell_row = grid.children[0].cell_column = 0;
    ASSERT_EQ(app.create_new_dialog(), 1);
    ASSERT_EQ(app.dialogs[0]->create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
    app.dialogs[0]->set_name("Ask");
    WM_PTM_OBJECT_INFO& question = app.dialogs[0]->objects[0];
    place(question, 4, 4, 60, 16, 5, 0);
    question.style_set = app.style_sets[0];

    // Only the references to the entry deleted go; the other entry stays borrowed.
    ASSERT_EQ(app.delete_style_set(0), 1);
    ASSERT_EQ(app.delete_image(0), 1);
    EXPECT_EQ(label.style_set, nullptr);
    EXPECT_EQ(grid.style_set, nullptr);
    EXPECT_EQ(question.style_set, nullptr);
    EXPECT_EQ(grid.scrollbar_style_set, kept_style);
    EXPECT_EQ(page.background, nullptr);
    EXPECT_EQ(grid.children[0].image, nullptr);
    EXPECT_EQ(picture.image, kept_image);
    // A list cleared or reallocated takes all of its entries from the records.
    app.alloc_style_sets(0);
    EXPECT_EQ(grid.scrollbar_style_set, nullptr);
    app.clear_images();
    EXPECT_EQ(picture.image, nullptr);

    // The page builds and draws with no picture and the style of a record that names none.
    manager.loaded = 1;
    ASSERT_NE(manager.init_app(nullptr), nullptr);
    manager.init_areas(nullptr);
    WM_PAGE_MANAGER& pm = *manager.page_manager;
    IMAGE& background = pm.backgrounds[0];
    const INT_S16 width_before = background.width;
    ASSERT_EQ(manager.setup_page(9, note_widget), 1);
    EXPECT_EQ(heard_ids(), (std::vector<INT_U32>{1, 2, 4, 3}));
    // A default style set stands for what a record without one is built with; its background
    // colour is compared with the built labels.
    const WM_STYLE_SET fallback;
    WM_SCRIPT* built_label = dynamic_cast<WM_SCRIPT*>(heard_id(1)->widget);
    ASSERT_NE(built_label, nullptr);
    EXPECT_EQ(built_label->background_colour, fallback.bg_colour);
    WM_IMAGE* built_picture = dynamic_cast<WM_IMAGE*>(heard_id(2)->widget);
    ASSERT_NE(built_picture, nullptr);
    const IMAGE& shown = built_picture->image;
    // A picture widget without an image may have no pixels at all, so the pixel is read only where
    // 5, 5 lies inside it.
    if (shown.pixels && shown.width > 5 && shown.height > 5)
    {
        EXPECT_NE(shown.pixels[5 * shown.pitch + 5], COLOUR(0xFFFF0000u)) << "the deleted picture";
    }
    EXPECT_EQ(background.width, width_before) << "the deleted background was put";
    WM_SCREEN_OBJECT::force_screen_redraw(0);
    pm.check_for_draw();

    heard.clear();
    WM_DIALOG* dialog = manager.create_dialog("Ask", note_widget, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    WM_SCRIPT* built_question = dynamic_cast<WM_SCRIPT*>(heard_id(5)->widget);
    ASSERT_NE(built_question, nullptr);
    EXPECT_EQ(built_question->background_colour, fallback.bg_colour);
    delete dialog;
}

// ---- References from widgets to records --------------------------------------------------------

TEST_F(LayoutBuild, WidgetsFollowTheirRecordsThroughEditsAndReloads)
{
    WM_PAGE_TOOL_MANAGER manager;
    WM_PTM_APP_INFO& app = manager.app_info;
    ASSERT_EQ(app.create_new_area(), 1);
    ASSERT_EQ(app.areas[0].create_new_page(), 1);
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    page.id = 7;
    ASSERT_EQ(page.create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
    page.objects[0].set_text("first");
    page.objects[0].callback_id = 1;
    ASSERT_EQ(page.objects[0].create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
    page.objects[0].children[0].callback_id = 2;
    manager.loaded = 1;
    ASSERT_NE(manager.init_app(nullptr), nullptr);
    ASSERT_EQ(manager.setup_page(7, note_widget), 1);
    // An unknown page id and an area index that does not exist both give 0 and build nothing: the
    // report count below stays at the two widgets of page 7.
    EXPECT_EQ(manager.setup_page(8, note_widget), 0);
    EXPECT_EQ(manager.setup_page(7, note_widget, 3), 0);
    ASSERT_EQ(heard.size(), 2u);
    WM_SCREEN_OBJECT* label = heard_id(1)->widget;
    WM_SCREEN_OBJECT* child = heard_id(2)->widget;

    // Adding records moves the page's array: the widgets' references move with their records.
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(page.create_new_object(WM_OBJECT_TYPE_BUTTON), 1);
    ASSERT_NE(label->layout_record, nullptr);
    EXPECT_EQ(label->layout_record, &page.objects[0]);
    EXPECT_STREQ(label->layout_record->text, "first");
    EXPECT_EQ(child->layout_record, &page.objects[0].children[0]);
    // Deleting the record leaves the widget without one.
    ASSERT_EQ(page.delete_object(0), 1);
    EXPECT_EQ(label->layout_record, nullptr);
    EXPECT_EQ(child->layout_record, nullptr);

    // Built again, then the whole layout replaced by a reload.
    manager.page_manager->areas[0].manager.clear_objects(0, 0, 1);
    heard.clear();
    // Record 0 is now the first of the five buttons added above. The other four keep a callback id
    // that was never set and are built without a report, which is why just one entry is expected.
    page.objects[0].callback_id = 3;
    ASSERT_EQ(manager.setup_page(7, note_widget), 1);
    ASSERT_EQ(heard.size(), 1u);
    WM_SCREEN_OBJECT* button = heard[0].widget;
    EXPECT_EQ(button->layout_record, &page.objects[0]);
    const std::string dir = velk_test::make_scratch_subdir("reload");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    ASSERT_EQ(manager.save(folder, "again.lay", 0), 1);
    // Loading puts new records in place of the old, so page is not used after this, and the button
    // from before the reload must have lost its record.
    ASSERT_EQ(manager.load(folder, "again.lay"), 1);
    EXPECT_EQ(button->layout_record, nullptr);
    // Deleting widgets whose records are gone, and records whose widgets are gone, is safe.
    manager.page_manager->areas[0].manager.clear_objects(0, 0, 1);
    heard.clear();
    ASSERT_EQ(manager.setup_page(7, note_widget), 1);
    manager.page_manager->areas[0].manager.clear_objects(0, 0, 1);
    app.clear();
}

} // namespace

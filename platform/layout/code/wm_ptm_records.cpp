// The records of a page tool layout: their defaults, their stream forms at every version and the
// in-memory list operations (one WM_PTM_RECORD_LIST serves every list).
#include "wm_ptm_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "debug_stream.h"
#include "folder.h"
#include "image.h"
#include "image_cache.h"
#include "text_utils.h"
#include "wm_list_box.h"
#include "wm_menu.h"
#include "wm_page_tool_manager.h"
#include "wm_ptm_internal.h"
#include "wm_ptm_record_list.h"
#include "wm_screen_object.h"

// ---- Constants ---------------------------------------------------------------------------------

WM_PAGE_TOOL_MANAGER* WM_PTM_OBJECT_INFO::ptm = nullptr;

namespace {

// Smallest stream size of one record of each kind, in any version.
const INT_S32 MIN_STYLE_SET_BYTES = 12;
// A nameless colour reaches this floor: a 4-byte length of 0 and a 4-byte colour value make 8
// bytes. get_count multiplies the floor by the count it has read, so a number larger than the
// smallest old record would make it refuse files that are whole.
const INT_S32 MIN_RECORD_BYTES = 8;
const INT_S32 MIN_OBJECT_BYTES = 32;

// Old text-label flag bits and the ssf bits they give.
const INT_U32 old_label_flags[][2] = {{0x0001, 0x3},    {0x0002, 0x5},    {0x0004, 0x40},
                                      {0x0008, 0x80},   {0x0040, 0x20},   {0x0080, 0x8},
                                      {0x0100, 0x10},   {0x0800, 0x400},  {0x1000, 0x800},
                                      {0x2000, 0x2000}, {0x4000, 0x4000}, {0x8000, 0x8000}};

// Old button flag bits and the ssf bits they give (0x200 is handled apart).
const INT_U32 old_button_ssf[][2] = {{0x1, 0x40},         {0x2, 0x80},         {0x100, 0x20},
                                     {0x400, 0x8},        {0x800, 0x10},       {0x1000, 0x1},
                                     {0x8000, 0x400},     {0x10000, 0x800},    {0x20000, 0x2000},
                                     {0x40000, 0x4000},   {0x80000, 0x8000},   {0x100000, 0x10000},
                                     {0x200000, 0x20000}, {0x400000, 0x40000}, {0x800000, 0x80000}};
// Each pair is a flag to test and the bits it adds. read_old_form goes through the pairs in turn
// and ORs the results, so flags combine: old flags of 0x30 give ssef 0xC. The 0x200 flag has no
// row in either button table because its result also depends on shading_flags.
const INT_U32 old_button_ssef[][2] = {{0x10, 0x4}, {0x20, 0x8}, {0x40, 0x10}, {0x80, 0x20}};

// The application record reading or writing itself, against whose lists references resolve.
WM_PTM_APP_INFO* active_app = nullptr;
// While an application record reads itself, old page backgrounds (file names) wait here until the
// image list has been read, so that they are not appended to a list that is then replaced.
struct PENDING_BACKGROUND
{
    // Borrowed: the page must stay at this address until PENDING_SCOPE::resolve has run, so no
    // page or area array may be rebuilt while an entry waits.
    WM_PTM_PAGE_INFO* page;
    // Owned by the entry and released with delete[], either by resolve or, when the read fails
    // before that, by the destructor of PENDING_SCOPE.
    char* file;
};
// Null outside an application read. A page of an old version then names its background at once
// instead of queueing it.
std::vector<PENDING_BACKGROUND>* pending_backgrounds = nullptr;

// ---- Static helpers ----------------------------------------------------------------------------

INT_U16 version()
{
    // The readers below branch on this one shared number, so it must hold the stream's version
    // before a record is read. The writers do not look at it: they write the form that is read
    // back with a version of 27 or more.
    return WM_PAGE_TOOL_MANAGER::file_version;
}

WM_PTM_APP_INFO* resolving_app()
{
    return WM_PTM_APP_INFO::current();
}

// Gives an owned text member a copy of text. Equal text returns early, which also covers a member
// passed to itself. Otherwise the old text is freed before the copy is made, so text must not
// point into the middle of it. Null empties the member, while "" gives an allocated empty text.
// When memory runs out the member is left null.
void replace_text(char*& member, const char* text)
{
    if (member && text && std::strcmp(member, text) == 0)
        return;
    delete[] member;
    member = nullptr;
    if (!text)
        return;
    size_t length = std::strlen(text);
    member = new (std::nothrow) char[length + 1];
    if (member)
        std::memcpy(member, text, length + 1);
}

// Exact transfers: a value cut short is a failure.

bool get_colour(DATA_DEVICE& device, COLOUR& colour)
{
    INT_U32 value = 0;
    if (!device.read_whole(value))
        return false;
    colour = COLOUR(value);
    return true;
}

bool put_colour(DATA_DEVICE& device, COLOUR colour)
{
    return device.write_whole((INT_U32)colour);
}

bool get_u64(DATA_DEVICE& device, INT_U64& value)
{
    // The eight bytes go through a local buffer, so value changes only after a full read. They are
    // reversed when the device says that its byte order differs from the machine's.
    INT_U8 bytes[8];
    INT_S32 got = device.read_data_block(bytes, 8);
    device.failed = got != 8;
    if (device.failed)
        return false;
    if (device.swap)
        DATA_DEVICE::reverse_bytes(bytes, 8);
    std::memcpy(&value, bytes, 8);
    return true;
}

bool put_u64(DATA_DEVICE& device, INT_U64 value)
{
    INT_U8 bytes[8];
    std::memcpy(bytes, &value, 8);
    if (device.swap)
        DATA_DEVICE::reverse_bytes(bytes, 8);
    device.failed = device.write_data_block(bytes, 8) != 8;
    return !device.failed;
}

// Fails the device when fewer than count bytes remain (a device of unknown length passes).
bool have(DATA_DEVICE& device, INT_S64 count)
{
    // A negative remainder means the length is not known, and then the check lets the count
    // through; the exact-length tests after each read still catch a stream that ends early. count
    // is 64 bits wide so that a product of count and record size does not overflow on its way in.
    INT_S32 remaining = device.get_remaining();
    if (remaining >= 0 && count > remaining)
    {
        device.failed = true;
        return false;
    }
    return true;
}

// A counted text: none for a count of 0; a negative count or one beyond the stream fails.
bool get_text(DATA_DEVICE& device, char*& member)
{
    // The old text goes first and the new one is stored last, so each failure leaves the member
    // null and not half filled. The member must therefore be null or hold a new[] block on entry.
    delete[] member;
    member = nullptr;
    INT_S32 length = 0;
    if (!device.read_whole(length))
        return false;
    // The length is checked against the limit and against what the stream still holds before
    // memory is taken for it, so a damaged length cannot ask for a huge block.
    if (length < 0 || length > DATA_DEVICE_MAX_RECORD_LENGTH || !have(device, length))
    {
        device.failed = true;
        return false;
    }
    if (length == 0)
        return true;
    char* text = new (std::nothrow) char[size_t(length) + 1];
    if (!text)
    {
        device.failed = true;
        return false;
    }
    INT_S32 got = device.read_data_block(reinterpret_cast<INT_U8*>(text), length);
    device.failed = got != length;
    if (device.failed)
    {
        delete[] text;
        return false;
    }
    // The stream holds the characters without a terminator, which is why the block has one byte
    // more than the length: a text of 5 characters takes 4 + 5 bytes in the stream and 6 in
    // memory.
    text[length] = 0;
    member = text;
    return true;
}

bool put_text(DATA_DEVICE& device, const char* text)
{
    // Null and "" are both written as a length of 0, and get_text gives null for that, so an empty
    // text comes back from a save as null. A text longer than the reader's limit is refused before
    // a byte of it is written.
    size_t length = text ? std::strlen(text) : 0;
    if (length > size_t(DATA_DEVICE_MAX_RECORD_LENGTH))
    {
        device.failed = true;
        return false;
    }
    if (!device.write_whole(INT_S32(length)))
        return false;
    if (length == 0)
        return true;
    device.failed = device.write_data_block(reinterpret_cast<const INT_U8*>(text),
                                            INT_S32(length)) != INT_S32(length);
    return !device.failed;
}

bool get_path(DATA_DEVICE& device, char* path)
{
    // A path is a field of fixed size, not a counted text. The last byte is forced to zero because
    // a field filled to the end would otherwise leave path without a terminator.
    INT_S32 got = device.read_data_block(reinterpret_cast<INT_U8*>(path), WM_PTM_PATH_SZ);
    path[WM_PTM_PATH_SZ - 1] = 0;
    device.failed = got != WM_PTM_PATH_SZ;
    return !device.failed;
}

bool put_path(DATA_DEVICE& device, const char* path)
{
    // The field starts as zeros and at most WM_PTM_PATH_SZ - 1 characters go in, so a longer path
    // is cut, the terminator stays, and the bytes after the text are written as zeros and not as
    // stack remains.
    char field[WM_PTM_PATH_SZ] = {};
    std::strncpy(field, path, WM_PTM_PATH_SZ - 1);
    device.failed = device.write_data_block(reinterpret_cast<const INT_U8*>(field),
                                            WM_PTM_PATH_SZ) != WM_PTM_PATH_SZ;
    return !device.failed;
}

// An old file's folder record, kept as its path text.
bool get_folder_path(DATA_DEVICE& device, char* path)
{
    FOLDER folder;
    if (!folder.get_from_data_device(device))
    {
        device.failed = true;
        return false;
    }
    // The folder gives its location as text in a buffer of its own size; snprintf then cuts it to
    // the smaller or equal room of a path field and terminates it.
    char text[FOLDER::LOCATION_SIZE] = "";
    folder.get(text, nullptr);
    std::snprintf(path, WM_PTM_PATH_SZ, "%s", text);
    return true;
}

// The folder of a font or image resource: a path field, in older files a folder record, in the
// oldest none (the default stays).
bool get_resource_folder(DATA_DEVICE& device, INT_U16 v, char* path)
{
    // From version 16 on the folder is a path field, in versions 10 to 15 a folder record, and
    // before 10 nothing is read. In that last case path must already hold the default, which
    // clear_file puts there before get_file is called.
    if (v >= 16)
        return get_path(device, path);
    if (v >= 10)
        return get_folder_path(device, path);
    return true;
}

bool get_effect(DATA_DEVICE& device, EFFECT_INFO& effect)
{
    // The delays travel as signed numbers and are unsigned in the record. The casts keep the bits,
    // so a delay of 0xFFFFFFFF is written as -1 and read back unchanged. They are stored only
    // after the last of the four reads has succeeded.
    INT_S32 open_delay = 0, display_delay = 0;
    if (!device.read_whole(effect.flags) || !device.read_whole(open_delay) ||
        !device.read_whole(display_delay) || !device.read_whole(effect.dragging_alpha))
        return false;
    effect.open_delay = (INT_U32)open_delay;
    effect.display_delay = (INT_U32)display_delay;
    return true;
}

bool put_effect(DATA_DEVICE& device, const EFFECT_INFO& effect)
{
    return device.write_whole(effect.flags) && device.write_whole((INT_S32)effect.open_delay) &&
           device.write_whole((INT_S32)effect.display_delay) &&
           device.write_whole(effect.dragging_alpha);
}

// The four flag bytes of an old menu effect (slide in, slide out, fade in, fade out).
bool get_old_effect(DATA_DEVICE& device, EFFECT_INFO& effect)
{
    static const INT_U16 bits[4] = {EFFECT_SLIDE_IN, EFFECT_SLIDE_OUT, EFFECT_FADE_IN,
                                    EFFECT_FADE_OUT};
    // The bytes are taken in the order of the table: 1, 0, 1, 0 gives EFFECT_SLIDE_IN |
    // EFFECT_FADE_IN. Only flags is replaced, so the delays and the dragging alpha keep the
    // defaults that WM_PTM_APP_INFO::clear gave them.
    INT_U16 flags = 0;
    for (INT_U16 bit : bits)
    {
        INT_U8 on = 0;
        if (!device.read_whole(on))
            return false;
        if (on)
            flags |= bit;
    }
    effect.flags = flags;
    return true;
}

bool get_record(DATA_DEVICE& device, DATA_DEVICE_CLIENT& record)
{
    // The record's own verdict becomes the device's state. A record that returns false without
    // marking the device still fails the stream, and callers that look only at device.failed see
    // it.
    bool ok = record.get_from_data_device(device);
    device.failed = !ok;
    return ok;
}

// A style set of the layout, read with its own image loading held off; its skin images then
// open only when they lie in the data folders.
bool get_style_set(DATA_DEVICE& device, WM_STYLE_SET& style)
{
    bool ok;
    {
        // The inner block ends the hold before load_stream_images is called below. With the hold
        // still in force, the shared loading switch would be off while the admitted images are
        // being loaded.
        WM_PTM_STYLE_IMAGES_HELD held;
        ok = get_record(device, style);
    }
    if (ok && wm_ptm_admit_style_images(style))
        style.load_stream_images();
    return ok;
}

bool put_record(DATA_DEVICE& device, DATA_DEVICE_CLIENT& record)
{
    bool ok = record.put_to_data_device(device);
    device.failed = !ok;
    return ok;
}

// A list count: not negative, at most WM_PTM_MAX_LIST_ENTRIES, and no more records than the
// stream can still hold at least min_bytes bytes each.
bool get_count(DATA_DEVICE& device, INT_S32& count, INT_S32 min_bytes)
{
    // The count is tested before a list is allocated for it. With min_bytes of 32, a count of 1000
    // passes only when at least 32000 bytes remain, so a damaged number fails here and not after a
    // large allocation.
    if (!device.read_whole(count))
        return false;
    if (count < 0 || count > WM_PTM_MAX_LIST_ENTRIES || !have(device, INT_S64(count) * min_bytes))
    {
        device.failed = true;
        return false;
    }
    return true;
}

// A folder path of a resource must name one of the application's data roots and stay inside it.
bool is_data_folder(const char* path)
{
    return FOLDER::is_data_folder_path(path);
}

// ... and its file name must stay inside that folder.
bool is_data_path(const char* path, const char* file)
{
    return file && FOLDER::is_contained_path(file) && is_data_folder(path);
}

INT_U64 type_of_kind(INT_S32 kind)
{
    // Records before version 13 store a small number instead of a type word. 2 is a button, 4 an
    // image, and whatever else is found, negative numbers included, becomes a text label, so an
    // unknown kind does not fail the read.
    if (kind == 2)
        return WM_OBJECT_TYPE_BUTTON;
    if (kind == 4)
        return WM_OBJECT_TYPE_IMAGE;
    return WM_OBJECT_TYPE_SCRIPT;
}

INT_U8 trigger_of_kind(INT_S32 kind)
{
    // Before version 12 the trigger was stored counting from 0: 0 becomes 1 and 1 becomes 2. Every
    // other value becomes 3.
    if (kind == 0)
        return 1;
    if (kind == 1)
        return 2;
    return 3;
}

// The records an id search walks: the top-level records of a page or of a set of templates.
struct ID_SCOPE
{
    std::vector<const WM_PTM_OBJECT_INFO*> records;
};

bool number_in_use(const ID_SCOPE& scope, INT_U32 number, const WM_PTM_OBJECT_INFO* self)
{
    // Passing self on leaves out the record being numbered but not its children, so a number that
    // a child uses still counts as taken.
    for (const WM_PTM_OBJECT_INFO* record : scope.records)
        if (record->look_for_id(number, self))
            return true;
    return false;
}

// Finds the number a name already has within the scope. Each top-level record gives its first
// match, and a later record's match replaces an earlier one. 0 means that no record gives the name
// a number, so 0 cannot serve as an id.
INT_U32 number_of_name(const ID_SCOPE& scope, const char* id_name, const WM_PTM_OBJECT_INFO* self)
{
    INT_U32 result = 0;
    for (const WM_PTM_OBJECT_INFO* record : scope.records)
    {
        INT_U32 found = record->look_for_id(id_name, self);
        if (found)
            result = found;
    }
    return result;
}

// Names first, then numbers. A name already known in the scope takes the number it has there, so
// equal names share one number. Otherwise the first number from 1 up that no other named id uses
// is taken. For "ok" and "ok" in an empty scope the names become AID_OK and CID_OK, and the
// numbers 1 and 2; if another record already uses 1, they become 2 and 3. A missing or empty text
// leaves its name null and its number 0.
void assign_ids(WM_PTM_OBJECT_INFO& self, const char* action_text, const char* callback_text,
                const ID_SCOPE* scope)
{
    delete[] self.action_name;
    self.action_name = nullptr;
    delete[] self.callback_name;
    self.callback_name = nullptr;
    if (action_text && *action_text)
        WM_PTM_OBJECT_INFO::set_id(self.action_name, action_text, "AID_");
    if (callback_text && *callback_text)
        WM_PTM_OBJECT_INFO::set_id(self.callback_name, callback_text, "CID_");
    self.action_id = 0;
    self.callback_id = 0;

    if (scope)
    {
        if (self.action_name)
            self.action_id = number_of_name(*scope, self.action_name, &self);
        if (self.callback_name)
            self.callback_id = number_of_name(*scope, self.callback_name, &self);
        // Two names that already carry one number elsewhere cannot both keep it here: the
        // callback would be told the action's number. The callback gets a number of its own.
        if (self.action_name && self.callback_id == self.action_id)
            self.callback_id = 0;
    }
    bool searched_action = false;
    if (self.action_id == 0 && self.action_name)
    {
        INT_U32 n = 1;
        // Without a scope there is nothing to collide with and 1 is taken at once. The counter is
        // unsigned, so past its highest value it wraps to 0, which ends the search and leaves the
        // id unset instead of looping for good.
        while (scope && n != 0 && number_in_use(*scope, n, &self))
            n++;
        self.action_id = n;
        searched_action = true;
    }
    if (self.callback_id == 0 && self.callback_name)
    {
        // When the action number was just searched for, the numbers below it were found in use, so
        // the search goes on from there. When the action took over an existing number nothing is
        // known about the lower ones, and the search starts at 1.
        INT_U32 n = searched_action ? self.action_id : 1;
        // The callback never takes the record's own action number.
        while (n != 0 && ((self.action_name && n == self.action_id) ||
                          (scope && number_in_use(*scope, n, &self))))
            n++;
        self.callback_id = n;
    }
}

// Calls visit for every record of the array and, depth first, for the records inside each.
template <typename F>
void each_object(WM_PTM_OBJECT_INFO* records, INT_S32 count, F& visit)
{
    // A record is visited before its children, and its child list is read after the visit. A
    // visitor may therefore change the record's fields, but it must not move or delete the array
    // that is being walked.
    for (INT_S32 i = 0; i < count; i++)
    {
        visit(records[i]);
        each_object(records[i].children, records[i].child_count, visit);
    }
}

// The widget records of every page and every dialog template of the layout.
template <typename F>
void each_object(WM_PTM_APP_INFO& app, F visit)
{
    for (INT_S32 a = 0; a < app.area_count; a++)
        for (INT_S32 p = 0; p < app.areas[a].page_count; p++)
            each_object(app.areas[a].pages[p].objects, app.areas[a].pages[p].object_count, visit);
    for (INT_S32 d = 0; d < app.dialog_count; d++)
        if (app.dialogs[d])
            each_object(app.dialogs[d]->objects, app.dialogs[d]->object_count, visit);
}

// Before a style-set entry is destroyed (null: every entry), the records that borrow it are left
// without it: they are built with the style they get when they name none.
void forget_style_set(WM_PTM_APP_INFO& app, const WM_STYLE_SET* entry)
{
    // Both borrowed pointers of a record are checked, since one entry can serve as widget style
    // and as scrollbar style at once. custom_style_set is left alone: the record owns it and it is
    // not in the list.
    each_object(app, [entry](WM_PTM_OBJECT_INFO& record) {
        if (record.style_set && (!entry || record.style_set == entry))
            record.style_set = nullptr;
        if (record.scrollbar_style_set && (!entry || record.scrollbar_style_set == entry))
            record.scrollbar_style_set = nullptr;
    });
}

// The same for an image entry: widgets and pages that borrow it are built without a picture.
void forget_image(WM_PTM_APP_INFO& app, const WM_PTM_IMAGE_INFO* entry)
{
    for (INT_S32 a = 0; a < app.area_count; a++)
        for (INT_S32 p = 0; p < app.areas[a].page_count; p++)
        {
            WM_PTM_PAGE_INFO& page = app.areas[a].pages[p];
            // Pages borrow from the image list just as widget records do, so both are walked. The
            // entry is still alive at this point; only its address is compared.
            if (page.background && (!entry || page.background == entry))
                page.background = nullptr;
        }
    each_object(app, [entry](WM_PTM_OBJECT_INFO& record) {
        if (record.image && (!entry || record.image == entry))
            record.image = nullptr;
    });
}

// Sets the record whose lists the nested records resolve against, for one read or write.
class ACTIVE_APP
{
public:
    // The previous value is kept and not assumed null, so a read or write started inside another
    // one hands the outer record back when it ends. References then resolve against the lists of
    // the record being transferred and not those of the manager's layout.
    explicit ACTIVE_APP(WM_PTM_APP_INFO* app) : previous(active_app) { active_app = app; }
    ~ACTIVE_APP() { active_app = previous; }

private:
    WM_PTM_APP_INFO* previous;
};

// Collects the old page backgrounds of one application read and names them at the end.
class PENDING_SCOPE
{
public:
    PENDING_SCOPE() : previous(pending_backgrounds) { pending_backgrounds = &list; }
    ~PENDING_SCOPE()
    {
        // Reached with entries only when the read failed before resolve. The pages may be gone by
        // then, so the texts are freed and the page pointers are not touched.
        for (PENDING_BACKGROUND& entry : list)
            delete[] entry.file;
        pending_backgrounds = previous;
    }
    void resolve()
    {
        // The queue is detached before the backgrounds are named. Each call appends an image entry
        // to the application now being read; that list holds pointers and grows without moving a
        // page, so the page pointers of the later entries stay good.
        pending_backgrounds = previous;
        for (PENDING_BACKGROUND& entry : list)
        {
            entry.page->set_background_from_filename(entry.file);
            delete[] entry.file;
            entry.file = nullptr;
        }
        list.clear();
    }

private:
    std::vector<PENDING_BACKGROUND> list;
    std::vector<PENDING_BACKGROUND>* previous;
};

// The style-set and image lists, whose entries pages and widget records borrow.
WM_PTM_RECORD_LIST<WM_STYLE_SET*> style_set_list(WM_PTM_APP_INFO& app)
{
    // The list object holds references to the app's own pointer and count, so a temporary like
    // this one changes the record itself. Code that destroys entries must come through here: a
    // plain list over the same members would delete a style set that widget records still point
    // to.
    return {app.style_sets, app.style_set_count, app, forget_style_set};
}

WM_PTM_RECORD_LIST<WM_PTM_IMAGE_INFO*> image_list(WM_PTM_APP_INFO& app)
{
    return {app.images, app.image_count, app, forget_image};
}

// Appends a widget record of the given type named "Object <its number>".
INT_U8 append_object(WM_PTM_RECORD_LIST<WM_PTM_OBJECT_INFO> list, INT_U64 type)
{
    // The list is passed by value but refers to the owner's members, so the append shows there.
    // The number comes from the count before the append: the third record is "Object 3". After a
    // removal a number can come up again, so these names are no keys.
    INT_S32 number = list.size() + 1;
    WM_PTM_OBJECT_INFO* added = list.append();
    if (!added)
        return 0;
    added->type = type;
    added->name = "Object ";
    added->name += number;
    return 1;
}

// One entry of a resource list, the loading callback told first.
template <typename T>
bool read_entry(DATA_DEVICE& device, T& record)
{
    wm_ptm_report_progress();
    return get_record(device, record);
}

bool read_entry(DATA_DEVICE& device, WM_STYLE_SET& style)
{
    // This overload is preferred to the template for style sets, so that an entry's skin images
    // pass the data folder check in get_style_set. Through the template they would be read by
    // get_record alone.
    wm_ptm_report_progress();
    return get_style_set(device, style);
}

// A resource list or the dialog templates, each entry at least min_bytes in the stream.
template <typename SLOT>
bool read_list(DATA_DEVICE& device, WM_PTM_RECORD_LIST<SLOT> list, INT_S32 min_bytes)
{
    // The count is validated before list.read empties the old list, so a bad count fails with the
    // old entries still in place. After that point they are gone whether or not the read succeeds.
    INT_S32 wanted = 0;
    return get_count(device, wanted, min_bytes) &&
           list.read(device, wanted,
                     [](DATA_DEVICE& from, auto& record) { return read_entry(from, record); });
}

// The areas of the application record; report_each tells the loading callback before each.
bool read_areas(DATA_DEVICE& device, WM_PTM_APP_INFO& app, bool report_each)
{
    INT_S32 wanted = 0;
    if (!get_count(device, wanted, MIN_RECORD_BYTES))
        return false;
    // read allocates the whole array before it reads the first area, and an area does the same
    // with its pages. Their addresses are thus final while they are read, which the page pointers
    // in pending_backgrounds depend on.
    return WM_PTM_RECORD_LIST(app.areas, app.area_count)
        .read(device, wanted, [report_each](DATA_DEVICE& from, WM_PTM_AREA_INFO& area) {
            if (report_each)
                wm_ptm_report_progress();
            return get_record(from, area);
        });
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_PTM_FILE_RESOURCE::WM_PTM_FILE_RESOURCE(const char* default_folder)
    : default_folder(default_folder)
{
    // The pointer to the default folder is kept for clear_file and its text is not copied, so the
    // argument must outlive the object. The two resource kinds below pass string literals.
    std::strcpy(path, default_folder);
}

WM_PTM_FILE_RESOURCE::~WM_PTM_FILE_RESOURCE()
{
    clear_file();
}

void WM_PTM_FILE_RESOURCE::set_name(const char* text)
{
    replace_text(name, text);
}
void WM_PTM_FILE_RESOURCE::set_filename(const char* text)
{
    replace_text(filename, text);
}

void WM_PTM_FILE_RESOURCE::clear_file()
{
    // The texts are freed and path goes back to the default folder, not to an empty text. The
    // readers count on that, because the oldest files store no folder at all.
    delete[] name;
    name = nullptr;
    delete[] filename;
    filename = nullptr;
    std::memset(path, 0, sizeof path);
    std::strcpy(path, default_folder);
}

bool WM_PTM_FILE_RESOURCE::get_file(DATA_DEVICE& device)
{
    return get_text(device, name) && get_text(device, filename) &&
           get_resource_folder(device, version(), path);
}

bool WM_PTM_FILE_RESOURCE::put_file(DATA_DEVICE& device)
{
    return put_text(device, name) && put_text(device, filename) && put_path(device, path);
}

WM_PTM_FONT_INFO::WM_PTM_FONT_INFO() : WM_PTM_FILE_RESOURCE("$DATA/fonts") {}

WM_PTM_FONT_INFO::~WM_PTM_FONT_INFO()
{
    clear();
}

void WM_PTM_FONT_INFO::clear()
{
    // 255 marks a record without a font, and only another value is handed back to IMAGE. The slot
    // is marked empty afterwards, so the clear that the destructor runs after an earlier one does
    // not free the font twice.
    if (slot != 255)
        IMAGE::free_font((INT_S8)slot);
    slot = 255;
    clear_file();
}

INT_U8 WM_PTM_FONT_INFO::load_font()
{
    // slot serves as input and output: on entry the wanted slot, on return the one in use, or 255
    // when nothing was loaded. It is emptied before the file is looked for, so the early return
    // reports 255. A font the record already holds is not released here; the reader calls clear
    // before it comes to this.
    INT_U8 wanted = slot;
    slot = 255;
    // A font file outside the application's data folders is not loaded.
    FOLDER folder;
    std::string file;
    if (!wm_ptm_locate_resource(path, filename, folder, file))
        return slot;
    INT_S8 got = IMAGE::load_font(file.c_str(), name, (INT_S8)wanted, &folder);
    // A wanted slot that fails is tried once more with -1 in its place. If slot 3 fails and the
    // second call returns 5, the record holds 5. A wanted 255 is already -1 as a signed byte, so
    // the same call is not made twice.
    if (got < 0 && wanted != 255)
        got = IMAGE::load_font(file.c_str(), name, -1, &folder);
    slot = got < 0 ? 255 : (INT_U8)got;
    return slot;
}

bool WM_PTM_FONT_INFO::get_from_data_device(DATA_DEVICE& device)
{
    clear();
    INT_U8 recorded = 255;
    if (!get_file(device) || (version() >= 14 && !device.read_whole(recorded)))
        return false;
    // The recorded slot goes in as the wanted one; before version 14 none is stored and it stays
    // 255. The result of load_font is not looked at: a layout whose font file is missing still
    // loads, with slot 255 for that font.
    slot = recorded;
    load_font();
    return true;
}

bool WM_PTM_FONT_INFO::put_to_data_device(DATA_DEVICE& device)
{
    return put_file(device) && device.write_whole(slot);
}

WM_PTM_IMAGE_INFO::WM_PTM_IMAGE_INFO() : WM_PTM_FILE_RESOURCE("$DATA/images") {}

WM_PTM_IMAGE_INFO::~WM_PTM_IMAGE_INFO()
{
    clear();
}

void WM_PTM_IMAGE_INFO::clear()
{
    if (image)
    {
        // The picture belongs to the shared image cache, so it is closed through its cache entry
        // and not deleted. The pointer is cleared so that a second clear does not close it again.
        IMAGE_CACHE& cache = WM_SCREEN_OBJECT::image_cache;
        cache.do_close(cache.get_entry(image));
        image = nullptr;
    }
    clear_file();
}

IMAGE* WM_PTM_IMAGE_INFO::load_image()
{
    image = nullptr;
    // An image file outside the application's data folders is not opened.
    FOLDER folder;
    std::string file;
    if (!wm_ptm_locate_resource(path, filename, folder, file))
        return nullptr;
    image = WM_SCREEN_OBJECT::image_cache.open_image(path, file.c_str(), -1, -1, 0);
    return image;
}

bool WM_PTM_IMAGE_INFO::get_from_data_device(DATA_DEVICE& device)
{
    clear();
    if (!get_file(device))
        return false;
    // A picture that cannot be opened does not fail the read. The entry keeps its name, file and
    // folder with a null image, and the builders treat such an entry as having no picture.
    load_image();
    return true;
}

bool WM_PTM_IMAGE_INFO::put_to_data_device(DATA_DEVICE& device)
{
    return put_file(device);
}

WM_PTM_COLOUR_INFO::~WM_PTM_COLOUR_INFO()
{
    clear();
}

void WM_PTM_COLOUR_INFO::set_name(const char* text)
{
    replace_text(name, text);
}

void WM_PTM_COLOUR_INFO::clear()
{
    delete[] name;
    name = nullptr;
    colour = COLOUR_BLACK;
}

bool WM_PTM_COLOUR_INFO::get_from_data_device(DATA_DEVICE& device)
{
    clear();
    return get_text(device, name) && get_colour(device, colour);
}

bool WM_PTM_COLOUR_INFO::put_to_data_device(DATA_DEVICE& device)
{
    return put_text(device, name) && put_colour(device, colour);
}

WM_PTM_CONSTANT_INFO::~WM_PTM_CONSTANT_INFO()
{
    clear();
}

void WM_PTM_CONSTANT_INFO::set_name(const char* text)
{
    replace_text(name, text);
}

void WM_PTM_CONSTANT_INFO::clear()
{
    delete[] name;
    name = nullptr;
    value = PARAMETER("");
}

bool WM_PTM_CONSTANT_INFO::get_from_data_device(DATA_DEVICE& device)
{
    clear();
    if (!get_text(device, name))
        return false;
    // From version 17 on a constant is a parameter record; older files hold a plain integer, which
    // is turned into its decimal text. The longest one, -2147483648, takes 11 characters and a
    // terminator, so 16 are enough.
    if (version() >= 17)
        return get_record(device, value);
    INT_S32 number = 0;
    if (!device.read_whole(number))
        return false;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    value = PARAMETER(digits);
    return true;
}

bool WM_PTM_CONSTANT_INFO::put_to_data_device(DATA_DEVICE& device)
{
    return put_text(device, name) && put_record(device, value);
}

// clear frees texts, the custom style set and the children, so the pointers it frees must be null
// before it runs for the first time. The remaining fields get their defaults from clear itself.
WM_PTM_OBJECT_INFO::WM_PTM_OBJECT_INFO()
    : action_name(nullptr), callback_name(nullptr), custom_style_set(nullptr), text(nullptr),
      hint(nullptr), column_ratios(nullptr), children(nullptr), child_count(0)
{
    clear();
}

WM_PTM_OBJECT_INFO::~WM_PTM_OBJECT_INFO()
{
    // Widgets built from this record lose their pointer to it here. clear does not do this: it
    // leaves them attached to the emptied record, so a destructor without this call would leave
    // them with a dangling pointer. The children detach their own widgets as clear destroys them.
    wm_ptm_record_destroyed(this);
    clear();
}

// Frees what the record owns and only drops what it borrows (style_set, scrollbar_style_set,
// image). name is not touched, so read_record, move_from and copy_from set it themselves. The
// defaults matter to the reader: fields that an old version does not store keep the values given
// here, such as a row height of 20 or a hotkey of -1.
void WM_PTM_OBJECT_INFO::clear()
{
    skip = 0;
    type = 0;
    delete[] action_name;
    action_name = nullptr;
    delete[] callback_name;
    callback_name = nullptr;
    action_id = user_data = callback_id = 0;
    x = y = 0;
    width = height = -1;
    delete_custom_style_set();
    delete[] text;
    text = nullptr;
    style_set = nullptr;
    spare_word = 0;
    delete[] hint;
    hint = nullptr;
    enabled = 1;
    trigger_mode = 2;
    hotkey = -1;
    image_trigger_mode = 2;
    image_visible = 1;
    image = nullptr;
    row_height = 20;
    column_count = 1;
    delete[] column_ratios;
    column_ratios = nullptr;
    scrollbar_style_set = nullptr;
    cell_row = cell_column = -1;
    WM_PTM_RECORD_LIST(children, child_count).clear();
}

void WM_PTM_OBJECT_INFO::create_custom_style_set()
{
    if (!custom_style_set)
        custom_style_set = new (std::nothrow) WM_STYLE_SET();
}

void WM_PTM_OBJECT_INFO::delete_custom_style_set()
{
    delete custom_style_set;
    custom_style_set = nullptr;
}

void WM_PTM_OBJECT_INFO::set_text(const char* value)
{
    replace_text(text, value);
}
void WM_PTM_OBJECT_INFO::set_hint(const char* value)
{
    replace_text(hint, value);
}
void WM_PTM_OBJECT_INFO::set_grid_column_ratios(const char* value)
{
    replace_text(column_ratios, value);
}

// Takes over the contents of source and leaves it empty, which is how a list puts its records into
// a new array. Owned pointers change hands without being copied, so this cannot run out of memory
// halfway for them. The record's old contents are cleared first, so source must not lie among its
// children.
void WM_PTM_OBJECT_INFO::move_from(WM_PTM_OBJECT_INFO& source)
{
    if (&source == this)
        return;
    clear();
    skip = source.skip;
    type = source.type;
    action_id = source.action_id;
    user_data = source.user_data;
    callback_id = source.callback_id;
    x = source.x;
    y = source.y;
    width = source.width;
    height = source.height;
    style_set = source.style_set;
    spare_word = source.spare_word;
    enabled = source.enabled;
    trigger_mode = source.trigger_mode;
    hotkey = source.hotkey;
    image_trigger_mode = source.image_trigger_mode;
    image_visible = source.image_visible;
    image = source.image;
    row_height = source.row_height;
    column_count = source.column_count;
    scrollbar_style_set = source.scrollbar_style_set;
    cell_row = source.cell_row;
    cell_column = source.cell_column;
    action_name = std::exchange(source.action_name, nullptr);
    callback_name = std::exchange(source.callback_name, nullptr);
    text = std::exchange(source.text, nullptr);
    hint = std::exchange(source.hint, nullptr);
    column_ratios = std::exchange(source.column_ratios, nullptr);
    custom_style_set = std::exchange(source.custom_style_set, nullptr);
    // The child array itself is handed over, so the child records keep their addresses and the
    // widgets built from them need no update. Only the widgets of the moved record do.
    children = std::exchange(source.children, nullptr);
    child_count = std::exchange(source.child_count, 0);
    name = source.name;
    source.name = (const char*)nullptr;
    // This must happen before source is destroyed. The list deletes its old array right after the
    // moves, and the destructor of a record cuts off the widgets still registered under it.
    wm_ptm_record_moved(&source, this);
    source.clear();
}

// Makes a second record with its own texts, custom style set and children, all the way down. List
// entries stay borrowed: both records then point to the same style sets and image. The copy must
// live in the same layout, since the forget functions walk one layout's records only. Widgets
// built from source stay with source.
void WM_PTM_OBJECT_INFO::copy_from(const WM_PTM_OBJECT_INFO& source)
{
    if (&source == this)
        return;
    clear();
    skip = source.skip;
    type = source.type;
    action_id = source.action_id;
    user_data = source.user_data;
    callback_id = source.callback_id;
    x = source.x;
    y = source.y;
    width = source.width;
    height = source.height;
    spare_word = source.spare_word;
    enabled = source.enabled;
    trigger_mode = source.trigger_mode;
    hotkey = source.hotkey;
    image_trigger_mode = source.image_trigger_mode;
    image_visible = source.image_visible;
    row_height = source.row_height;
    column_count = source.column_count;
    cell_row = source.cell_row;
    cell_column = source.cell_column;
    style_set = source.style_set;
    scrollbar_style_set = source.scrollbar_style_set;
    image = source.image;
    replace_text(action_name, source.action_name);
    replace_text(callback_name, source.callback_name);
    replace_text(text, source.text);
    replace_text(hint, source.hint);
    replace_text(column_ratios, source.column_ratios);
    name = source.name;
    if (source.custom_style_set)
    {
        create_custom_style_set();
        if (custom_style_set)
            *custom_style_set = *source.custom_style_set;
    }
    if (source.child_count > 0)
    {
        // Child records are allocated all together or not at all. When memory runs out child_count
        // is 0, the loop does not run, and the copy has no children.
        alloc(source.child_count);
        for (INT_S32 i = 0; i < child_count; i++)
            children[i].copy_from(source.children[i]);
    }
}

void WM_PTM_OBJECT_INFO::alloc(long count)
{
    WM_PTM_RECORD_LIST(children, child_count).alloc(count);
}

// Appending moves the existing children into a new array, so pointers to child records taken
// before the call are stale after it. Widgets already built follow the move through move_from.
// Returns 0 with the list unchanged when it is full or memory runs out.
INT_U8 WM_PTM_OBJECT_INFO::create_new_object(INT_U64 new_type)
{
    return append_object(WM_PTM_RECORD_LIST(children, child_count), new_type);
}

INT_U8 WM_PTM_OBJECT_INFO::delete_object(long index)
{
    return WM_PTM_RECORD_LIST(children, child_count).remove(index);
}

// Depth first: the record itself, then each child with what lies below it; the first name found is
// returned. skip_record is passed over, but its children are still searched.
const char* WM_PTM_OBJECT_INFO::look_for_id(INT_U32 number,
                                            const WM_PTM_OBJECT_INFO* skip_record) const
{
    // Only a named id counts: a matching number without a name hides nothing below it.
    if (this != skip_record)
    {
        if (action_name && number == action_id)
            return action_name;
        if (callback_name && number == callback_id)
            return callback_name;
    }
    for (INT_S32 i = 0; i < child_count; i++)
    {
        const char* found = children[i].look_for_id(number, skip_record);
        if (found)
            return found;
    }
    return nullptr;
}

// The comparison is exact, so id_name must be in the form set_id gives: prefix, capitals and
// underscores. An action name is tried before a callback name. As 0 stands for "not found", the
// loop goes on past a child that returns 0.
INT_U32 WM_PTM_OBJECT_INFO::look_for_id(const char* id_name,
                                        const WM_PTM_OBJECT_INFO* skip_record) const
{
    if (!id_name)
        return 0;
    if (this != skip_record)
    {
        if (action_name && std::strcmp(action_name, id_name) == 0)
            return action_id;
        if (callback_name && std::strcmp(callback_name, id_name) == 0)
            return callback_id;
    }
    for (INT_S32 i = 0; i < child_count; i++)
    {
        INT_U32 found = children[i].look_for_id(id_name, skip_record);
        if (found)
            return found;
    }
    return 0;
}

// Builds an identifier from free text: "save as" with prefix "AID_" becomes AID_SAVE_AS, while
// "aid_ok" has the prefix already, in other case, and becomes AID_OK. target is overwritten
// without being freed, so the caller releases the old name first, as assign_ids does. When memory
// runs out target is null.
void WM_PTM_OBJECT_INFO::set_id(char*& target, const char* text, const char* prefix)
{
    if (!text)
        text = "";
    size_t prefix_length = std::strlen(prefix);
    bool has_prefix = strncmpi(text, prefix, (INT_S16)prefix_length) == 0;
    size_t length = std::strlen(text);
    size_t total = (has_prefix ? 0 : prefix_length) + length;
    target = new (std::nothrow) char[total + 1];
    if (!target)
        return;
    char* out = target;
    if (!has_prefix)
    {
        std::memcpy(out, prefix, prefix_length);
        out += prefix_length;
    }
    // Works byte by byte, so the result is as long as the text and fits the size computed above. A
    // letter that takes two bytes in UTF-8 becomes two underscores.
    for (size_t i = 0; i < length; i++)
    {
        unsigned char c = (unsigned char)text[i];
        if (c >= 'a' && c <= 'z')
            *out++ = (char)(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            *out++ = (char)c;
        else
            *out++ = '_';
    }
    *out = 0;
}

// Numbers are kept apart within the given page only; two pages may use the same ones. Without a
// page the names are set and numbering starts from 1 with nothing to compare against.
void WM_PTM_OBJECT_INFO::set_ids(const char* action_text, const char* callback_text,
                                 WM_PTM_PAGE_INFO* page)
{
    ID_SCOPE scope;
    if (page)
        for (INT_S32 i = 0; i < page->object_count; i++)
            scope.records.push_back(&page->objects[i]);
    assign_ids(*this, action_text, callback_text, page ? &scope : nullptr);
}

// The scope spans the widgets of all the templates given, so an id number or a name means the same
// in each of these dialogs. A null array gives an empty scope, and null slots in it are passed
// over.
void WM_PTM_OBJECT_INFO::set_ids(const char* action_text, const char* callback_text,
                                 WM_PTM_DIALOG_INFO** templates, long template_count)
{
    ID_SCOPE scope;
    for (long t = 0; templates && t < template_count; t++)
        if (templates[t])
            for (INT_S32 i = 0; i < templates[t]->object_count; i++)
                scope.records.push_back(&templates[t]->objects[i]);
    assign_ids(*this, action_text, callback_text, &scope);
}

bool WM_PTM_OBJECT_INFO::get_from_data_device(DATA_DEVICE& device)
{
    return read_record(device, 0);
}

bool WM_PTM_OBJECT_INFO::put_to_data_device(DATA_DEVICE& device)
{
    return write_record(device, 0);
}

WM_PTM_PAGE_INFO::~WM_PTM_PAGE_INFO()
{
    clear();
}

void WM_PTM_PAGE_INFO::set_name(const char* text)
{
    replace_text(name, text);
}

void WM_PTM_PAGE_INFO::clear()
{
    WM_PTM_RECORD_LIST(objects, object_count).clear();
    delete[] name;
    name = nullptr;
    background = nullptr;
    change_method = 0;
}

// Turns an old file name into an entry of the image list, since a page refers to its picture
// through that list. The new entry is the last one; its default name is replaced by the page id in
// hexadecimal, so page 31 gives "Page 1f". Only the names are set here and no picture is opened.
// Without an application record, or when the list is full, the page has no background.
void WM_PTM_PAGE_INFO::set_background_from_filename(const char* file)
{
    background = nullptr;
    if (!file || !*file)
        return;
    WM_PTM_APP_INFO* app = WM_PTM_APP_INFO::current();
    if (!app || !app->create_new_image())
        return;
    WM_PTM_IMAGE_INFO* entry = app->images[app->image_count - 1];
    char buffer[WM_PTM_NAME_SZ];
    std::snprintf(buffer, sizeof buffer, "Page %x", id);
    entry->set_name(buffer);
    entry->set_filename(file);
    background = entry;
}

// Replaces only the widget records; id, name and background of this page stay. The test for the
// same page matters, because the list is cleared before the copy and would take its own source
// with it.
void WM_PTM_PAGE_INFO::copy_objects_from(const WM_PTM_PAGE_INFO& other)
{
    if (&other == this)
        return;
    WM_PTM_RECORD_LIST(objects, object_count).clear();
    if (other.object_count <= 0)
        return;
    alloc(other.object_count);
    for (INT_S32 i = 0; i < object_count; i++)
        objects[i].copy_from(other.objects[i]);
}

void WM_PTM_PAGE_INFO::alloc(long count)
{
    WM_PTM_RECORD_LIST(objects, object_count).alloc(count);
}

INT_U8 WM_PTM_PAGE_INFO::create_new_object(INT_U64 new_type)
{
    return append_object(WM_PTM_RECORD_LIST(objects, object_count), new_type);
}

INT_U8 WM_PTM_PAGE_INFO::delete_object(long index)
{
    return WM_PTM_RECORD_LIST(objects, object_count).remove(index);
}

// Called when the page array of an area is rebuilt. The widget array goes over as a whole, so its
// records keep their addresses and the widgets built from them need no new reference. The id moves
// too and stays the key by which setup_page finds the page.
void WM_PTM_PAGE_INFO::move_from(WM_PTM_PAGE_INFO& source)
{
    if (&source == this)
        return;
    clear();
    id = source.id;
    name = std::exchange(source.name, nullptr);
    background = source.background;
    change_method = source.change_method;
    spare_text = source.spare_text;
    objects = std::exchange(source.objects, nullptr);
    object_count = std::exchange(source.object_count, 0);
}

bool WM_PTM_PAGE_INFO::get_from_data_device(DATA_DEVICE& device)
{
    clear();
    const INT_U16 v = version();
    if (!device.read_whole(id) || !get_text(device, name))
        return false;
    if (v >= 17)
    {
        INT_S32 index = -1;
        if (!device.read_whole(index) || !device.read_whole(change_method))
            return false;
        WM_PTM_APP_INFO* app = resolving_app();
        // at gives null for -1 and for an index past the end, so a page without a background and
        // one with a bad index both end up with none, and the read goes on.
        background = app ? image_list(*app).at(index) : nullptr;
        if (v >= 26 && !get_record(device, spare_text))
            return false;
        return read_object_list(device, objects, object_count, 0);
    }
    char* file = nullptr;
    if (!get_text(device, file))
        return false;
    if (file && pending_backgrounds)
    {
        // Named once the whole application record, image list included, has been read.
        try
        {
            // On success the queue owns file. If the vector cannot grow, the text still belongs to
            // this function, so it is freed here and the exception becomes an ordinary read
            // failure.
            pending_backgrounds->push_back({this, file});
        }
        catch (...)
        {
            delete[] file;
            device.failed = true;
            return false;
        }
    }
    else
    {
        set_background_from_filename(file);
        delete[] file;
    }
    return read_object_list(device, objects, object_count, 0);
}

bool WM_PTM_PAGE_INFO::put_to_data_device(DATA_DEVICE& device)
{
    WM_PTM_APP_INFO* app = resolving_app();
    // The position is worked out at the moment of writing, so sorting or deleting entries since
    // the load does no harm. -1 is written for no background, and also for one that is not in this
    // record's list.
    INT_S32 index = app ? image_list(*app).index_of(background) : -1;
    return device.write_whole(id) && put_text(device, name) && device.write_whole(index) &&
           device.write_whole(change_method) && put_record(device, spare_text) &&
           write_object_list(device, objects, object_count, 0);
}

WM_PTM_AREA_INFO::~WM_PTM_AREA_INFO()
{
    clear();
}

void WM_PTM_AREA_INFO::set_name(const char* text)
{
    replace_text(name, text);
}

void WM_PTM_AREA_INFO::clear()
{
    delete[] name;
    name = nullptr;
    x = y = 0;
    width = 800;
    height = 600;
    spare_index = -1;
    WM_PTM_RECORD_LIST(pages, page_count).clear();
}

void WM_PTM_AREA_INFO::alloc(long count)
{
    WM_PTM_RECORD_LIST(pages, page_count).alloc(count);
}

// The page array is rebuilt by the append, so earlier pointers to pages of this area are stale
// afterwards. The new page is the last one; it gets its id after its default name.
INT_U8 WM_PTM_AREA_INFO::create_new_page()
{
    WM_PTM_PAGE_INFO* added = WM_PTM_RECORD_LIST(pages, page_count).append_named("Page %d");
    if (!added)
        return 0;
    added->id = get_unique_id();
    return 1;
}

INT_U8 WM_PTM_AREA_INFO::delete_page(long index)
{
    return WM_PTM_RECORD_LIST(pages, page_count).remove(index);
}

void WM_PTM_AREA_INFO::move_from(WM_PTM_AREA_INFO& source)
{
    if (&source == this)
        return;
    clear();
    name = std::exchange(source.name, nullptr);
    x = source.x;
    y = source.y;
    width = source.width;
    height = source.height;
    spare_index = source.spare_index;
    pages = std::exchange(source.pages, nullptr);
    page_count = std::exchange(source.page_count, 0);
}

bool WM_PTM_AREA_INFO::get_from_data_device(DATA_DEVICE& device)
{
    clear();
    if (!get_text(device, name) || !device.read_whole(x) || !device.read_whole(y) ||
        !device.read_whole(width) || !device.read_whole(height) || !device.read_whole(spare_index))
        return false;
    INT_S32 wanted = 0;
    if (!get_count(device, wanted, MIN_RECORD_BYTES) ||
        !WM_PTM_RECORD_LIST(pages, page_count).read(device, wanted, get_record))
        return false;
    // Versions 8 to 17 have two more bytes after the page list. They are read and thrown away so
    // that the next area starts at the right place in the stream.
    const INT_U16 v = version();
    if (v >= 8 && v <= 17)
    {
        INT_U8 dropped[2];
        if (!device.read_whole(dropped[0]) || !device.read_whole(dropped[1]))
            return false;
    }
    return true;
}

bool WM_PTM_AREA_INFO::put_to_data_device(DATA_DEVICE& device)
{
    if (!put_text(device, name) || !device.write_whole(x) || !device.write_whole(y) ||
        !device.write_whole(width) || !device.write_whole(height) ||
        !device.write_whole(spare_index))
        return false;
    return WM_PTM_RECORD_LIST(pages, page_count).write(device, put_record);
}

WM_PTM_DIALOG_INFO::~WM_PTM_DIALOG_INFO()
{
    clear();
}

void WM_PTM_DIALOG_INFO::set_name(const char* text)
{
    replace_text(name, text);
}
void WM_PTM_DIALOG_INFO::set_title(const char* text)
{
    replace_text(title, text);
}

void WM_PTM_DIALOG_INFO::clear()
{
    delete[] name;
    name = nullptr;
    delete[] title;
    title = nullptr;
    x = y = -1;
    width = height = 200;
    WM_PTM_RECORD_LIST(objects, object_count).clear();
}

void WM_PTM_DIALOG_INFO::alloc(long count)
{
    WM_PTM_RECORD_LIST(objects, object_count).alloc(count);
}

INT_U8 WM_PTM_DIALOG_INFO::create_new_object(INT_U64 new_type)
{
    return append_object(WM_PTM_RECORD_LIST(objects, object_count), new_type);
}

INT_U8 WM_PTM_DIALOG_INFO::delete_object(long index)
{
    return WM_PTM_RECORD_LIST(objects, object_count).remove(index);
}

bool WM_PTM_DIALOG_INFO::get_from_data_device(DATA_DEVICE& device)
{
    clear();
    return get_text(device, name) && get_text(device, title) && device.read_whole(x) &&
           device.read_whole(y) && device.read_whole(width) && device.read_whole(height) &&
           read_object_list(device, objects, object_count, 0);
}

bool WM_PTM_DIALOG_INFO::put_to_data_device(DATA_DEVICE& device)
{
    return put_text(device, name) && put_text(device, title) && device.write_whole(x) &&
           device.write_whole(y) && device.write_whole(width) && device.write_whole(height) &&
           write_object_list(device, objects, object_count, 0);
}

// During a read or write the record being transferred comes first, so that indexes in a layout
// still being loaded do not resolve against the one in use. At other times it is the layout of the
// registered manager, or null when there is none.
WM_PTM_APP_INFO* WM_PTM_APP_INFO::current()
{
    if (active_app)
        return active_app;
    return WM_PTM_OBJECT_INFO::ptm ? &WM_PTM_OBJECT_INFO::ptm->app_info : nullptr;
}

WM_PTM_APP_INFO::WM_PTM_APP_INFO()
{
    clear();
}

WM_PTM_APP_INFO::~WM_PTM_APP_INFO()
{
    // Without this a record destroyed while it is the active one would stay reachable through
    // current.
    if (active_app == this)
        active_app = nullptr;
    clear_areas();
    clear_style_sets();
    clear_fonts();
    clear_colours();
    clear_images();
    clear_constants();
    clear_dialogs();
    delete[] name;
    name = nullptr;
}

void WM_PTM_APP_INFO::set_name(const char* text)
{
    replace_text(name, text);
}

// Areas go before the lists that their pages and widgets borrow from. Dialog templates go last, so
// while style sets and images are being destroyed, the forget functions still find the dialog
// widgets and take the entries from them. The scalars are then set to the values that older files
// rely on for fields they do not store.
void WM_PTM_APP_INFO::clear()
{
    clear_areas();
    clear_style_sets();
    clear_fonts();
    clear_colours();
    clear_images();
    clear_constants();
    clear_dialogs();
    delete[] name;
    name = nullptr;
    width = 800;
    height = 600;
    fullscreen = 0;
    show_logo = 0;
    spare_flag_1 = spare_flag_2 = 1;
    background_colour = COLOUR_GREY;
    object_effects_delay = 200;
    system_default_shading_type = 6;
    dark_shading_colour = COLOUR_DARK_GREY;
    light_shading_colour = COLOUR_WHITE;
    border_colour = COLOUR_BLACK;
    outline_colour = COLOUR_YELLOW;
    fade_first_page = 0;
    transition_ms = 700;
    page_change_method = 10;
    menu_mode = 0;
    // Copies of the widget classes' defaults as they are at this moment; a later change of those
    // statics does not reach this record. Files before version 25 replace the flags of the menu
    // and list box effects and keep the rest of these values.
    menu_effect_info = WM_MENU::default_menu_effect_info;
    list_box_effect_info = WM_LIST_BOX::default_list_box_effect_info;
    dialog_effect_info = WM_DIALOG::default_dialog_effect_info;
    hint_style_set.shading_type = (SCROBJ_SHADING_TYPE)3;
    hint_style_set.fg_colour = COLOUR_BLACK;
    hint_style_set.bg_colour = COLOUR(0xFFFFD000u);
    hint_style_set.fading_colour = COLOUR(0xFFFF0000u);
    hint_style_set.ssf = 0x10B;
    hint_style_set.shading_flags = 15;
    dialog_style_set.fg_colour = COLOUR_BLUE;
    dialog_style_set.bg_colour = COLOUR_GREY;
    title_style_set.fg_colour = COLOUR_BLACK;
    title_style_set.bg_colour = COLOUR_RED;
    object_style_set.fg_colour = COLOUR_BLACK;
    object_style_set.bg_colour = COLOUR_GREY;
    object_style_set.highlight_colour = COLOUR_RED;
    object_style_set.highlight_text_colour = COLOUR_BLACK;
    object_style_set.ssf = 1;
    grey_background = 1;
    darken_background = 0;
    drag_contents = 1;
    default_can_drag = 1;
}

// The list operations: each list is a WM_PTM_RECORD_LIST over its two members; destroying a
// style-set or image entry takes it from its borrowers first.
void WM_PTM_APP_INFO::clear_areas()
{
    WM_PTM_RECORD_LIST(areas, area_count).clear();
}
void WM_PTM_APP_INFO::clear_style_sets()
{
    style_set_list(*this).clear();
}
void WM_PTM_APP_INFO::clear_fonts()
{
    WM_PTM_RECORD_LIST(fonts, font_count).clear();
}
void WM_PTM_APP_INFO::clear_colours()
{
    WM_PTM_RECORD_LIST(colours, colour_count).clear();
}
void WM_PTM_APP_INFO::clear_images()
{
    image_list(*this).clear();
}
void WM_PTM_APP_INFO::clear_constants()
{
    WM_PTM_RECORD_LIST(constants, constant_count).clear();
}
void WM_PTM_APP_INFO::clear_dialogs()
{
    WM_PTM_RECORD_LIST(dialogs, dialog_count).clear();
}

void WM_PTM_APP_INFO::alloc_areas(long count)
{
    WM_PTM_RECORD_LIST(areas, area_count).alloc(count);
}
long WM_PTM_APP_INFO::alloc_style_sets(long count)
{
    style_set_list(*this).alloc(count);
    return style_set_count;
}
void WM_PTM_APP_INFO::alloc_fonts(long count)
{
    WM_PTM_RECORD_LIST(fonts, font_count).alloc(count);
}
void WM_PTM_APP_INFO::alloc_colours(long count)
{
    WM_PTM_RECORD_LIST(colours, colour_count).alloc(count);
}
void WM_PTM_APP_INFO::alloc_images(long count)
{
    image_list(*this).alloc(count);
}
void WM_PTM_APP_INFO::alloc_constants(long count)
{
    WM_PTM_RECORD_LIST(constants, constant_count).alloc(count);
}
void WM_PTM_APP_INFO::alloc_dialogs(long count)
{
    WM_PTM_RECORD_LIST(dialogs, dialog_count).alloc(count);
}

INT_U8 WM_PTM_APP_INFO::create_new_area()
{
    return WM_PTM_RECORD_LIST(areas, area_count).append_named("Area %d") ? 1 : 0;
}
INT_U8 WM_PTM_APP_INFO::create_new_style_set()
{
    return style_set_list(*this).append_named("Style Set %d") ? 1 : 0;
}
INT_U8 WM_PTM_APP_INFO::create_new_font()
{
    return WM_PTM_RECORD_LIST(fonts, font_count).append_named("Font %d") ? 1 : 0;
}
INT_U8 WM_PTM_APP_INFO::create_new_colour()
{
    return WM_PTM_RECORD_LIST(colours, colour_count).append_named("Colour %d") ? 1 : 0;
}
INT_U8 WM_PTM_APP_INFO::create_new_image()
{
    return image_list(*this).append_named("Image %d") ? 1 : 0;
}
INT_U8 WM_PTM_APP_INFO::create_new_constant()
{
    return WM_PTM_RECORD_LIST(constants, constant_count).append_named("Constant %d") ? 1 : 0;
}
INT_U8 WM_PTM_APP_INFO::create_new_dialog()
{
    return WM_PTM_RECORD_LIST(dialogs, dialog_count).append_named("Dialog %d") ? 1 : 0;
}

INT_U8 WM_PTM_APP_INFO::delete_area(long index)
{
    return WM_PTM_RECORD_LIST(areas, area_count).remove(index);
}
INT_U8 WM_PTM_APP_INFO::delete_style_set(long index)
{
    return style_set_list(*this).remove(index);
}
INT_U8 WM_PTM_APP_INFO::delete_font(long index)
{
    return WM_PTM_RECORD_LIST(fonts, font_count).remove(index);
}
INT_U8 WM_PTM_APP_INFO::delete_colour(long index)
{
    return WM_PTM_RECORD_LIST(colours, colour_count).remove(index);
}
INT_U8 WM_PTM_APP_INFO::delete_image(long index)
{
    return image_list(*this).remove(index);
}
INT_U8 WM_PTM_APP_INFO::delete_constant(long index)
{
    return WM_PTM_RECORD_LIST(constants, constant_count).remove(index);
}
INT_U8 WM_PTM_APP_INFO::delete_dialog(long index)
{
    return WM_PTM_RECORD_LIST(dialogs, dialog_count).remove(index);
}

// Sorting reorders the pointers and leaves the entries where they are, so borrowed pointers stay
// good, and the indexes are worked out anew at the next save. The plain list without a forget
// function is enough for style sets and images here because no entry is destroyed. Areas and
// dialog templates keep their order.
void WM_PTM_APP_INFO::sort_lists()
{
    WM_PTM_RECORD_LIST(style_sets, style_set_count).sort_by_name();
    WM_PTM_RECORD_LIST(fonts, font_count).sort_by_name();
    WM_PTM_RECORD_LIST(colours, colour_count).sort_by_name();
    WM_PTM_RECORD_LIST(images, image_count).sort_by_name();
    WM_PTM_RECORD_LIST(constants, constant_count).sort_by_name();
}

// The lists are exchanged by pointer together with the areas and dialogs that borrow from them, so
// each borrowed pointer still leads into its own record's lists. Widget records keep their
// addresses, so built widgets stay attached. A member added to the class has to be added here too,
// or it stays behind.
void WM_PTM_APP_INFO::swap_contents(WM_PTM_APP_INFO& other)
{
    std::swap(name, other.name);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(fullscreen, other.fullscreen);
    std::swap(show_logo, other.show_logo);
    std::swap(spare_flag_1, other.spare_flag_1);
    std::swap(spare_flag_2, other.spare_flag_2);
    std::swap(background_colour, other.background_colour);
    std::swap(object_effects_delay, other.object_effects_delay);
    std::swap(system_default_shading_type, other.system_default_shading_type);
    std::swap(dark_shading_colour, other.dark_shading_colour);
    std::swap(light_shading_colour, other.light_shading_colour);
    std::swap(border_colour, other.border_colour);
    std::swap(outline_colour, other.outline_colour);
    std::swap(fade_first_page, other.fade_first_page);
    std::swap(transition_ms, other.transition_ms);
    std::swap(page_change_method, other.page_change_method);
    std::swap(menu_mode, other.menu_mode);
    std::swap(menu_effect_info, other.menu_effect_info);
    std::swap(list_box_effect_info, other.list_box_effect_info);
    std::swap(dialog_effect_info, other.dialog_effect_info);
    WM_STYLE_SET* mine[4] = {&hint_style_set, &dialog_style_set, &title_style_set,
                             &object_style_set};
    WM_STYLE_SET* theirs[4] = {&other.hint_style_set, &other.dialog_style_set,
                               &other.title_style_set, &other.object_style_set};
    for (int i = 0; i < 4; i++)
    {
        WM_STYLE_SET held(*mine[i]);
        *mine[i] = *theirs[i];
        *theirs[i] = held;
    }
    std::swap(grey_background, other.grey_background);
    std::swap(darken_background, other.darken_background);
    std::swap(drag_contents, other.drag_contents);
    std::swap(default_can_drag, other.default_can_drag);
    std::swap(areas, other.areas);
    std::swap(area_count, other.area_count);
    std::swap(style_sets, other.style_sets);
    std::swap(style_set_count, other.style_set_count);
    std::swap(fonts, other.fonts);
    std::swap(font_count, other.font_count);
    std::swap(colours, other.colours);
    std::swap(colour_count, other.colour_count);
    std::swap(images, other.images);
    std::swap(image_count, other.image_count);
    std::swap(constants, other.constants);
    std::swap(constant_count, other.constant_count);
    std::swap(dialogs, other.dialogs);
    std::swap(dialog_count, other.dialog_count);
}

// The order of the fields is the file format and changes with the version, so a field can only be
// added behind a new version test. On failure the record keeps what was read up to that point. The
// two scope objects come first: nested records need this record as the one to resolve against, and
// old page backgrounds need a queue.
bool WM_PTM_APP_INFO::get_from_data_device(DATA_DEVICE& device)
{
    ACTIVE_APP scope(this);
    PENDING_SCOPE pending;
    clear();
    wm_ptm_report_progress();
    const INT_U16 v = version();
    if (!get_text(device, name) || !device.read_whole(width) || !device.read_whole(height) ||
        !device.read_whole(fullscreen) || !device.read_whole(fade_first_page) ||
        !device.read_whole(transition_ms))
        return false;
    if (v >= 17)
    {
        if (!device.read_whole(page_change_method))
            return false;
    }
    else
        page_change_method = 10;
    if (!get_colour(device, background_colour) || !get_colour(device, dark_shading_colour) ||
        !get_colour(device, light_shading_colour))
        return false;
    wm_ptm_report_progress();

    // Before version 8 the styles are plain colours, and there are no resource lists: the areas
    // follow at once and end the record, apart from a shading type from version 1 on. The lists
    // stay empty after clear, and resolve then adds an image entry for each page background that
    // was named.
    if (v < 8)
    {
        if (!get_colour(device, dialog_style_set.bg_colour) ||
            !get_colour(device, dialog_style_set.fg_colour) ||
            !get_colour(device, title_style_set.bg_colour) ||
            !get_colour(device, title_style_set.fg_colour) ||
            !get_colour(device, object_style_set.bg_colour) ||
            !get_colour(device, object_style_set.fg_colour) ||
            !get_colour(device, object_style_set.highlight_colour) ||
            !get_colour(device, object_style_set.highlight_text_colour) ||
            !device.read_whole(grey_background))
            return false;
        wm_ptm_report_progress();
        if (!read_areas(device, *this, false))
            return false;
        if (v >= 1 && !device.read_whole(system_default_shading_type))
            return false;
        pending.resolve();
        wm_ptm_report_progress();
        return true;
    }

    if (!device.read_whole(show_logo))
        return false;
    if (v >= 23 && (!device.read_whole(spare_flag_1) || !device.read_whole(spare_flag_2)))
        return false;
    if (!device.read_whole(object_effects_delay) ||
        !device.read_whole(system_default_shading_type) || !get_colour(device, border_colour) ||
        !get_colour(device, outline_colour))
        return false;
    if (v <= 17)
    {
        // These two bytes exist up to version 17. They are consumed only to keep the fields after
        // them aligned.
        INT_U8 dropped[2];
        if (!device.read_whole(dropped[0]) || !device.read_whole(dropped[1]))
            return false;
    }
    if (!device.read_whole(menu_mode))
        return false;
    if (v >= 25)
    {
        if (!get_effect(device, menu_effect_info) || !get_effect(device, list_box_effect_info))
            return false;
    }
    else if (!get_old_effect(device, menu_effect_info) ||
             !get_old_effect(device, list_box_effect_info))
        return false;
    if (!get_style_set(device, hint_style_set))
        return false;
    if (v >= 25 && !get_effect(device, dialog_effect_info))
        return false;
    if (!get_style_set(device, dialog_style_set) || !get_style_set(device, title_style_set) ||
        !get_style_set(device, object_style_set) || !device.read_whole(drag_contents))
        return false;
    if (v >= 25 && !device.read_whole(default_can_drag))
        return false;
    if (!device.read_whole(grey_background))
        return false;
    if (v >= 18 && !device.read_whole(darken_background))
        return false;
    wm_ptm_report_progress();
    // In version 8 the areas stand before the resource lists. Reading the image list below
    // replaces what is in it, so a background named while the areas are read would be lost; the
    // queue holds it until after that.
    if (v == 8 && !read_areas(device, *this, false))
        return false;
    wm_ptm_report_progress();

    // These lists must be read before the dialog templates, whose widgets refer to style sets and
    // images by index: an index is turned into a pointer as soon as its record is read.
    if (!read_list(device, style_set_list(*this), MIN_STYLE_SET_BYTES) ||
        !read_list(device, WM_PTM_RECORD_LIST(fonts, font_count), MIN_RECORD_BYTES) ||
        !read_list(device, WM_PTM_RECORD_LIST(colours, colour_count), MIN_RECORD_BYTES) ||
        !read_list(device, image_list(*this), MIN_RECORD_BYTES) ||
        !read_list(device, WM_PTM_RECORD_LIST(constants, constant_count), MIN_RECORD_BYTES))
        return false;
    if (v >= 24 && !read_list(device, WM_PTM_RECORD_LIST(dialogs, dialog_count), MIN_RECORD_BYTES))
        return false;
    wm_ptm_report_progress();
    // From version 9 on the areas come last, when the lists their widgets point into are complete.
    // Here the loading callback is told before each area, unlike in the older layouts.
    if (v >= 9 && !read_areas(device, *this, true))
        return false;
    // The image list is final now, so the waiting backgrounds can be appended to it. From version
    // 17 on pages store an index and the queue is empty.
    pending.resolve();
    wm_ptm_report_progress();
    return true;
}

// Writes the newest form only, in the order get_from_data_device reads it for version 25 and
// later: a change here needs the same change there. The active record is set so that pages and
// widgets turn their pointers into indexes of this record's own lists.
bool WM_PTM_APP_INFO::put_to_data_device(DATA_DEVICE& device)
{
    ACTIVE_APP scope(this);
    if (!put_text(device, name) || !device.write_whole(width) || !device.write_whole(height) ||
        !device.write_whole(fullscreen) || !device.write_whole(fade_first_page) ||
        !device.write_whole(transition_ms) || !device.write_whole(page_change_method) ||
        !put_colour(device, background_colour) || !put_colour(device, dark_shading_colour) ||
        !put_colour(device, light_shading_colour) || !device.write_whole(show_logo) ||
        !device.write_whole(spare_flag_1) || !device.write_whole(spare_flag_2) ||
        !device.write_whole(object_effects_delay) ||
        !device.write_whole(system_default_shading_type) || !put_colour(device, border_colour) ||
        !put_colour(device, outline_colour) || !device.write_whole(menu_mode) ||
        !put_effect(device, menu_effect_info) || !put_effect(device, list_box_effect_info) ||
        !put_record(device, hint_style_set) || !put_effect(device, dialog_effect_info) ||
        !put_record(device, dialog_style_set) || !put_record(device, title_style_set) ||
        !put_record(device, object_style_set) || !device.write_whole(drag_contents) ||
        !device.write_whole(default_can_drag) || !device.write_whole(grey_background) ||
        !device.write_whole(darken_background))
        return false;
    // Dialogs and areas come after the lists they refer to, because the reader resolves each index
    // at once. Each list writes its count first. Nothing is destroyed, so plain lists do for style
    // sets and images as well.
    return WM_PTM_RECORD_LIST(style_sets, style_set_count).write(device, put_record) &&
           WM_PTM_RECORD_LIST(fonts, font_count).write(device, put_record) &&
           WM_PTM_RECORD_LIST(colours, colour_count).write(device, put_record) &&
           WM_PTM_RECORD_LIST(images, image_count).write(device, put_record) &&
           WM_PTM_RECORD_LIST(constants, constant_count).write(device, put_record) &&
           WM_PTM_RECORD_LIST(dialogs, dialog_count).write(device, put_record) &&
           WM_PTM_RECORD_LIST(areas, area_count).write(device, put_record);
}

// ---- Private operations ------------------------------------------------------------------------

// The object list of a page, dialog template or parent record, read at the given nesting depth.
bool read_object_list(DATA_DEVICE& device, WM_PTM_OBJECT_INFO*& array, INT_S32& count, int depth)
{
    INT_S32 wanted = 0;
    if (!get_count(device, wanted, MIN_OBJECT_BYTES))
        return false;
    // Reading is recursive, and a damaged file could nest until the stack runs out. An empty list
    // passes at each depth. With a limit of 3, a page's list is at depth 0, children are at 1 and
    // grandchildren at 2, and a list at depth 3 must be empty.
    if (wanted > 0 && depth >= WM_PTM_MAX_OBJECT_DEPTH)
    {
        device.failed = true;
        return false;
    }
    return WM_PTM_RECORD_LIST(array, count)
        .read(device, wanted, [depth](DATA_DEVICE& from, WM_PTM_OBJECT_INFO& record) {
            return record.read_record(from, depth + 1);
        });
}

// The object list written at the given nesting depth: a list the reader would refuse for its
// depth is refused here too, so that no save succeeds with a layout that cannot be loaded.
bool write_object_list(DATA_DEVICE& device, WM_PTM_OBJECT_INFO* array, INT_S32 count, int depth)
{
    if (count > 0 && depth >= WM_PTM_MAX_OBJECT_DEPTH)
    {
        device.failed = true;
        return false;
    }
    return WM_PTM_RECORD_LIST(array, count)
        .write(device, [depth](DATA_DEVICE& to, WM_PTM_OBJECT_INFO& record) {
            // The state of the device is set from the record's result, so a record refused for its
            // depth further down leaves the device failed and the whole save reports failure.
            bool ok = record.write_record(to, depth + 1);
            to.failed = !ok;
            return ok;
        });
}

// Starts from the defaults of clear, and each version test below either reads a field or leaves
// its default. depth is that of the record's own child list. name is reset here because clear does
// not touch it, and records before version 8 store none.
bool WM_PTM_OBJECT_INFO::read_record(DATA_DEVICE& device, int depth)
{
    clear();
    name = (const char*)nullptr;
    const INT_U16 v = version();
    if (v < 8)
        return read_old_form(device, v, depth);

    if (v >= 22 && !device.read_whole(skip))
        return false;
    if (v >= 27)
    {
        if (!get_u64(device, type))
            return false;
    }
    else if (v >= 13)
    {
        INT_U32 low = 0;
        if (!device.read_whole(low))
            return false;
        type = low;
    }
    else
    {
        INT_S32 kind = 0;
        if (!device.read_whole(kind))
            return false;
        // The type has three forms: 64 bits from version 27, 32 bits from 13 to 26, and before
        // that a small kind number that type_of_kind translates.
        type = type_of_kind(kind);
    }
    if (!get_text(device, action_name) || !device.read_whole(action_id) ||
        !device.read_whole(user_data) || !get_text(device, callback_name) ||
        !device.read_whole(callback_id) || !device.read_whole(x) || !device.read_whole(y) ||
        !device.read_whole(width) || !device.read_whole(height))
        return false;
    if (v >= 11 && v <= 17)
    {
        INT_S32 dropped = 0;
        if (!device.read_whole(dropped))
            return false;
    }
    INT_U8 has_style = 0;
    if (!device.read_whole(has_style))
        return false;
    // A flag byte tells whether a style of the record's own follows. It is read into a set the
    // record owns and comes before the shared style_set when the widget is built. Without memory
    // for the set the read has to stop, as the bytes of the style could not be stepped over.
    if (has_style)
    {
        create_custom_style_set();
        if (!custom_style_set || !get_style_set(device, *custom_style_set))
        {
            device.failed = true;
            return false;
        }
    }
    if (!get_text(device, text))
        return false;
    if (v >= 26)
    {
        if (!get_record(device, name))
            return false;
    }
    else
        name = text ? text : "";

    WM_PTM_APP_INFO* app = resolving_app();
    INT_S32 index = -1;
    if (!device.read_whole(index))
        return false;
    style_set = app ? style_set_list(*app).at(index) : nullptr;
    if (v >= 21 && !device.read_whole(spare_word))
        return false;
    if (!get_text(device, hint) || !device.read_whole(enabled))
        return false;
    if (v >= 12)
    {
        if (!device.read_whole(trigger_mode))
            return false;
    }
    else
    {
        INT_S32 kind = 0;
        if (!device.read_whole(kind))
            return false;
        trigger_mode = trigger_of_kind(kind);
    }
    // The hotkey is stored only when there is one. In the other case, and before version 19, it
    // keeps the -1 that clear gave it, which stands for none.
    if (v >= 19)
    {
        INT_U8 has_hotkey = 0;
        if (!device.read_whole(has_hotkey))
            return false;
        if (has_hotkey && !device.read_whole(hotkey))
            return false;
    }
    if (v >= 12)
    {
        if (!device.read_whole(image_trigger_mode))
            return false;
    }
    else
    {
        INT_S32 kind = 0;
        if (!device.read_whole(kind))
            return false;
        image_trigger_mode = trigger_of_kind(kind);
    }
    if (!device.read_whole(image_visible))
        return false;
    if (v >= 17)
    {
        if (!device.read_whole(index))
            return false;
        image = app ? image_list(*app).at(index) : nullptr;
    }
    // The grid fields exist from version 21. Older records keep one column and a row height of 20.
    // The second style index uses the same list as style_set, and one outside the list gives null.
    if (v >= 21)
    {
        if (!device.read_whole(row_height) || !device.read_whole(column_count) ||
            !get_text(device, column_ratios) || !device.read_whole(index))
            return false;
        scrollbar_style_set = app ? style_set_list(*app).at(index) : nullptr;
    }
    if (v >= 20 && (!device.read_whole(cell_row) || !device.read_whole(cell_column)))
        return false;
    // The children come last, so the record's own fields are complete before the first child is
    // read. depth goes on unchanged; read_object_list adds the step for the records inside.
    return read_object_list(device, children, child_count, depth);
}

bool WM_PTM_OBJECT_INFO::read_old_form(DATA_DEVICE& device, INT_U16 v, int depth)
{
    // Old records carry their look in their own fields and not in a shared style, so it goes into
    // a custom style set. The form has a common part, then a part for labels or for buttons, then
    // the children. An image record has no part of its own and goes straight to its children.
    create_custom_style_set();
    if (!custom_style_set)
    {
        device.failed = true;
        return false;
    }
    WM_STYLE_SET& style = *custom_style_set;
    INT_S32 kind = 0, shading = 0;
    if (!device.read_whole(kind))
        return false;
    type = type_of_kind(kind);
    if (!device.read_whole(shading))
        return false;
    style.shading_type = (SCROBJ_SHADING_TYPE)shading;
    if (!device.read_whole(action_id) || !device.read_whole(user_data) ||
        !device.read_whole(callback_id) || !device.read_whole(style.visible) ||
        !device.read_whole(x) || !device.read_whole(y) || !device.read_whole(width) ||
        !device.read_whole(height))
        return false;
    if (v >= 2 && (!get_text(device, action_name) || !get_text(device, callback_name)))
        return false;

    if (type == WM_OBJECT_TYPE_SCRIPT)
    {
        INT_U16 flags = 0;
        if (!get_text(device, text) || !get_colour(device, style.bg_colour) ||
            !get_colour(device, style.fg_colour) || !get_colour(device, style.fading_colour) ||
            !device.read_whole(flags) || !device.read_whole(style.shading_flags))
            return false;
        if (v >= 6 && (!device.read_whole(style.font_id) || !device.read_whole(style.font_x_sz) ||
                       !device.read_whole(style.font_y_sz)))
            return false;
        // A new style set starts with its constructor's flags. They are cleared because the old
        // flags describe the look completely: a flag that is off must not leave a default bit on.
        style.ssf = 0;
        style.ssef = 0;
        for (const auto& bit : old_label_flags)
            if (flags & bit[0])
                style.ssf |= bit[1];
    }
    else if (type == WM_OBJECT_TYPE_BUTTON)
    {
        if (!get_text(device, text))
            return false;
        if (v == 7 && !get_text(device, hint))
            return false;
        if (!get_colour(device, style.bg_colour) || !get_colour(device, style.fg_colour) ||
            !get_colour(device, style.fading_colour) || !get_colour(device, style.active_colour) ||
            !get_colour(device, style.highlight_colour) ||
            !get_colour(device, style.highlight_text_colour))
            return false;
        INT_S32 unused = 0;
        if (!device.read_whole(unused))
            return false;
        INT_U32 flags = 0;
        // The flags are 32 bits wide from version 5 on and 16 bits before. Both end up in one
        // 32-bit word, so the same tables serve; the rows from 0x10000 up cannot match for the
        // short form.
        if (v >= 5)
        {
            if (!device.read_whole(flags))
                return false;
        }
        else
        {
            INT_U16 short_flags = 0;
            if (!device.read_whole(short_flags))
                return false;
            flags = short_flags;
        }
        INT_U8 dropped = 0, indent = 0;
        if (!device.read_whole(style.shading_flags) || !device.read_whole(dropped) ||
            !device.read_whole(indent))
            return false;
        if (v >= 3)
        {
            // Old files name the skin images but not their folder, so the folder is set to
            // "buttons" under $DATA. The name is cut to 255 characters, and the temporary text is
            // freed once the style set has been given it.
            char* base = nullptr;
            if (!get_text(device, base))
                return false;
            if (base && std::strlen(base) > 255)
                base[255] = 0;
            style.set_image_base_string(base);
            delete[] base;
            FOLDER buttons("$DATA");
            buttons.move_down("buttons");
            char path[FOLDER::LOCATION_SIZE] = "";
            buttons.get(path, nullptr);
            std::snprintf(style.image_path, sizeof style.image_path, "%s", path);
        }
        if (v >= 4 && !device.read_whole(enabled))
            return false;
        if (v >= 6 && (!device.read_whole(style.font_id) || !device.read_whole(style.font_x_sz) ||
                       !device.read_whole(style.font_y_sz)))
            return false;
        style.ssf = 0;
        style.ssef = 0;
        for (const auto& bit : old_button_ssf)
            if (flags & bit[0])
                style.ssf |= bit[1];
        for (const auto& bit : old_button_ssef)
            if (flags & bit[0])
                style.ssef |= bit[1];
        // The flag's result depends on the top bit of the shading flags, tested as the sign of a
        // 16-bit number: 0x8000 is negative and adds 0x3, while 0x7FFF is positive and adds 0x5.
        if (flags & 0x200)
            style.ssf |= ((INT_S16)style.shading_flags < 0) ? 0x3 : 0x5;
        if (indent)
            style.ssef |= ssef_indent_when_active;
    }
    return read_object_list(device, children, child_count, depth);
}

bool WM_PTM_OBJECT_INFO::write_record(DATA_DEVICE& device, int depth)
{
    WM_PTM_APP_INFO* app = resolving_app();
    // Pointers become positions in the lists of the active record. The third style set is written
    // as 2; after sort_lists it may be written as another number, and a reader still finds the
    // same entry. A null pointer, or an entry outside the list, becomes -1.
    INT_S32 style_index = app ? style_set_list(*app).index_of(style_set) : -1;
    INT_S32 image_index = app ? image_list(*app).index_of(image) : -1;
    INT_S32 scrollbar_index = app ? style_set_list(*app).index_of(scrollbar_style_set) : -1;
    INT_U8 has_style = custom_style_set ? 1 : 0;
    // -1 means no hotkey. Only the flag byte is then written, and the reader skips the number in
    // the same way.
    INT_U8 has_hotkey = hotkey != -1 ? 1 : 0;
    if (!device.write_whole(skip) || !put_u64(device, type) || !put_text(device, action_name) ||
        !device.write_whole(action_id) || !device.write_whole(user_data) ||
        !put_text(device, callback_name) || !device.write_whole(callback_id) ||
        !device.write_whole(x) || !device.write_whole(y) || !device.write_whole(width) ||
        !device.write_whole(height) || !device.write_whole(has_style))
        return false;
    if (has_style && !put_record(device, *custom_style_set))
        return false;
    if (!put_text(device, text) || !put_record(device, name) || !device.write_whole(style_index) ||
        !device.write_whole(spare_word) || !put_text(device, hint) ||
        !device.write_whole(enabled) || !device.write_whole(trigger_mode) ||
        !device.write_whole(has_hotkey))
        return false;
    if (has_hotkey && !device.write_whole(hotkey))
        return false;
    return device.write_whole(image_trigger_mode) && device.write_whole(image_visible) &&
           device.write_whole(image_index) && device.write_whole(row_height) &&
           device.write_whole(column_count) && put_text(device, column_ratios) &&
           device.write_whole(scrollbar_index) && device.write_whole(cell_row) &&
           device.write_whole(cell_column) &&
           write_object_list(device, children, child_count, depth);
}

bool wm_ptm_is_data_folder(const char* path)
{
    return is_data_folder(path) && FOLDER::has_known_root(path);
}

bool wm_ptm_style_images_allowed(const WM_STYLE_SET& style)
{
    return style.images_in_data_folders();
}

// The switch is a static shared by the whole process, so its old value is saved and not assumed to
// be on. A hold inside another saves 0 and puts 0 back, and the outer one restores the real value.
WM_PTM_STYLE_IMAGES_HELD::WM_PTM_STYLE_IMAGES_HELD() : saved(WM_STYLE_SET::cache_ibox_data)
{
    WM_STYLE_SET::cache_ibox_data = 0;
}

WM_PTM_STYLE_IMAGES_HELD::~WM_PTM_STYLE_IMAGES_HELD()
{
    WM_STYLE_SET::cache_ibox_data = saved;
}

bool wm_ptm_admit_style_images(WM_STYLE_SET& style)
{
    style.clear_runtime_cache();
    if (wm_ptm_style_images_allowed(style))
        return true;
    style.refuse_images("Page layout");
    return false;
}

bool wm_ptm_locate_resource(const char* path, const char* name, FOLDER& folder, std::string& found)
{
    // The text of path and name is checked before the file system is asked for anything, so a
    // refused name is not even looked for. name may be null here; is_data_path tests that first.
    if (!is_data_path(path, name) || !FOLDER::has_known_root(path))
        return false;
    if (!folder.set(path))
        return false;
    // Set before the first lookup, so after a later refusal found can hold a name that was not
    // located. Callers use it only when the result is true.
    found = name;
    if (folder.file_exists(name))
        return true;
    // Layouts made on a system whose names ignore case may name a file in another case. Only a
    // single match is taken: two candidates leave the choice open.
    const char* slash = std::strrchr(name, '/');
    // A copy walks down into the folders named inside name, because folder is handed back to the
    // caller and must stay the resource folder to which found is relative.
    FOLDER holder(folder);
    for (const char* part = name; part < slash;)
    {
        const char* end = std::strchr(part, '/');
        if (!holder.move_down(std::string(part, (size_t)(end - part)).c_str(), 0, 1))
            return false;
        part = end + 1;
    }
    const char* leaf = slash ? slash + 1 : name;
    void* list = holder.start_contents_list(leaf, 1, FOLDER_FILTER_EQUALS_NOCASE, 1);
    if (!list)
        return false;
    std::string match;
    int matches = 0;
    FOLDER_CONTENT_ENTRY entry;
    // The listing is read to its end even after a match, since the count decides, and it is closed
    // before the count is tested so that both outcomes release it. Folders and names that are not
    // plain file names do not count.
    while (FOLDER::get_contents_list_entry(list, entry))
        if (!entry.settings.is_folder && FOLDER::is_plain_name(entry.name))
        {
            match = entry.name;
            matches++;
        }
    FOLDER::stop_contents_list(list);
    if (matches != 1)
        return false;
    // The folder part is kept, slash included, and only the file name is replaced: "icons/ok.png"
    // with a single match "OK.PNG" gives "icons/OK.PNG". A name without a slash is replaced by the
    // match alone.
    found = slash ? std::string(name, (size_t)(slash - name) + 1) + match : match;
    modules_debug_stream.printf("Page layout: \"%s\" is not in %s; \"%s\" is used\n", name, path,
                                found.c_str());
    return true;
}

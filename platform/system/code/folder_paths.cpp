// FOLDER path texts: the platform path, root-relative and "$HERE" paths, the platform path of a
// library path, and the 2049-byte stream form.
#include "folder.h"

#include <cstring>
#include <string>
#include <vector>

#include "host_files.h"
#include "host_text.h"

namespace {

// Turns a folder's location into text and back. Going out, a location is written as a platform
// path, as a path below a "$" root, or as "$HERE" plus steps from another folder; the last two
// walk copies of a folder upwards until two folders compare equal. Coming in, text is checked
// before it becomes the location. The three static buffers hold the returned strings, so a caller
// must copy a result before the next call that fills the same buffer.
char shared_path_buffer[FOLDER::LOCATION_SIZE];
char directory_name_buffer[FOLDER::LOCATION_SIZE];
char custom_path_buffer[FOLDER::LOCATION_SIZE];

// The roots a stored path may be expressed against, in the order they are tried.
const char* const relative_roots[] = {"$APP",  "$SYSAPP",   "$APPDATA", "$USERDATA",
                                      "$TEMP", "$FONTDATA", "$ICONDATA"};
const size_t relative_root_count = sizeof(relative_roots) / sizeof(relative_roots[0]);

// Appends a platform name to a platform path, with one "/" between.
void append_name(std::string& path, const std::string& name)
{
    // An empty path also gets the slash, so "" plus "a" gives "/a", while "/" plus "a" does not
    // become "//a".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
}

// The target must have room for LOCATION_SIZE bytes. Longer text is cut to fit and still
// terminated.
void copy_out(char* buffer, const std::string& text)
{
    snprintf(buffer, FOLDER::LOCATION_SIZE, "%s", text.c_str());
}

} // namespace

// The name is converted from host text to UTF-8 before it is joined, and the result stays in
// UTF-8. A null name gives the folder itself.
const char* FOLDER::get_path_string(const char* name) const
{
    std::string path = location;
    if (name)
        append_name(path, host_text_to_utf8(name));
    copy_out(shared_path_buffer, path);
    return shared_path_buffer;
}

const char* FOLDER::get_platform_specfic_full_path(const char* name) const
{
    return get_path_string(name);
}

INT_U8 FOLDER::set_from_path_string(const char* path)
{
    if (!path || !*path)
        return 0;
    std::string real;
    if (!host_real_path(path, real))
        return 0;
    // A path to something other than a folder selects the folder that holds it: "/a/b.txt" gives
    // "/a", and "/b.txt" gives "/".
    if (!host_is_folder(real.c_str()))
    {
        size_t slash = real.rfind('/');
        if (slash == std::string::npos)
            return 0;
        real = slash == 0 ? "/" : real.substr(0, slash);
        if (!host_is_folder(real.c_str()))
            return 0;
    }
    // A path that leaves no room for the terminator is refused rather than cut, since a cut path
    // would name another place.
    if (real.size() >= LOCATION_SIZE)
        return 0;
    set_location(real.c_str());
    return 1;
}

INT_U8 FOLDER::validate_path(const char* area)
{
    // The terminator must be found within LOCATION_SIZE bytes before the area is used as a string;
    // relative paths are refused.
    if (!area || !memchr(area, 0, LOCATION_SIZE) || area[0] != '/')
        return 0;
    return host_is_folder(area);
}

const char* FOLDER::get_directory_name() const
{
    // "/a/b" gives "b", "/" gives "/", and a location without a slash gives "". The name is
    // returned as host text, not UTF-8.
    const char* slash = strrchr(location, '/');
    if (!slash)
    {
        directory_name_buffer[0] = 0;
    }
    else if (slash[1] == 0)
    {
        snprintf(directory_name_buffer, sizeof(directory_name_buffer), "/");
    }
    else
    {
        host_text_from_utf8(slash + 1, directory_name_buffer, sizeof(directory_name_buffer));
    }
    return directory_name_buffer;
}

INT_U8 FOLDER::operator==(const FOLDER& other) const
{
    if (host_same_entry(location, other.location))
        return 1;
    // Two folders that are both gone are the same only by their texts.
    return !host_is_folder(location) && !host_is_folder(other.location) &&
           strcmp(location, other.location) == 0;
}

void FOLDER::get(char* buffer, FOLDER* reference)
{
    if (!buffer)
        return;
    // The reference is where the path starts and this folder is where it ends. Without one, the
    // path is expressed against a root, using a copy because the walk moves it.
    if (reference)
    {
        reference->get_path_to(*this, buffer);
        return;
    }
    FOLDER walker = *this;
    calc_relative_path(buffer, walker);
}

void FOLDER::calc_relative_path(char* buffer, FOLDER& walker)
{
    // Resolve every root once; then walk up until one of them is met.
    FOLDER roots[relative_root_count];
    for (size_t i = 0; i < relative_root_count; ++i)
        roots[i].set(relative_roots[i]);

    std::vector<std::string> names;
    std::string text;
    for (;;)
    {
        const char* found = nullptr;
        // All roots are tried at one level before moving up, so the nearest root wins; where two
        // roots are the same folder, the earlier in the table wins.
        for (size_t i = 0; i < relative_root_count && !found; ++i)
        {
            if (roots[i] == walker)
                found = relative_roots[i];
        }
        if (found)
        {
            text = found;
            break;
        }
        // The name must be taken before move_up changes the walker. When there is no parent, the
        // name is dropped and "$ROOT" with the drive number takes its place.
        std::string name = walker.get_directory_name();
        if (!walker.move_up())
        {
            char drive[32];
            snprintf(drive, sizeof(drive), "$ROOT%d", walker.get_current_drive());
            text = drive;
            break;
        }
        names.push_back(name);
    }
    // Names were gathered from the innermost outwards, so they are joined backwards: "y", "x"
    // below $APPDATA becomes "$APPDATA/x/y".
    for (size_t i = names.size(); i-- > 0;)
        text += "/" + names[i];
    copy_out(buffer, text);
}

void FOLDER::get_path_to(FOLDER& other, char* buffer)
{
    if (!buffer)
        return;
    if (get_current_drive() != other.get_current_drive())
    {
        // The null reference makes get take the root-relative route instead of coming back here.
        other.get(buffer, nullptr);
        return;
    }
    FOLDER ancestor = *this;
    // k counts the steps up from this folder. From /a/b to /a/c/d, nothing meets at k = 0; at k =
    // 1 the walk from d meets /a, giving "$HERE/../c/d/". The same folder gives plain "$HERE",
    // with no closing slash.
    for (int k = 0;; ++k)
    {
        FOLDER walker = other;
        std::vector<std::string> names;
        bool met = false;
        for (;;)
        {
            if (walker == ancestor)
            {
                met = true;
                break;
            }
            names.push_back(walker.get_directory_name());
            if (!walker.move_up())
                break;
        }
        if (met)
        {
            std::string text = "$HERE";
            for (int i = 0; i < k; ++i)
                text += "/..";
            if (!names.empty())
            {
                text += "/";
                for (size_t i = names.size(); i-- > 0;)
                    text += names[i] + "/";
            }
            copy_out(buffer, text);
            return;
        }
        if (!ancestor.move_up())
            break;
    }
    // No common ancestor (the other folder is gone): its root-relative path.
    other.get(buffer, nullptr);
}

const char* FOLDER::get_path_string_from_custom(const char* path, const char* name)
{
    FOLDER app;
    std::string text = app.location;
    // Applies one non-empty component to the text so far: a "$" name replaces it all, ".." cuts
    // the last part, and other names are appended. "$TEMP/a/../b" thus ends as b directly below
    // the $TEMP folder.
    auto apply = [&text](const std::string& component) {
        if (component[0] == '$')
        {
            FOLDER root;
            root.set(component.c_str());
            text = root.location;
        }
        else if (component == "..")
        {
            size_t slash = text.rfind('/');
            if (slash != std::string::npos)
                text.erase(slash);
        }
        else
        {
            append_name(text, host_text_to_utf8(component.c_str()));
        }
    };
    for (const char* p = path ? path : ""; *p;)
    {
        while (*p == '/')
            ++p;
        if (!*p)
            break;
        size_t len = strcspn(p, "/");
        apply(std::string(p, len));
        p += len;
    }
    // The name goes through the same rules as one whole component; it is not split at slashes.
    if (name && *name)
        apply(name);
    // Enough ".." steps can erase the whole text, which then stands for the top folder.
    if (text.empty())
        text = "/";
    copy_out(custom_path_buffer, text);
    return custom_path_buffer;
}

// ---------------------------------------------------------------------------------------------
// Stream form: the platform byte 0xFF and 2048 bytes of root-relative path, NUL-terminated.

bool FOLDER::put_to_data_device(DATA_DEVICE& device)
{
    INT_U8 record[STREAM_SIZE];
    // Clearing the record first gives the bytes after the path a fixed value of zero.
    memset(record, 0, sizeof(record));
    record[0] = PORTABLE_PLATFORM_ID;
    get(reinterpret_cast<char*>(record + 1), nullptr);
    record[STREAM_SIZE - 1] = 0;
    bool ok = device.write_data_block(record, STREAM_SIZE) == STREAM_SIZE;
    device.failed = !ok;
    return ok;
}

bool FOLDER::get_from_data_device(DATA_DEVICE& device)
{
    INT_U8 id = 0;
    if (device.read_data_block(&id, 1) != 1)
    {
        device.failed = true;
        return false;
    }
    char text[LOCATION_SIZE];
    // The full text is read before the platform byte is judged, so the device stands after the
    // record even when its path is not used.
    if (device.read_data_block(reinterpret_cast<INT_U8*>(text), LOCATION_SIZE) != LOCATION_SIZE)
    {
        device.failed = true;
        return false;
    }
    device.failed = false;
    if (id != PORTABLE_PLATFORM_ID)
    {
        // A raw location written on another system means nothing here.
        goto_preset_folder("$APP");
        return true;
    }
    // Outside data: the text must end inside the record and name a root this library knows;
    // otherwise the read fails and the folder is the application folder.
    char root[NAME_SIZE];
    // The terminator check comes first because strcspn below relies on it to stop inside the
    // array.
    bool valid = memchr(text, 0, LOCATION_SIZE) != nullptr && text[0] == '$';
    if (valid)
    {
        size_t len = strcspn(text, "/");
        // One byte of root is kept for the terminator. For "$APP/x" the length is 4 and root
        // becomes "$APP".
        valid = len < NAME_SIZE;
        if (valid)
        {
            memcpy(root, text, len);
            root[len] = 0;
            valid = is_known_root(root);
        }
    }
    if (!valid)
    {
        goto_preset_folder("$APP");
        device.failed = true;
        return false;
    }
    set(text);
    // A well-formed path whose folder does not exist here is not a read failure: the folder falls
    // back to $APP and the call still succeeds.
    if (!validate_path(location))
        goto_preset_folder("$APP");
    return true;
}

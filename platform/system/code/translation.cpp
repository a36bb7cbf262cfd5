// Translation tables and the language-file reader and writer.
#include "translation.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debug_stream.h"
#include "folder.h"
#include "text_file.h"
#include "velk_string.h"

// Maps source texts to translations through a 64-bit key computed from the text, and reads and
// writes the tables as XML. The free functions at the end work on this one shared table. Loading
// clears a table and runs a parser over the file; the parser builds one entry at a time from the
// tag and text events, checks it at its closing tag and then hands it to the table, which owns it
// from there. The table is kept sorted by key, because lookups compare keys in that order. Saving
// escapes text so that this reader restores it.
TRANSLATION default_translation;

namespace {

char* copy_text(const char* text)
{
    if (!text)
        return nullptr;
    size_t n = strlen(text);
    char* copy = new char[n + 1];
    memcpy(copy, text, n + 1);
    return copy;
}

// The old text is freed before the new one is copied, so text must not point into the field
// itself. A null text leaves the field null.
void set_text(char*& field, const char* text)
{
    delete[] field;
    field = copy_text(text);
}

// Appends a piece of character data to an owned text.
void append_text(char*& field, const char* piece, INT_S32 length)
{
    // The piece comes with a length and need not be terminated. A null field counts as empty, and
    // the joined copy replaces the old text.
    size_t old_length = field ? strlen(field) : 0;
    char* joined = new char[old_length + static_cast<size_t>(length) + 1];
    if (old_length)
        memcpy(joined, field, old_length);
    memcpy(joined + old_length, piece, static_cast<size_t>(length));
    joined[old_length + length] = 0;
    delete[] field;
    field = joined;
}

void html_unprotect_text(char*& field)
{
    if (!field)
        return;
    VELK_STRING s(field);
    s.html_unprotect();
    set_text(field, s.get_string());
}

std::string html_protected(const char* text)
{
    VELK_STRING s(text ? text : "");
    s.html_protect(0);
    return s.get_string();
}

// A text as XML carries it back to the reader unchanged: HTML-protected, and the white space
// that XML would otherwise turn into something else as character references (a carriage
// return becomes a line end in any text; tabs and line ends become blanks in an attribute).
std::string xml_text(const char* text, bool attribute)
{
    std::string out;
    // Protection comes first: done afterwards, it would escape the ampersands of the references
    // added here. A tab in an attribute goes out as "&#9;", a carriage return as "&#13;".
    for (char c : html_protected(text))
    {
        if (c == '\r' || (attribute && (c == '\n' || c == '\t')))
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        else
            out += c;
    }
    return out;
}

// A control character that XML cannot carry at all.
bool is_unwritable(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 && u != 0x01 && c != '\t' && c != '\n' && c != '\r';
}

// A translation as XML: the reader HTML-unprotects it once more after XML has, so a text that
// the second pass would change (one holding "&lt;" itself) is protected twice, and a control
// character that XML cannot carry travels as a reference of that second pass; any other text
// is written as plainly as every other text.
std::string xml_translation(const char* text)
{
    const std::string plain = text ? text : "";
    VELK_STRING probe(plain.c_str());
    // The probe does what the reader's second pass will do; if that leaves the text as it was, one
    // level of protection is enough.
    probe.html_unprotect();
    bool unwritable = false;
    for (char c : plain)
        unwritable = unwritable || is_unwritable(c);
    if (!unwritable && plain == probe.get_string())
        return xml_text(plain.c_str(), false);
    // For the text "&lt;" this first level gives "&amp;lt;" and xml_text makes it "&amp;amp;lt;".
    // XML takes off one level when reading and finish_entry the other, which restores "&lt;".
    std::string inner;
    for (char c : html_protected(plain.c_str()))
    {
        if (is_unwritable(c))
            inner += "&#" + std::to_string(static_cast<int>(c)) + ";";
        else
            inner += c;
    }
    return xml_text(inner.c_str(), false);
}

// The list alternates names and values and ends with a null. Names match without regard to case; a
// missing one gives null, which callers must tell apart from an empty value.
const char* attribute(char** attributes, const char* name)
{
    for (int i = 0; attributes && attributes[i]; i += 2)
        if (strcmpi(attributes[i], name) == 0)
            return attributes[i + 1];
    return nullptr;
}

void remove_entry_callback(void* item, INT_S32)
{
    delete static_cast<TRANSLATION_ENTRY*>(item);
}

// Must order keys exactly as sort_func does, since the table is searched with one and sorted with
// the other. Comparing instead of subtracting keeps a 64-bit difference from being cut down to the
// 16-bit result.
INT_S16 key_compare(void* key, void* item, void*)
{
    INT_U64 a = *static_cast<INT_U64*>(key);
    INT_U64 b = static_cast<TRANSLATION_ENTRY*>(item)->key;
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

TRANSLATION_KEY_INFO::~TRANSLATION_KEY_INFO()
{
    delete[] comment;
    delete[] key_string;
    delete[] key_file;
}

TRANSLATION_ENTRY::~TRANSLATION_ENTRY()
{
    delete[] string;
    delete info;
}

TRANSLATION::TRANSLATION() : entries(100, 0)
{
    // Entries are allocated by the parser and belong to the table once added; this callback is how
    // the array deletes them.
    entries.remove_callback = remove_entry_callback;
}

TRANSLATION::~TRANSLATION()
{
    clear();
    delete[] author;
    delete[] comment;
}

// Drops name and entries, which makes pointers returned by translate invalid. Author and comment
// stay until a language tag replaces them or the destructor frees them.
void TRANSLATION::clear()
{
    delete[] name;
    name = nullptr;
    entries.clear();
}

// Packs simple sums over the bytes into one number. The low half holds the position-weighted sum
// (16 bits), the length (8) and the count of blanks and punctuation (8); the high half holds the
// sum of the bytes at odd indexes (16), the first byte (8) and the last (8). Different texts can
// share a key. Language files store these numbers, so a change to the calculation makes their key
// ids stop matching.
INT_U64 TRANSLATION::get_translation_key_id(const char* text)
{
    if (!text || !*text)
        return 0;
    size_t n = strlen(text);
    INT_U32 sum = 0, odd_sum = 0, blanks = 0;
    for (size_t i = 0; i < n; i++)
    {
        // Bytes are taken as signed whatever the platform's char is, so keys agree between
        // systems; a byte of 0x80 or more lowers the sums.
        INT_S32 c = static_cast<INT_S8>(text[i]);
        sum += static_cast<INT_U32>(c * static_cast<INT_S32>(i + 1));
        if (i & 1)
            odd_sum += static_cast<INT_U32>(c);
        // The limit to ASCII keeps the locale's view of higher bytes out of the key.
        unsigned char u = static_cast<unsigned char>(text[i]);
        if (u < 0x80 && (isspace(u) || ispunct(u)))
            blanks++;
    }
    // "Hi!" has the weighted sum 72 + 2*105 + 3*33 = 381, length 3 and one punctuation mark, so
    // low is 0x0103017D; high is 0x21480069 from the odd-index sum 105, 'H' and '!'.
    INT_U32 low = (sum & 0xFFFF) | (static_cast<INT_U32>(n & 0xFF) << 16) | ((blanks & 0xFF) << 24);
    INT_U32 high = (odd_sum & 0xFFFF) |
                   (static_cast<INT_U32>(static_cast<unsigned char>(text[0])) << 16) |
                   (static_cast<INT_U32>(static_cast<unsigned char>(text[n - 1])) << 24);
    return (static_cast<INT_U64>(high) << 32) | low;
}

INT_S16 TRANSLATION::sort_func(void* a, void* b, void*)
{
    INT_U64 ka = static_cast<TRANSLATION_ENTRY*>(a)->key;
    INT_U64 kb = static_cast<TRANSLATION_ENTRY*>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// Looks the text up by key alone; the source text is not compared. Without a match the caller gets
// its own pointer back, otherwise the entry's string, which the table owns and the caller must not
// free. The optional found flag tells the two apart.
char* TRANSLATION::translate(char* text, unsigned char* found)
{
    static char empty_text[1];
    if (found)
        *found = 0;
    if (!text)
    {
        // The caller gets a writable pointer, so the terminator is put back on each call in case
        // it was overwritten.
        empty_text[0] = 0;
        return empty_text;
    }
    if (entries.count == 0)
        return text;
    INT_U64 key = get_translation_key_id(text);
    INT_S32 index = entries.find(&key, key_compare, nullptr);
    if (index < 0)
        return text;
    if (found)
        *found = 1;
    return static_cast<TRANSLATION_ENTRY*>(entries.items[index])->string;
}

// The old table is dropped before reading starts, so a failed load does not bring it back; entries
// accepted before the error remain.
INT_U8 TRANSLATION::load(FOLDER& folder, const char* file, unsigned char)
{
    clear();
    TRANSLATION_PARSER parser(this);
    parser.parse(folder, file);
    return parser.error ? 0 : 1;
}

char* TRANSLATION::get_translation_name(FOLDER& folder, const char* file)
{
    static char name_buffer[256];
    name_buffer[0] = 0;
    // With a name buffer and no table the parser takes just the language name and ignores the
    // other tags. The static buffer is overwritten by the next call and stays empty when no name
    // is found.
    TRANSLATION_PARSER parser(nullptr, name_buffer);
    parser.parse(folder, file);
    return name_buffer;
}

// Builds the whole document in memory and writes it in one go. Optional key information is left
// out where it is empty.
INT_U8 TRANSLATION::save(FOLDER& folder, const char* file)
{
    TEXT_FILE* out = folder.open_text_file(file, FILE_MODE_WRITE, 0);
    if (!out)
        return 0;
    // A table without a name or entries is what an empty document loads as: it is written as
    // an empty document, since a language element must have a name.
    std::string text;
    if ((name && *name) || entries.count)
    {
        text = "<LANGUAGE name=\"" + xml_text(name, true) + "\" author=\"" +
               xml_text(author, true) + "\" comment=\"" + xml_text(comment, true) + "\">\n\n";
        for (INT_S32 i = 0; i < entries.count; i++)
        {
            const TRANSLATION_ENTRY* e = static_cast<TRANSLATION_ENTRY*>(entries.items[i]);
            // The key is written as a signed number, which start_tag reads back with strtoll: a
            // text whose last byte is 0x80 or more sets the top bit and gives a negative key_id.
            text += "\t<TRANSLATION key_id=\"" + std::to_string(static_cast<long long>(e->key)) +
                    "\">\n";
            if (e->info)
            {
                const TRANSLATION_KEY_INFO* info = e->info;
                if (info->comment && *info->comment)
                    text += "\t\t<COMMENT>" + xml_text(info->comment, false) + "</COMMENT>\n";
                if (info->key_file && *info->key_file)
                    text += "\t\t<KEY_LOCATION file=\"" + xml_text(info->key_file, true) +
                            "\" line=\"" + std::to_string(info->key_line) + "\"/>\n";
                if (info->key_string && *info->key_string)
                    text +=
                        "\t\t<KEY_STRING>" + xml_text(info->key_string, false) + "</KEY_STRING>\n";
            }
            text += "\t\t<STRING>" + xml_translation(e->string) + "</STRING>\n";
            text += "\t</TRANSLATION>\n\n";
        }
        text += "</LANGUAGE>\n";
    }
    // An empty document needs no write and counts as success.
    INT_U8 ok = (text.empty() || (*out << text.c_str())) ? 1 : 0;
    FOLDER::close(out);
    return ok;
}

TRANSLATION_PARSER::TRANSLATION_PARSER(TRANSLATION* target, char* name_only_buffer)
    : table(target), name_buffer(name_only_buffer)
{
}

// Frees an entry that was begun but not accepted; finish_entry clears the pointer once the table
// has taken over.
TRANSLATION_PARSER::~TRANSLATION_PARSER()
{
    delete entry;
}

// The flag is set before the inherited handler runs, because that one shows a dialog and calls
// exit_app; load takes its result from the flag.
void TRANSLATION_PARSER::handle_error(char* message, char* context, INT_S32 line)
{
    error = 1;
    XML_PARSER::handle_error(message, context, line);
}

// Copies both texts because handle_error takes writable pointers. It does not mark the XML reader
// as failed, so if control returns here the rest of the document is still read.
void TRANSLATION_PARSER::fail(const char* message, const char* context)
{
    std::string m = message, c = context ? context : "";
    handle_error(&m[0], &c[0], get_current_line());
}

// Checks that a tag is allowed at this point and prepares the state that handle_text and end_tag
// work on. Tag names match without regard to case.
void TRANSLATION_PARSER::start_tag(char* tag, char** attributes)
{
    if (strcmpi(tag, "LANGUAGE") == 0)
    {
        if (flags & IN_LANGUAGE)
            return fail("Two language tags found", tag);
        flags |= IN_LANGUAGE;
        const char* language_name = attribute(attributes, "name");
        // In name-only mode table is null, so this must return before the table is touched.
        if (name_buffer)
        {
            snprintf(name_buffer, 256, "%s", language_name ? language_name : "");
            return;
        }
        set_text(table->name, language_name ? language_name : "");
        set_text(table->author,
                 attribute(attributes, "author") ? attribute(attributes, "author") : "");
        set_text(table->comment,
                 attribute(attributes, "comment") ? attribute(attributes, "comment") : "");
        if (!*table->name)
            fail("Language has no name", tag);
        return;
    }
    if (name_buffer)
        return;
    if (!(flags & IN_LANGUAGE))
        return fail("Language tag not found", tag);

    // Only one of the three text elements may be open at a time, since handle_text picks its
    // target from these flags.
    const INT_U16 text_open = IN_COMMENT | IN_KEY_STRING | IN_STRING;
    if (strcmpi(tag, "TRANSLATION") == 0)
    {
        if (entry)
            return fail("Translation tag found inside another translation tag", tag);
        entry = new TRANSLATION_ENTRY;
        // The flag describes the entry in hand and would otherwise carry over from the previous
        // one.
        flags &= ~HAS_KEY_ID;
        if (const char* id = attribute(attributes, "key_id"))
        {
            entry->key = static_cast<INT_U64>(strtoll(id, nullptr, 10));
            flags |= HAS_KEY_ID;
        }
        return;
    }
    bool is_comment = strcmpi(tag, "COMMENT") == 0;
    bool is_location = strcmpi(tag, "KEY_LOCATION") == 0;
    bool is_key = strcmpi(tag, "KEY_STRING") == 0;
    if (is_comment || is_location || is_key)
    {
        if (!entry)
            return fail(is_comment    ? "Comment tag found outside a translation tag"
                        : is_location ? "key_lcoation tag found outside a translation tag"
                                      : "key_string tag found outside a translation tag",
                        tag);
        if (flags & text_open)
            return fail("Main tag already open", tag);
        // Key information is created by the first tag that needs it; an entry without such tags
        // keeps a null info.
        if (!entry->info)
            entry->info = new TRANSLATION_KEY_INFO;
        TRANSLATION_KEY_INFO* info = entry->info;
        if (is_comment)
        {
            if (info->comment)
                return fail("Comment already found for this translation", tag);
            // The empty text marks the element as seen, so a second one is refused even if the
            // first had no content. Key string, key file and string work the same way.
            set_text(info->comment, "");
            flags |= IN_COMMENT;
        }
        else if (is_key)
        {
            if (info->key_string)
                return fail("key_string already found for this translation", tag);
            set_text(info->key_string, "");
            flags |= IN_KEY_STRING;
        }
        else
        {
            if (info->key_file)
                return fail("key_location already found for this translation", tag);
            const char* file = attribute(attributes, "file");
            const char* line = attribute(attributes, "line");
            set_text(info->key_file, file ? file : "");
            info->key_line = line ? static_cast<INT_S32>(strtol(line, nullptr, 10)) : 0;
        }
        return;
    }
    if (strcmpi(tag, "STRING") == 0)
    {
        if (!entry)
            return fail("string tag found outside a translation tag", tag);
        if (flags & text_open)
            return fail("Main tag already open", tag);
        if (entry->string)
            return fail("string already found for this translation", tag);
        set_text(entry->string, "");
        flags |= IN_STRING;
        return;
    }
    fail("Unknown tag found", tag);
}

// Adds character data to whichever text element is open; anything else, such as the white space
// between tags, is ignored. The text is valid only during the call, so it is copied.
void TRANSLATION_PARSER::handle_text(char* text, INT_S32 length)
{
    if (name_buffer || !entry || length <= 0)
        return;
    // A refused nested translation tag can leave a text flag from an entry already finished:
    // the entry in hand may then have no key information yet.
    if ((flags & (IN_COMMENT | IN_KEY_STRING)) && !entry->info)
        return;
    if (flags & IN_COMMENT)
        append_text(entry->info->comment, text, length);
    else if (flags & IN_KEY_STRING)
        append_text(entry->info->key_string, text, length);
    else if (flags & IN_STRING)
        append_text(entry->string, text, length);
}

// Checks the finished entry, settles its key and gives it to the table. Every refusal returns with
// entry still set, which leaves it to the destructor to free.
void TRANSLATION_PARSER::finish_entry()
{
    TRANSLATION_ENTRY* e = entry;
    char* key_string = e->info ? e->info->key_string : nullptr;
    if (flags & HAS_KEY_ID)
    {
        // Here the key string is hashed just as XML delivered it, which fits what save writes: the
        // key id together with a key string protected once.
        if (key_string && TRANSLATION::get_translation_key_id(key_string) != e->key)
            return fail("Key ID does not match key string", "TRANSLATION");
    }
    else
    {
        if (!key_string)
            return fail("No key string or key id found", "TRANSLATION");
        // Without a key id the key string is HTML-unprotected before hashing, so the key is that
        // of the text a program passes to translate.
        html_unprotect_text(e->info->key_string);
        e->key = TRANSLATION::get_translation_key_id(e->info->key_string);
        if (debug.flags)
            debug.printf("New key: %lld made from: \"%s\"\n", static_cast<long long>(e->key),
                         e->info->key_string);
    }
    if (!e->string || !*e->string)
        return fail("Translation entry without a string", "TRANSLATION");
    // The second unprotecting pass, which xml_translation allows for when it writes.
    html_unprotect_text(e->string);
    INT_U64 key = e->key;
    // Duplicates are refused before the add, so the entry accepted first keeps the key.
    if (table->entries.count && table->entries.find(&key, key_compare, nullptr) >= 0)
        return fail("translation key id already in use", "TRANSLATION");
    if (!table->entries.add(e))
        return fail("Unable to allocate memory for string", "String");
    // The table owns the entry now; leaving the pointer set would free it twice and make the next
    // translation tag look nested.
    entry = nullptr;
    flags &= ~(IN_COMMENT | IN_KEY_STRING | IN_STRING);
    // Sorting after every add keeps the order right for the duplicate check of the next entry and
    // for translate.
    table->entries.sort(TRANSLATION::sort_func, nullptr);
}

void TRANSLATION_PARSER::end_tag(char* tag)
{
    if (name_buffer)
        return;
    if (strcmpi(tag, "LANGUAGE") == 0)
    {
        flags &= ~IN_LANGUAGE;
        // Anything still open here was refused earlier or not finished, so it is reported instead
        // of being dropped silently.
        if (entry || (flags & (IN_COMMENT | IN_KEY_STRING | IN_STRING)))
            fail("Closing language tag whilst another tag is still open", tag);
        return;
    }
    if (strcmpi(tag, "COMMENT") == 0)
        flags &= ~IN_COMMENT;
    else if (strcmpi(tag, "KEY_STRING") == 0)
        flags &= ~IN_KEY_STRING;
    else if (strcmpi(tag, "STRING") == 0)
        flags &= ~IN_STRING;
    else if (strcmpi(tag, "TRANSLATION") == 0 && entry)
        finish_entry();
}

char* translate(char* text, unsigned char* found)
{
    return default_translation.translate(text, found);
}

INT_U8 load_language(FOLDER& folder, const char* file, unsigned char unused)
{
    return default_translation.load(folder, file, unused);
}

void clear_language()
{
    default_translation.clear();
}

char* get_language_name(FOLDER& folder, const char* file)
{
    return TRANSLATION::get_translation_name(folder, file);
}

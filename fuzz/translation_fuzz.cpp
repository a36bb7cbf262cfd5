// Arbitrary bytes as a language file. The XML reader must keep every text in the well-formed
// internal form; a file that loads must save, and its saved form must load again to the same
// name, keys and texts. Errors are recorded instead of ending the program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "translation.h"

namespace {

struct QUIET_PARSER : TRANSLATION_PARSER
{
    explicit QUIET_PARSER(TRANSLATION* table, char* name_only = nullptr)
        : TRANSLATION_PARSER(table, name_only)
    {
    }
    void handle_error(char*, char*, INT_S32) override { error = 1; }
};

// Every wide run is closed and holds only ",XXXX" groups.
bool is_internal_form(const char* text)
{
    if (!text)
        return true;
    bool in_run = false;
    for (const char* p = text; *p;)
    {
        if (*p == 0x01)
        {
            in_run = !in_run;
            ++p;
            continue;
        }
        if (in_run)
        {
            if (p[0] != ',')
                return false;
            for (int i = 1; i <= 4; ++i)
                if (!p[i] || !std::strchr("0123456789ABCDEF", p[i]))
                    return false;
            p += 5;
            continue;
        }
        ++p;
    }
    return !in_run;
}

void check_internal_form(const char* text)
{
    if (!is_internal_form(text))
        std::abort();
}

// A text that came straight from XML: the internal form and no control character XML cannot
// carry. Only the reader's HTML unprotection of a translation or a computed key's text (a
// numeric reference such as "&amp;#2;") makes any other, and the writer can give back only
// the translation's.
bool is_xml_text(const char* text)
{
    for (const char* p = text; p && *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 && *p != 0x01 && *p != '\t' && *p != '\n' &&
            *p != '\r')
            return false;
    return is_internal_form(text);
}

bool is_writable(const TRANSLATION& table)
{
    if (!is_xml_text(table.name) || !is_xml_text(table.author) || !is_xml_text(table.comment))
        return false;
    for (INT_S32 i = 0; i < table.entries.count; ++i)
    {
        const TRANSLATION_ENTRY* e = static_cast<TRANSLATION_ENTRY*>(table.entries.items[i]);
        if (!is_internal_form(e->string))
            return false;
        if (e->info && (!is_xml_text(e->info->key_string) || !is_xml_text(e->info->comment) ||
                        !is_xml_text(e->info->key_file)))
            return false;
    }
    return true;
}

struct CHECKING_XML : XML_PARSER
{
    void start_tag(char*, char** attributes) override
    {
        for (int i = 0; attributes[i]; i += 2)
            check_internal_form(attributes[i + 1]);
    }
    void handle_text(char* text, INT_S32 length) override
    {
        if (length != INT_S32(std::strlen(text)))
            std::abort();
        check_internal_form(text);
    }
    void handle_error(char*, char*, INT_S32) override {}
};

bool same_text(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

void check_same(const TRANSLATION& a, const TRANSLATION& b)
{
    if (a.entries.count != b.entries.count || !same_text(a.name, b.name) ||
        !same_text(a.author, b.author) || !same_text(a.comment, b.comment))
        std::abort();
    for (INT_S32 i = 0; i < a.entries.count; ++i)
    {
        const TRANSLATION_ENTRY* x = static_cast<TRANSLATION_ENTRY*>(a.entries.items[i]);
        const TRANSLATION_ENTRY* y = static_cast<TRANSLATION_ENTRY*>(b.entries.items[i]);
        if (x->key != y->key || !same_text(x->string, y->string))
            std::abort();
        const TRANSLATION_KEY_INFO none;
        const TRANSLATION_KEY_INFO& p = x->info ? *x->info : none;
        const TRANSLATION_KEY_INFO& q = y->info ? *y->info : none;
        if (!same_text(p.comment, q.comment) || !same_text(p.key_string, q.key_string) ||
            !same_text(p.key_file, q.key_file) ||
            (p.key_file && *p.key_file && p.key_line != q.key_line))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_scratch::SCRATCH& s = fuzz_scratch::set_up("translation-fuzz");
    if (size > 1 << 20)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    {
        CHECKING_XML xml;
        xml.parse(text, size);
    }

    TRANSLATION table;
    {
        QUIET_PARSER parser(&table);
        parser.parse(text, size);
        if (parser.error)
            return 0;
    }
    for (INT_S32 i = 0; i < table.entries.count; ++i)
    {
        const TRANSLATION_ENTRY* e = static_cast<TRANSLATION_ENTRY*>(table.entries.items[i]);
        unsigned char found = 0;
        if (e->info && e->info->key_string && *e->info->key_string &&
            (table.translate(e->info->key_string, &found), !found))
            std::abort();
    }
    // A numeric reference unprotected into a malformed wide run or an unwritable key text is
    // the unprotection's matter: such a table is not written.
    if (!is_writable(table))
        return 0;
    if (!table.save(s.box_folder, "saved.xml"))
        std::abort();
    TRANSLATION again;
    {
        QUIET_PARSER parser(&again);
        if (!parser.parse(s.box_folder, "saved.xml") &&
            !fuzz_scratch::entries_of(s.box).count("saved.xml"))
            std::abort();
        if (parser.error)
        {
            std::fprintf(stderr, "fuzz: the saved form of a language file does not load\n");
            std::abort();
        }
    }
    check_same(table, again);
    char name[256];
    name[0] = 0;
    {
        QUIET_PARSER parser(nullptr, name);
        parser.parse(s.box_folder, "saved.xml");
    }
    if (std::strncmp(name, table.name ? table.name : "", 255) != 0)
        std::abort();
    return 0;
}

// Run-time translation of interface texts: a table per language, keyed by a 64-bit number
// computed from the English text, read from and written to language files in XML.
#ifndef TRANSLATION_H
#define TRANSLATION_H

#include "ptrarray.h"
#include "velk_types.h"
#include "xml_parser.h"

class DEBUG_STREAM;
class FOLDER;

struct TRANSLATION_KEY_INFO
{
    char* comment = nullptr;    // translator's note
    char* key_string = nullptr; // the English text
    char* key_file = nullptr;   // source file where the text is used
    INT_S32 key_line = 0;

    ~TRANSLATION_KEY_INFO();
};

struct TRANSLATION_ENTRY
{
    INT_U64 key = 0;
    char* string = nullptr; // the translation in the internal text form
    TRANSLATION_KEY_INFO* info = nullptr;

    ~TRANSLATION_ENTRY();
};

class TRANSLATION
{
public:
    PTRARRAY entries; // TRANSLATION_ENTRY pointers, sorted by key
    char* name = nullptr;
    char* author = nullptr;
    char* comment = nullptr;

    TRANSLATION();
    ~TRANSLATION();
    TRANSLATION(const TRANSLATION&) = delete;
    TRANSLATION& operator=(const TRANSLATION&) = delete;

    // The translation of an English text, or the text itself when the table has none.
    char* translate(char* text, unsigned char* found = nullptr);
    // Reads a language file into the table; 1 when no error was reported.
    INT_U8 load(FOLDER& folder, const char* file, unsigned char unused = 0);
    // Writes the table as a language file; 0 when the file cannot be created.
    INT_U8 save(FOLDER& folder, const char* file);
    void clear();
    // Only the language's name (static buffer of 256 characters); empty when there is none.
    static char* get_translation_name(FOLDER& folder, const char* file);
    static INT_U64 get_translation_key_id(const char* text);
    static INT_S16 sort_func(void* a, void* b, void* user);
};

class TRANSLATION_PARSER : public XML_PARSER
{
public:
    enum
    {
        IN_LANGUAGE = 0x01,
        HAS_KEY_ID = 0x02,
        IN_COMMENT = 0x04,
        IN_KEY_STRING = 0x08,
        IN_STRING = 0x10
    };

    INT_U8 error = 0;
    INT_U16 flags = 0;
    TRANSLATION* table;
    TRANSLATION_ENTRY* entry = nullptr; // being read; owned until it joins the table
    char* name_buffer;                  // set: only the language name is read, into it

    TRANSLATION_PARSER(TRANSLATION* target, char* name_only_buffer = nullptr);
    ~TRANSLATION_PARSER() override;

    void start_tag(char* name, char** attributes) override;
    void end_tag(char* name) override;
    void handle_text(char* text, INT_S32 length) override;
    void handle_error(char* message, char* context, INT_S32 line) override;

private:
    void fail(const char* message, const char* context);
    void finish_entry();
};

extern TRANSLATION default_translation;
extern DEBUG_STREAM debug; // "Translation Debug"

char* translate(char* text, unsigned char* found = nullptr);
INT_U8 load_language(FOLDER& folder, const char* file, unsigned char unused = 0);
void clear_language();
char* get_language_name(FOLDER& folder, const char* file);

#endif

// XML_PARSER: a small event reader over expat. Subclasses receive element starts with
// their attributes, element ends, character data and errors, every attribute value and
// text already in the internal text form.
#ifndef XML_PARSER_H
#define XML_PARSER_H

#include <cstddef>
#include <string>

#include "velk_string.h"
#include "velk_types.h"

class DATA_FILE;
class FOLDER;

class XML_PARSER
{
public:
    XML_PARSER();
    virtual ~XML_PARSER();
    XML_PARSER(const XML_PARSER&) = delete;
    XML_PARSER& operator=(const XML_PARSER&) = delete;

    // An element starts; attributes is a null-terminated array of name and value pairs.
    virtual void start_tag(char* name, char** attributes);
    // An element ends.
    virtual void end_tag(char* name);
    // A run of character data, whole: expat's pieces of one run (a character reference, an
    // entity or a line end each arrive apart) are joined before the run is converted, so that
    // the same text always reaches here in the same internal form.
    virtual void handle_text(char* text, INT_S32 length);
    // The document is not well-formed. The default shows the message in a popup titled
    // "XML parsing error" and ends the process.
    virtual void handle_error(char* message, char* context, INT_S32 line);

    // Reads the file to its end in blocks. 1 when the whole document was well-formed.
    INT_U8 parse(DATA_FILE& file);
    // Opens the named file in the folder (no byte-order header, uncompressed) and parses it;
    // 0 when there is no parser or the file cannot be opened.
    INT_U8 parse(FOLDER& folder, const char* name);
    // Parses a whole document held in memory.
    INT_U8 parse(const char* text, size_t length);

    INT_S32 get_current_line();

    // UTF-8 to the internal text form; a length of -1 means the text is NUL-terminated.
    static void decode_utf8(const char* text, INT_S32 length, VELK_STRING& output);

    // The converted text of the latest character-data run; overwritten by the next one.
    static VELK_STRING workspace;

    static void start_tag_callback(void* user_data, const char* name, const char** attributes);
    static void end_tag_callback(void* user_data, const char* name);
    static void text_callback(void* user_data, const char* text, int length);

private:
    void* parser;             // the expat parser, null when it could not be created
    bool failed;              // an error was reported; the document is over
    bool fed_any;             // some input reached the parser
    std::string pending_text; // the UTF-8 pieces of the character-data run being read

    INT_U8 feed(const char* data, size_t length, bool final_piece);
    // Hands the run read so far to handle_text.
    void flush_text();
    void report_error();
};

#endif

// The XML event reader: expat underneath, the internal text form on top.
#include "xml_parser.h"

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data_file.h"
#include "folder.h"
#include "host_text.h"
#include "os_services.h"
#include "velk_main.h"

// Feeds a document to expat in blocks and passes tags and text on to virtual handlers that a
// derived reader overrides. Every parse form ends in feed, which hands over the data and, on an
// error, reports it once and refuses further input. Character data is gathered until the next tag
// or the end of the document, then converted to the host's text form and delivered in one call. An
// object reads one document, since expat is not reset between parses.
static const INT_S32 XML_BLOCK_SIZE = 32768;

// Shared by all parsers: text handed to handle_text lives here until the next conversion, so a
// handler must copy what it keeps.
VELK_STRING XML_PARSER::workspace;

XML_PARSER::XML_PARSER() : parser(nullptr), failed(false), fed_any(false)
{
    // No encoding forced: the declaration or a byte-order mark decides, UTF-8 without either.
    XML_Parser p = XML_ParserCreate(nullptr);
    // Without an expat parser the member stays null, and every parse form then returns 0.
    if (!p)
        return;
    parser = p;
    workspace.min_size = 1024;
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, reinterpret_cast<XML_StartElementHandler>(start_tag_callback),
                          reinterpret_cast<XML_EndElementHandler>(end_tag_callback));
    XML_SetCharacterDataHandler(p, reinterpret_cast<XML_CharacterDataHandler>(text_callback));
}

XML_PARSER::~XML_PARSER()
{
    if (parser)
        XML_ParserFree(static_cast<XML_Parser>(parser));
}

void XML_PARSER::start_tag(char*, char**) {}
void XML_PARSER::end_tag(char*) {}
void XML_PARSER::handle_text(char*, INT_S32) {}

// The default response shows the error and calls exit_app; a reader that must go on after a bad
// document has to override it.
void XML_PARSER::handle_error(char* message, char* context, INT_S32 line)
{
    char text[1024];
    snprintf(text, sizeof(text), "%s at line %d \n\n%s", message ? message : "",
             static_cast<int>(line), context ? context : "");
    display_popup_dialog("XML parsing error", text);
    exit_app();
}

INT_S32 XML_PARSER::get_current_line()
{
    if (!parser)
        return 0;
    return static_cast<INT_S32>(XML_GetCurrentLineNumber(static_cast<XML_Parser>(parser)));
}

void XML_PARSER::report_error()
{
    XML_Parser p = static_cast<XML_Parser>(parser);
    // Set before the handler runs, so that feed refuses more data if the handler returns.
    failed = true;
    const XML_LChar* message = XML_ErrorString(XML_GetErrorCode(p));
    INT_S32 line = static_cast<INT_S32>(XML_GetCurrentLineNumber(p));
    int offset = 0, size = 0;
    const char* input = XML_GetInputContext(p, &offset, &size);
    std::string context;
    // Keeps the input from the error position onwards: with 50 bytes of context and offset 20, the
    // last 30 are shown.
    if (input && offset >= 0 && offset <= size)
        context.assign(input + offset, static_cast<size_t>(size - offset));
    std::string msg = message ? message : "unknown error";
    handle_error(&msg[0], &context[0], line);
}

INT_U8 XML_PARSER::feed(const char* data, size_t length, bool final_piece)
{
    if (!parser || failed)
        return 0;
    XML_Parser p = static_cast<XML_Parser>(parser);
    // A document with no bytes at all is empty, not broken: there is nothing to finish.
    if (final_piece && length == 0 && !fed_any)
        return 1;
    if (length > 0)
        fed_any = true;
    // expat takes an int length: hand over large buffers in pieces.
    do
    {
        size_t piece = length > static_cast<size_t>(XML_BLOCK_SIZE) ? XML_BLOCK_SIZE : length;
        bool last = final_piece && piece == length;
        if (XML_Parse(p, data, static_cast<int>(piece), last ? 1 : 0) == XML_STATUS_ERROR)
        {
            // Text gathered since the last tag is dropped, not delivered, once the document has
            // proved broken.
            pending_text.clear();
            report_error();
            return 0;
        }
        data += piece;
        length -= piece;
    } while (length > 0);
    if (final_piece)
        flush_text();
    return 1;
}

INT_U8 XML_PARSER::parse(DATA_FILE& file)
{
    if (!parser || failed)
        return 0;
    std::vector<char> block(XML_BLOCK_SIZE);
    for (;;)
    {
        INT_S32 got = file.read_data_block(reinterpret_cast<INT_U8*>(block.data()), XML_BLOCK_SIZE);
        if (got <= 0)
            break;
        if (!feed(block.data(), static_cast<size_t>(got), false))
            return 0;
    }
    // The end of the file ends the document: an element left open is an error.
    return feed("", 0, true);
}

INT_U8 XML_PARSER::parse(FOLDER& folder, const char* name)
{
    if (!parser || !name)
        return 0;
    DATA_FILE* file = folder.open_data_file(name, FILE_MODE_READ, 0);
    // A file that cannot be opened gives 0 without a call to handle_error.
    if (!file)
        return 0;
    INT_U8 result = parse(*file);
    FOLDER::close(file);
    return result;
}

// A null text is accepted only with length 0 and then counts as an empty document, which succeeds.
INT_U8 XML_PARSER::parse(const char* text, size_t length)
{
    if (!parser || (!text && length))
        return 0;
    return feed(text ? text : "", length, true);
}

void XML_PARSER::decode_utf8(const char* text, INT_S32 length, VELK_STRING& output)
{
    if (!text)
    {
        output = "";
        return;
    }
    // A negative length means the text is terminated and is to be measured.
    size_t n = length < 0 ? strlen(text) : static_cast<size_t>(length);
    std::string converted = host_text_from_utf8(text, n);
    output = converted.c_str();
}

// expat may split one run of text into several calls, so conversion waits until the run is
// complete. The length passed on is that of the converted text, which can differ from the UTF-8
// length.
void XML_PARSER::flush_text()
{
    if (pending_text.empty())
        return;
    decode_utf8(pending_text.data(), static_cast<INT_S32>(pending_text.size()), workspace);
    pending_text.clear();
    handle_text(workspace.get_string(), workspace.length());
}

void XML_PARSER::start_tag_callback(void* user_data, const char* name, const char** attributes)
{
    XML_PARSER* self = static_cast<XML_PARSER*>(user_data);
    if (!self)
        return;
    // Text before the tag belongs to the enclosing element and must arrive before the handler
    // changes its state.
    self->flush_text();
    // Every value is converted, however many attributes the element has; the converted
    // copies live for this call only.
    size_t count = 0;
    while (attributes && attributes[count])
        count++;
    std::vector<std::string> values;
    // Two attributes make count 4, so two values and five pointers, the last one null as the end
    // mark.
    values.reserve(count / 2);
    std::vector<char*> pairs(count + 1, nullptr);
    for (size_t i = 0; i + 1 < count; i += 2)
    {
        values.push_back(host_text_from_utf8(attributes[i + 1]));
        pairs[i] = const_cast<char*>(attributes[i]);
    }
    // Pointers are taken only after all values are stored, as a growing vector could move the
    // strings.
    for (size_t i = 0; i + 1 < count; i += 2)
        pairs[i + 1] = &values[i / 2][0];
    self->start_tag(const_cast<char*>(name), pairs.data());
}

void XML_PARSER::end_tag_callback(void* user_data, const char* name)
{
    XML_PARSER* self = static_cast<XML_PARSER*>(user_data);
    if (!self)
        return;
    // Must come before end_tag: the translation reader clears its text flag there and would ignore
    // text that arrived later.
    self->flush_text();
    self->end_tag(const_cast<char*>(name));
}

void XML_PARSER::text_callback(void* user_data, const char* text, int length)
{
    XML_PARSER* self = static_cast<XML_PARSER*>(user_data);
    if (!self)
        return;
    if (text && length > 0)
        self->pending_text.append(text, static_cast<size_t>(length));
}

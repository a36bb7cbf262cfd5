// The XML reader: conversion into the internal text form, documents that end early or
// break, and the three ways of feeding a document.
#include "xml_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "folder.h"
#include "os_services.h"
#include "test_env.h"

namespace {

// Copies what the parser reports so that tests can check it after parse returns. Overriding
// handle_error also matters for control flow: the default handler ends the process, while this one
// returns and lets parse give back 0.
struct RECORDER : XML_PARSER
{
    std::vector<std::string> events;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::string error_message, error_context;
    INT_S32 error_line = 0;
    int errors = 0;

    void start_tag(char* name, char** attrs) override
    {
        // The prefix keeps starts and ends apart in one ordered list: <a></a> gives "<a" and then
        // "/a".
        events.push_back(std::string("<") + name);
        // Names and values alternate in one array that ends with a null pointer, so the loop steps
        // by two and stops at a null name.
        for (int i = 0; attrs[i]; i += 2)
            attributes.emplace_back(attrs[i], attrs[i + 1]);
    }
    void end_tag(char* name) override { events.push_back(std::string("/") + name); }
    // Appends, so separate runs of text join up here; RUNS below is for tests that need to see
    // where one run ends.
    void handle_text(char* t, INT_S32 length) override { text.append(t, length); }
    void handle_error(char* message, char* context, INT_S32 line) override
    {
        errors++;
        error_message = message;
        error_context = context;
        error_line = line;
    }
};

INT_U8 parse_text(RECORDER& r, const std::string& doc)
{
    return r.parse(doc.data(), doc.size());
}

} // namespace

TEST(XmlParser, AttributesAndTextArriveInTheInternalForm)
{
    RECORDER r;
    // U+00E9 fits in one byte and arrives as E9. U+20AC does not, so it arrives as a comma and
    // four hex digits between two \x01 marks.
    ASSERT_EQ(parse_text(r, "<a v=\"ab\xC3\xA9\" e=\"\xE2\x82\xAC\">x\xE2\x82\xAC</a>"), 1);
    ASSERT_EQ(r.attributes.size(), 2u);
    EXPECT_EQ(r.attributes[0].second, "ab\xE9");
    EXPECT_EQ(r.attributes[1].second, "\x01,20AC\x01");
    EXPECT_EQ(r.text, "x\x01,20AC\x01");
    EXPECT_EQ(r.events, (std::vector<std::string>{"<a", "/a"}));
}

// Keeps each handle_text call as its own entry. It replaces the recorder's version, so text stays
// empty here while tags and attributes are still recorded.
struct RUNS : RECORDER
{
    std::vector<std::string> runs;
    void handle_text(char* t, INT_S32 length) override { runs.emplace_back(t, length); }
};

TEST(XmlParser, ARunOfTextArrivesWholeInOneFormHoweverItWasWritten)
{
    // Character references, entities, line ends and CDATA reach expat's reader as separate
    // pieces; the run arrives once, converted as a whole.
    const struct
    {
        const char* doc;
        const char* text;
    } cases[] = {
        {"<a>\xC4\x80&#x100;</a>", "\x01,0100,0100\x01"},
        {"<a>&#256;\xC4\x80x&#x100;</a>", "\x01,0100,0100\x01x\x01,0100\x01"},
        {"<a>x&amp;\r\ny<![CDATA[\xE2\x82\xAC]]>&#x20AC;</a>", "x&\ny\x01,20AC,20AC\x01"},
    };
    // Comparing with a one-element list checks both the content and that there was a single call.
    // In the first case a raw U+0100 and a reference to it share one pair of marks; in the second
    // the plain x between them closes the group and a new one opens.
    for (const auto& c : cases)
    {
        RUNS r;
        ASSERT_EQ(r.parse(c.doc, strlen(c.doc)), 1) << c.doc;
        EXPECT_EQ(r.runs, std::vector<std::string>{c.text}) << c.doc;
    }

    // Texts around an element are two runs; a run crossing the reader's blocks is one.
    RUNS split;
    // The markup is 13 bytes long, counted without the terminating null.
    ASSERT_EQ(split.parse("<a>x<b/>y</a>", 13), 1);
    EXPECT_EQ(split.runs, (std::vector<std::string>{"x", "y"}));

    std::string dir = velk_test::make_scratch_subdir("xml-blocks");
    // With the 3 bytes of "<a>" the filler ends at byte 32767, so the first C4 is the last byte
    // before the 32768 boundary and its 80 the first after it. The split falls inside a character
    // as well as inside the run.
    std::string filler(32768 - 4, 'q');
    ASSERT_TRUE(velk_test::write_file(dir + "/long.xml", "<a>" + filler + "\xC4\x80\xC4\x80</a>"));
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    RUNS blocks;
    ASSERT_EQ(blocks.parse(folder, "long.xml"), 1);
    EXPECT_EQ(blocks.runs, std::vector<std::string>{filler + "\x01,0100,0100\x01"});
}

TEST(XmlParser, EveryAttributeIsConvertedWhateverItsCountAndLength)
{
    std::string doc = "<a";
    // 25 short attributes and a 700-character one make 26, so k24 sits at index 24 and the long
    // one at 25.
    for (int i = 0; i < 25; i++)
        doc += " k" + std::to_string(i) + "=\"\xC3\xA9" + std::to_string(i) + "\"";
    std::string long_value(700, 'q');
    doc += " long=\"" + long_value + "\"/>";
    RECORDER r;
    ASSERT_EQ(parse_text(r, doc), 1);
    ASSERT_EQ(r.attributes.size(), 26u);
    // The literal is in two parts because a hex escape takes every hex digit that follows:
    // "\xE924" would be read as one character.
    EXPECT_EQ(r.attributes[24].second, "\xE9"
                                       "24");
    EXPECT_EQ(r.attributes[25].second, long_value);
}

TEST(XmlParser, EmptyDocumentIsFineButAnUnfinishedOneIsAnError)
{
    RECORDER empty;
    // No bytes at all counts as success, with neither a tag nor an error reported.
    EXPECT_EQ(parse_text(empty, ""), 1);
    EXPECT_TRUE(empty.events.empty());
    EXPECT_EQ(empty.errors, 0);

    RECORDER open;
    // Each tag here is well formed; only the end of the input shows that root was never closed, so
    // the error must come from finishing the parse.
    EXPECT_EQ(parse_text(open, "<root>\n<child/>\n"), 0);
    EXPECT_EQ(open.errors, 1);
    EXPECT_FALSE(open.error_message.empty());
}

TEST(XmlParser, SyntaxErrorReportsMessageLineAndContext)
{
    RECORDER r;
    std::string doc = "<a>\n\n\n\n\n\n<b></c>rest of it</a>";
    EXPECT_EQ(parse_text(r, doc), 0);
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(r.error_message, "mismatched tag");
    EXPECT_EQ(r.error_line, 7);
    EXPECT_NE(r.error_context.find("rest of it"), std::string::npos) << r.error_context;
}

TEST(XmlParser, FileFormReadsFromAFolderAndMissingFileFails)
{
    std::string dir = velk_test::make_scratch_subdir("xml");
    ASSERT_TRUE(velk_test::write_file(dir + "/doc.xml", "<doc n=\"1\">hello</doc>"));
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    RECORDER r;
    EXPECT_EQ(r.parse(folder, "doc.xml"), 1);
    EXPECT_EQ(r.text, "hello");
    RECORDER missing;
    EXPECT_EQ(missing.parse(folder, "absent.xml"), 0);
    // A file that cannot be opened shows only in the return value; handle_error is not called for
    // it.
    EXPECT_EQ(missing.errors, 0);
}

TEST(XmlParserDeathTest, DefaultHandlerShowsThePopupAndEnds)
{
    // EXPECT_EXIT matches its pattern against stderr, so the popup's text has to go to the console
    // to be seen.
    set_popups_to_console(1);
    // Uses a plain XML_PARSER, since RECORDER would replace the handler under test. The predicate
    // accepts any ending other than a normal exit with 0.
    EXPECT_EXIT(
        {
            XML_PARSER p;
            p.parse("<a></b>", 7);
        },
        [](int status) { return status != 0; }, "XML parsing error");
}

// A document is read in the encoding it declares (or its byte-order mark gives), UTF-8 without
// either; what reaches the reader is the internal form whatever the file's encoding.
TEST(XmlParser, FilesAreReadInTheirDeclaredEncoding)
{
    std::string dir = velk_test::make_scratch_subdir("xml-encodings");
    std::string utf16 = "\xFF\xFE"; // little-endian, by its byte-order mark alone
    // Writes each unit low byte first, whatever the host's byte order: U+20AC becomes AC 20. All
    // the characters used fit in one 16-bit unit, so no surrogate pairs arise.
    for (char16_t c : std::u16string(u"<d v=\"\u00E9\u20AC\">x</d>"))
    {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    // In ISO-8859-1 the byte A4 is U+00A4, not the euro sign, so it stays a single byte. The last
    // case holds the same E9 with no declaration: read as UTF-8 it starts a three-byte sequence
    // that the quote breaks off, hence one error.
    const struct
    {
        const char* file;
        std::string bytes;
        int errors;
        std::string value, text;
    } cases[] = {
        {"latin1.xml",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<d v=\"caf\xE9\">\xC4pfel \xA4</d>", 0,
         "caf\xE9", "\xC4pfel \xA4"},
        {"utf16.xml", utf16, 0, "\xE9\x01,20AC\x01", "x"},
        {"utf8.xml", "<d v=\"caf\xC3\xA9\">\xC3\x84pfel</d>", 0, "caf\xE9", "\xC4pfel"},
        {"latin1-undeclared.xml", "<d v=\"caf\xE9\">x</d>", 1, "", ""},
    };
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    for (const auto& c : cases)
    {
        ASSERT_TRUE(velk_test::write_file(dir + "/" + c.file, c.bytes));
        RECORDER r;
        EXPECT_EQ(r.parse(folder, c.file), c.errors ? 0 : 1) << c.file;
        EXPECT_EQ(r.errors, c.errors) << c.file << ": " << r.error_message;
        // A failed document has no values to compare; its expected strings are only placeholders.
        if (c.errors)
            continue;
        ASSERT_EQ(r.attributes.size(), 1u) << c.file;
        EXPECT_EQ(r.attributes[0].second, c.value) << c.file;
        EXPECT_EQ(r.text, c.text) << c.file;
    }
}

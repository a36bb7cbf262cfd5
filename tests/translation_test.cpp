// Translation tables: keys, look-ups, and language files read and written.
#include "translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "folder.h"
#include "os_services.h"
#include "test_env.h"

namespace {

// Makes a scratch directory and returns a FOLDER that points at it. A check that returns early
// cannot be used in a function with a result, so a failure here marks the test as failed but still
// hands the folder back.
FOLDER scratch_folder(const std::string& name)
{
    std::string dir = velk_test::make_scratch_subdir(name);
    FOLDER folder;
    EXPECT_TRUE(folder.set_from_path_string(dir.c_str()));
    return folder;
}

} // namespace

TEST(Translation, KeysFollowTheTextSums)
{
    // The keys are pinned to exact values because language files store them as key_id; a changed
    // calculation would no longer match files already saved. The empty text and null share the key
    // 0.
    const struct
    {
        const char* text;
        INT_U64 key;
    } cases[] = {
        {"A", 0x4141000000010041ull},
        {"Hi!", 0x214800690103017Dull},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRANSLATION::get_translation_key_id(c.text), c.key) << (c.text ? c.text : "null");
}

TEST(Translation, EmptyTableGivesTheTextBack)
{
    TRANSLATION table;
    char text[] = "Hello";
    // Starts at a value that is neither 0 nor 1, so the check proves that translate wrote the
    // flag.
    unsigned char found = 7;
    // This compares pointers: an unknown text comes back as the caller's own buffer, not as a
    // copy. A null text gives an empty one, so the result can be used without a null check.
    EXPECT_EQ(table.translate(text, &found), text);
    EXPECT_EQ(found, 0);
    EXPECT_STREQ(table.translate(nullptr, &found), "");
}

TEST(Translation, SavedFileLoadsBackWithItsKeysAndProtectedTexts)
{
    FOLDER folder = scratch_folder("lang-roundtrip");
    // The name literal is split because "a" is a hex digit and would otherwise become part of the
    // \xA7 escape. In the second entry the comment and location come before the key text, so the
    // key is not yet known when they are read.
    ASSERT_TRUE(velk_test::write_file(
        std::string(folder.get_location()) + "/fr.xml",
        "<LANGUAGE name=\"Fran\xC3\xA7"
        "ais\" author=\"a\" comment=\"c\">\n"
        "<TRANSLATION><KEY_STRING>Yes</KEY_STRING><STRING>Oui</STRING></TRANSLATION>\n"
        "<TRANSLATION><COMMENT>menu</COMMENT><KEY_LOCATION file=\"m.cpp\" line=\"12\"/>"
        "<KEY_STRING>A &amp; B</KEY_STRING><STRING>A &lt;&amp;&gt; B</STRING></TRANSLATION>\n"
        "</LANGUAGE>\n"));
    TRANSLATION table;
    ASSERT_EQ(table.load(folder, "fr.xml"), 1);
    // The two UTF-8 bytes C3 A7 arrive as the single byte E7.
    EXPECT_STREQ(table.name, "Fran\xE7"
                             "ais");
    ASSERT_EQ(table.entries.count, 2);
    unsigned char found = 0;
    // Arrays and not literals, since translate takes text that is not const.
    char yes[] = "Yes", ab[] = "A & B";
    EXPECT_STREQ(table.translate(yes, &found), "Oui");
    EXPECT_EQ(found, 1);
    // The found flag may be left out. The key is looked up in its plain form, "A & B", not as it
    // is spelt in the file.
    EXPECT_STREQ(table.translate(ab), "A <&> B");

    ASSERT_EQ(table.save(folder, "copy.xml"), 1);
    // A fresh table, so that what it finds can only come from the saved copy.
    TRANSLATION again;
    ASSERT_EQ(again.load(folder, "copy.xml"), 1);
    ASSERT_EQ(again.entries.count, 2);
    EXPECT_STREQ(again.translate(ab), "A <&> B");
    EXPECT_STREQ(again.translate(yes), "Oui");
    // The name can be read straight from a file, without building a table.
    EXPECT_STREQ(TRANSLATION::get_translation_name(folder, "copy.xml"), "Fran\xE7"
                                                                        "ais");

    // Names and notes with quotes and ampersands survive a save and a load.
    delete[] again.name;
    again.name = new char[32];
    strcpy(again.name, "Say \"A&B\" <x>");
    ASSERT_EQ(again.save(folder, "quoted.xml"), 1);
    TRANSLATION quoted;
    ASSERT_EQ(quoted.load(folder, "quoted.xml"), 1);
    EXPECT_STREQ(quoted.name, "Say \"A&B\" <x>");
    EXPECT_EQ(quoted.entries.count, 2);
}

TEST(Translation, SavedFileHasTheExactLayout)
{
    // Entries in key order ("Hi!" 0x214800690103017D before "A" 0x4141000000010041), each with
    // its key_id, the parts of its info that are set and its protected texts.
    FOLDER folder = scratch_folder("lang-layout");
    // The file lists "A" first and gives no key ids, so both the order and the ids in the saved
    // file are the table's own work.
    ASSERT_TRUE(velk_test::write_file(
        std::string(folder.get_location()) + "/in.xml",
        "<LANGUAGE name=\"Test\" author=\"Me\" comment=\"Pins\">"
        "<TRANSLATION><KEY_STRING>A</KEY_STRING><STRING>Ah &amp; oh</STRING></TRANSLATION>"
        "<TRANSLATION><COMMENT>greeting</COMMENT><KEY_LOCATION file=\"m.cpp\" line=\"7\"/>"
        "<KEY_STRING>Hi!</KEY_STRING><STRING>Salut &lt;toi&gt;</STRING></TRANSLATION>"
        "</LANGUAGE>"));
    TRANSLATION table;
    ASSERT_EQ(table.load(folder, "in.xml"), 1);
    ASSERT_EQ(table.save(folder, "out.xml"), 1);
    std::string written;
    ASSERT_TRUE(velk_test::read_file(std::string(folder.get_location()) + "/out.xml", written));
    // The whole file is compared byte for byte, so a changed tab or blank line fails here. Key ids
    // are written in decimal. The entry for "A" has neither comment nor location and gets no empty
    // tags for them, and the texts are protected again with &amp;, &lt; and &gt;.
    EXPECT_EQ(written, "<LANGUAGE name=\"Test\" author=\"Me\" comment=\"Pins\">\n\n"
                       "\t<TRANSLATION key_id=\"2398167252563329405\">\n"
                       "\t\t<COMMENT>greeting</COMMENT>\n"
                       "\t\t<KEY_LOCATION file=\"m.cpp\" line=\"7\"/>\n"
                       "\t\t<KEY_STRING>Hi!</KEY_STRING>\n"
                       "\t\t<STRING>Salut &lt;toi&gt;</STRING>\n"
                       "\t</TRANSLATION>\n\n"
                       "\t<TRANSLATION key_id=\"4702039485951574081\">\n"
                       "\t\t<KEY_STRING>A</KEY_STRING>\n"
                       "\t\t<STRING>Ah &amp; oh</STRING>\n"
                       "\t</TRANSLATION>\n\n"
                       "</LANGUAGE>\n");
}

TEST(Translation, KeyIdEntryAndComputedEntryLoadTogether)
{
    FOLDER folder = scratch_folder("lang-mixed");
    // The id is written as a signed decimal number, so a key with its top bit set would appear as
    // a negative one.
    std::string id =
        std::to_string(static_cast<long long>(TRANSLATION::get_translation_key_id("Open")));
    // The first entry has only a key_id and the second only a key text, from which the key is
    // computed. The tags are in lower case here and in capitals elsewhere; both are accepted.
    ASSERT_TRUE(velk_test::write_file(
        std::string(folder.get_location()) + "/de.xml",
        "<language name=\"Deutsch\">"
        "<translation key_id=\"" +
            id +
            "\"><string>Offnen</string></translation>"
            "<translation><key_string>Close</key_string><string>Zu</string></translation>"
            "</language>"));
    TRANSLATION table;
    ASSERT_EQ(table.load(folder, "de.xml"), 1);
    char open[] = "Open", close[] = "Close";
    // Found although the word "Open" is nowhere in the file: looking it up computes the same key
    // again.
    EXPECT_STREQ(table.translate(open), "Offnen");
    EXPECT_STREQ(table.translate(close), "Zu");
}

namespace {

// A table loads, saves and loads again to the same name, keys and texts.
void expect_same_after_save(TRANSLATION& table, FOLDER& folder, const char* name)
{
    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    ASSERT_EQ(table.save(folder, name), 1);
    TRANSLATION again;
    ASSERT_EQ(again.load(folder, name), 1) << name;
    // A table read from an empty document may have no name, so null counts as the empty text.
    EXPECT_STREQ(again.name ? again.name : "", table.name ? table.name : "");
    // The loop below uses one index for both lists, so it must not start when their lengths
    // differ.
    ASSERT_EQ(again.entries.count, table.entries.count);
    for (INT_S32 i = 0; i < table.entries.count; i++)
    {
        // Entries are paired by position, which works because both tables keep the same order. The
        // list holds untyped pointers, hence the casts.
        const TRANSLATION_ENTRY* a = static_cast<TRANSLATION_ENTRY*>(table.entries.items[i]);
        const TRANSLATION_ENTRY* b = static_cast<TRANSLATION_ENTRY*>(again.entries.items[i]);
        EXPECT_EQ(a->key, b->key);
        EXPECT_STREQ(a->string, b->string);
        // The extra information is optional. Both entries must have it or both lack it before
        // either is read. File and line of the key location are not compared here.
        ASSERT_EQ(a->info != nullptr, b->info != nullptr);
        if (a->info)
        {
            EXPECT_STREQ(a->info->key_string, b->info->key_string);
            EXPECT_STREQ(a->info->comment, b->info->comment);
        }
    }
}

} // namespace

TEST(Translation, KeysDoNotDependOnHowTheTextWasWritten)
{
    // The same character written as UTF-8 and as a reference: one text, one key, whichever
    // way it arrived, and the saved file loads again.
    FOLDER folder = scratch_folder("lang-references");
    // C4 80 is the UTF-8 form of character 0x100, so the key holds it twice in two spellings. The
    // second entry has a carriage return, written as &#13;, in its key, comment and text. XML
    // reads a raw one as a line feed, so saving it raw could bring back a different key.
    ASSERT_TRUE(velk_test::write_file(
        std::string(folder.get_location()) + "/refs.xml",
        "<LANGUAGE name=\"x\">"
        "<TRANSLATION><KEY_STRING>\xC4\x80&#x100;</KEY_STRING>"
        "<STRING>&#x100;\xC4\x80!</STRING></TRANSLATION>"
        "<TRANSLATION><KEY_STRING>a&#13;b</KEY_STRING><COMMENT>line&#13;end</COMMENT>"
        "<STRING>c&#13;d</STRING></TRANSLATION>"
        "</LANGUAGE>"));
    TRANSLATION table;
    ASSERT_EQ(table.load(folder, "refs.xml"), 1);
    // The form in which the table holds such characters: neighbours share one pair of \x01 marks,
    // with a comma and the hex code for each. Two separate runs would be another text with another
    // key.
    char wide[] = "\x01,0100,0100\x01";
    unsigned char found = 0;
    EXPECT_STREQ(table.translate(wide, &found), "\x01,0100,0100\x01!");
    EXPECT_EQ(found, 1);
    // The entry with the carriage returns is checked only by this comparison.
    expect_same_after_save(table, folder, "refs-saved.xml");
}

TEST(Translation, TranslationsHoldingEscapesSurviveTheirSave)
{
    // The reader unprotects a translation once more after XML: "&amp;lt;" in the file is the
    // text "&lt;", which the writer must protect twice to get back.
    FOLDER folder = scratch_folder("lang-escapes");
    // Reading "&amp;amp;lt;" takes two passes: XML makes it "&amp;lt;", and the second pass makes
    // that "&lt;". In "A &amp; B" the first pass already gives "A & B", and the second finds
    // nothing to change.
    ASSERT_TRUE(velk_test::write_file(
        std::string(folder.get_location()) + "/esc.xml",
        "<LANGUAGE name=\"x\">"
        "<TRANSLATION><KEY_STRING>less</KEY_STRING><STRING>&amp;amp;lt;</STRING></TRANSLATION>"
        "<TRANSLATION><KEY_STRING>A &amp; B</KEY_STRING><STRING>A &amp; B</STRING></TRANSLATION>"
        "</LANGUAGE>"));
    TRANSLATION table;
    ASSERT_EQ(table.load(folder, "esc.xml"), 1);
    char less[] = "less", ab[] = "A & B";
    EXPECT_STREQ(table.translate(less), "&lt;");
    EXPECT_STREQ(table.translate(ab), "A & B");
    expect_same_after_save(table, folder, "esc-saved.xml");
    // A text the second pass leaves alone is written as plainly as before.
    std::string saved;
    ASSERT_TRUE(velk_test::read_file(std::string(folder.get_location()) + "/esc-saved.xml", saved));
    // Protecting each text twice without need would give "&amp;amp;" here.
    EXPECT_NE(saved.find("<STRING>A &amp; B</STRING>"), std::string::npos) << saved;
}

TEST(Translation, EmptyDocumentSavesAsOneThatLoadsAgain)
{
    FOLDER folder = scratch_folder("lang-empty");
    ASSERT_TRUE(velk_test::write_file(std::string(folder.get_location()) + "/empty.xml", ""));
    TRANSLATION table;
    // An empty file loads without complaint, whereas a language tag without a name is a fatal
    // error. What is saved from this nameless table must therefore not run into that error.
    ASSERT_EQ(table.load(folder, "empty.xml"), 1);
    expect_same_after_save(table, folder, "empty-saved.xml");
}

TEST(Translation, MissingFileLoadsAnEmptyTable)
{
    FOLDER folder = scratch_folder("lang-missing");
    TRANSLATION table;
    // A missing file also returns 1, so the result does not tell it from a file that was read; the
    // table is simply empty.
    EXPECT_EQ(table.load(folder, "none.xml"), 1);
    EXPECT_EQ(table.entries.count, 0);
    EXPECT_STREQ(TRANSLATION::get_translation_name(folder, "none.xml"), "");
}

TEST(TranslationDeathTest, BrokenLanguageFilesEndTheProgramWithTheirMessage)
{
    // Messages have to reach standard error, because that is where the death test looks for them.
    set_popups_to_console(1);
    FOLDER folder = scratch_folder("lang-broken");
    // Two entries with the same key text collide instead of the later one winning. The entry in
    // "noname.xml" has no string either, but the missing name is reported first.
    const struct
    {
        const char* file;
        const char* text;
        const char* message;
    } cases[] = {
        {"dup.xml",
         "<LANGUAGE "
         "name=\"x\"><TRANSLATION><KEY_STRING>ab</KEY_STRING><STRING>1</STRING></TRANSLATION>"
         "<TRANSLATION><KEY_STRING>ab</KEY_STRING><STRING>2</STRING></TRANSLATION></LANGUAGE>",
         "translation key id already in use"},
        {"noname.xml", "<LANGUAGE><TRANSLATION/></LANGUAGE>", "Language has no name"},
        {"unknown.xml", "<LANGUAGE name=\"x\"><WHAT/></LANGUAGE>", "Unknown tag found"},
        {"nostring.xml",
         "<LANGUAGE name=\"x\"><TRANSLATION><KEY_STRING>k</KEY_STRING></TRANSLATION></LANGUAGE>",
         "Translation entry without a string"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(
            velk_test::write_file(std::string(folder.get_location()) + "/" + c.file, c.text));
        // The load runs in a child process, so ending the program leaves this test running. Any
        // exit status except 0 will do; the message is what tells the cases apart.
        EXPECT_EXIT(
            {
                TRANSLATION table;
                table.load(folder, c.file);
            },
            [](int status) { return status != 0; }, c.message);
    }
    // The name-only read of a file without a name is simply empty.
    EXPECT_STREQ(TRANSLATION::get_translation_name(folder, "noname.xml"), "");
}

// A parser that records errors and reads on (as a caller may) must not trip over the state a
// refused nested tag leaves behind.
TEST(Translation, ParserThatReadsOnAfterErrorsStaysSound)
{
    // Replaces the handler that ends the program with one that counts and returns, so parsing goes
    // on past the error.
    struct RECORDING_PARSER : TRANSLATION_PARSER
    {
        using TRANSLATION_PARSER::TRANSLATION_PARSER;
        int errors = 0;
        void handle_error(char*, char*, INT_S32) override { ++errors; }
    };
    // Both texts put translation tags inside an open comment or key text. The second nested tag
    // holds text that arrives after the first was refused, when the parser must not store it
    // through a stale pointer.
    const char* cases[] = {
        "<LANGUAGE name=\"x\"><TRANSLATION><KEY_STRING>a</KEY_STRING><STRING>1</STRING><COMMENT>"
        "<TRANSLATION></TRANSLATION><TRANSLATION>late comment text</TRANSLATION></COMMENT>"
        "</TRANSLATION></LANGUAGE>",
        "<LANGUAGE name=\"x\"><TRANSLATION><KEY_STRING>b<TRANSLATION></TRANSLATION>"
        "<TRANSLATION>late key text</TRANSLATION></KEY_STRING></TRANSLATION></LANGUAGE>",
    };
    for (const char* text : cases)
    {
        // Each case gets a new table and parser. The table is declared first, so it outlives the
        // parser that points to it.
        TRANSLATION table;
        RECORDING_PARSER parser(&table);
        std::string copy = text;
        parser.parse(copy.c_str(), copy.size());
        // The refused tags must have been reported; getting here at all shows that the parser kept
        // going.
        EXPECT_GT(parser.errors, 0) << text;
    }
}

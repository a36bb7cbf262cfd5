// The demo product described for the package builder.
#include "demo_product.h"

#include "demo_artwork.h"

#include <fstream>
#include <sstream>

// Describes a demo product to a PACKAGE_BUILDER: two installations with their files and shortcuts,
// two languages with their texts, and a callback that sets up the DATABASE. Product files are read
// into strings first, the palette and icon are made in code, and only then is the builder filled.
// Interface texts come from two tables that share one index order, written in UTF-8 and turned
// into single bytes on their way into the builder. The first failure ends the work with false and
// a reason in the caller's error string.
typedef DATABASE::LANGUAGE LANG;

namespace {

// The interface texts, in string order from LANGUAGE_TITLE on (the name comes first, separately).
const char* const english[LANG::STRING_COUNT] = {
    "English",
    "English",
    "VELK Demo Setup",
    "Leave the installer?",
    "The VELK Demo is not installed yet. Do you really want to leave the installer?",
    "Yes",
    "No",
    "Folder not available",
    "The installation folder cannot be created. Back returns to the options, where you can "
    "choose another folder.",
    "Back",
    "Copy error",
    "The file %s could not be written. Go on skips it; Back returns to the options.",
    "Go on",
    "Back",
    "Next",
    "Go to the next step",
    "Back",
    "Go back one step",
    "Agree",
    "Accept the licence and go on",
    "Disagree",
    "Decline the licence and leave",
    "Quit",
    "Leave the installer",
    "About",
    "About this installer",
    "Install",
    "Install with these options",
    "Finish",
    "Close the installer",
    "Choose your language",
    "Licence agreement",
    "Read me",
    "Release notes",
    "Type of installation",
    "Installation options",
    "Where should the VELK Demo go?",
    "Install for all users",
    "Which shortcuts would you like?",
    "A shortcut on the desktop",
    "An entry in the applications menu",
    "The system-wide folder is used",
    "Installing the VELK Demo",
    "Preparing the installation...",
    "Copying files...",
    "Creating the desktop shortcut...",
    "Creating the menu entry...",
    "Packing data",
    "Packing log",
    "The installation is complete.",
    "OK",
    "Cancel",
    "New folder",
    "Choose a folder",
    "Install into:",
    "Look in:",
    "Computer",
    "New folder",
    "Name of the new folder:",
    "Screen too small",
    "This screen is smaller than the VELK Demo needs. Install anyway?",
    "This update needs the earlier installation's folder.",
    "Installation failed",
    "The installation failed: %d files or shortcuts could not be installed. The log is %s",
    "The folder %s cannot be used (%s). Please choose another folder with \"...\".",
    "Installed without all shortcuts",
    "Every file was installed, but not every shortcut (missing: %d). The log is %s",
    "and %d more",
    "%s\nBuilt on %s at %s\n\nThis program was developed by V.E.L.K. Ltd using the V.E.L.K. "
    "Development Libraries.\n\nThe libraries are portable across the systems they serve.\n\n"
    "Thank you for using this program."};

// UTF-8 here; stored in the library's 8-bit text form.
const char* const german[LANG::STRING_COUNT] = {
    "Deutsch",
    "Deutsch",
    "VELK Demo Installation",
    "Installation verlassen?",
    "Die VELK Demo ist noch nicht installiert. Möchten Sie das Installationsprogramm wirklich "
    "verlassen?",
    "Ja",
    "Nein",
    "Ordner nicht verfügbar",
    "Der Installationsordner kann nicht angelegt werden. Zurück führt zu den Einstellungen, wo "
    "Sie einen anderen Ordner wählen können.",
    "Zurück",
    "Kopierfehler",
    "Die Datei %s konnte nicht geschrieben werden. Weiter überspringt sie; Zurück führt zu den "
    "Einstellungen.",
    "Weiter",
    "Zurück",
    "Weiter",
    "Zum nächsten Schritt",
    "Zurück",
    "Einen Schritt zurück",
    "Zustimmen",
    "Die Lizenz annehmen und weiter",
    "Ablehnen",
    "Die Lizenz ablehnen und beenden",
    "Beenden",
    "Das Installationsprogramm verlassen",
    "Info",
    "Über dieses Installationsprogramm",
    "Installieren",
    "Mit diesen Einstellungen installieren",
    "Fertig",
    "Das Installationsprogramm schließen",
    "Wählen Sie Ihre Sprache",
    "Lizenzvereinbarung",
    "Liesmich",
    "Versionshinweise",
    "Art der Installation",
    "Einstellungen",
    "Wohin soll die VELK Demo?",
    "Für alle Benutzer installieren",
    "Welche Verknüpfungen möchten Sie?",
    "Eine Verknüpfung auf dem Schreibtisch",
    "Ein Eintrag im Anwendungsmenü",
    "Der systemweite Ordner wird benutzt",
    "Die VELK Demo wird installiert",
    "Die Installation wird vorbereitet...",
    "Dateien werden kopiert...",
    "Die Verknüpfung wird angelegt...",
    "Der Menüeintrag wird angelegt...",
    "Daten packen",
    "Packprotokoll",
    "Die Installation ist abgeschlossen.",
    "OK",
    "Abbrechen",
    "Neuer Ordner",
    "Ordner wählen",
    "Installieren in:",
    "Suchen in:",
    "Computer",
    "Neuer Ordner",
    "Name des neuen Ordners:",
    "Bildschirm zu klein",
    "Dieser Bildschirm ist kleiner, als die VELK Demo braucht. Trotzdem installieren?",
    "Diese Aktualisierung braucht den Ordner der früheren Installation.",
    "Installation fehlgeschlagen",
    "Die Installation ist fehlgeschlagen: %d Dateien oder Verknüpfungen konnten nicht installiert "
    "werden. Das Protokoll ist %s",
    "Der Ordner %s kann nicht benutzt werden (%s). Bitte wählen Sie mit \"...\" einen anderen "
    "Ordner.",
    "Installiert, aber ohne alle Verknüpfungen",
    "Alle Dateien wurden installiert, aber nicht alle Verknüpfungen (fehlend: %d). Das Protokoll "
    "ist %s",
    "und %d weitere",
    "%s\nErstellt am %d.%d.%d um %s Uhr\n\nDieses Programm wurde von V.E.L.K. Ltd mit den "
    "V.E.L.K.-Bibliotheken entwickelt.\n\nDie Bibliotheken laufen auf allen Systemen, die sie "
    "unterstützen.\n\nDanke, dass Sie dieses Programm verwenden."};

// Two-byte UTF-8 sequences of Latin-1 characters become their one byte.
std::string to_latin1(const char* text)
{
    std::string out;
    // The walk is over unsigned bytes, because a plain char may be signed and a negative value
    // would never equal 0xC2 or 0xC3.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        // Looking at p[1] stays inside the text: p[0] is not the terminator here, and if p[1] is,
        // its top bits are not 10 and the test fails. Only the lead bytes C2 and C3 are taken,
        // since they cover exactly U+0080 to U+00FF.
        if ((p[0] == 0xC2 || p[0] == 0xC3) && (p[1] & 0xC0) == 0x80)
        {
            // The lead byte's low two bits become the top two bits of the result and the second
            // byte gives the other six. For "ö", C3 B6: 3 << 6 is 0xC0, B6 & 3F is 0x36, together
            // 0xF6.
            out += char(((p[0] & 0x03) << 6) | (p[1] & 0x3F));
            // Steps over the second byte, which would otherwise be copied as a character of its
            // own by the next round.
            ++p;
        }
        else
            out += char(*p);
    }
    return out;
}

// Replaces bytes with the whole content of the file, or returns false with the path in error and
// leaves bytes as it was. An empty file is no failure: it gives an empty string and true.
bool read_text_file(const std::string& path, std::string& bytes, std::string& error)
{
    // Binary mode keeps every byte as stored; the demo program itself is read through here as well
    // as the texts.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

// Copies a table into the entry index by index, so a text's place in the table decides its
// meaning. Both tables must therefore be changed together with the string order. A table with too
// few texts would still compile, but its missing tail would be null pointers, which to_latin1
// reads through.
void fill_language(PACKAGE_BUILDER::LANGUAGE_ENTRY& language, const char* const* strings)
{
    // Index 0, the language's name, is copied too, although the caller has already given it to
    // add_language. Placeholders such as %s and %d pass through as ordinary characters.
    for (INT_S16 k = 0; k < LANG::STRING_COUNT; ++k)
        language.strings[k] = to_latin1(strings[k]);
}

} // namespace

std::string demo_palette_bytes()
{
    // A 256-entry RGB ramp through the hues: every byte value occurs, so a copy that mangles
    // bytes shows.
    std::string bytes;
    // Three bytes a step make 768 in all. Step 100 gives 100, then 703 & 0xFF = 191, then 155. The
    // first byte alone runs through every value from 0 to 255, including zero, so the result has
    // to be handled by its length and not as a C string.
    for (int i = 0; i < 256; ++i)
    {
        bytes += char(i);
        bytes += char((i * 7 + 3) & 0xFF);
        bytes += char(255 - i);
    }
    return bytes;
}

bool describe_demo_product(PACKAGE_BUILDER& builder, const std::string& demo_dir,
                           std::string& error)
{
    const std::string product = demo_dir + "/product/";
    std::string program, level1, level2, manual;
    // The || chain stops at the first file that fails, so error names that one. The builder has
    // not been touched yet at this point.
    if (!read_text_file(product + "bin/velk-demo", program, error) ||
        !read_text_file(product + "data/levels/level1.txt", level1, error) ||
        !read_text_file(product + "data/levels/level2.txt", level2, error) ||
        !read_text_file(product + "doc/manual.txt", manual, error))
        return false;
    const std::string palette = demo_palette_bytes();
    const std::string icon = demo_icon_png();
    // An empty string is how a failed drawing shows; no reason comes with it, so one is supplied
    // here.
    if (icon.empty())
    {
        error = "the demo's icon cannot be drawn";
        return false;
    }
    // Each shortcut starts the program in a terminal (it writes to standard output) and shows
    // the icon the installation carries.
    auto program_shortcut = [](PACKAGE_BUILDER::SHORTCUT_ENTRY& shortcut) {
        // These names must match the add_file calls below: the program goes to "bin" and the icon
        // to "share" in both installations. An installation that left out either file would have
        // shortcuts pointing at nothing.
        shortcut.target_path = "bin";
        shortcut.extra_text = "terminal";
        shortcut.extra_path = "share";
        shortcut.extra_filename = "velk-demo.png";
    };

    // The full installation: everything, with both shortcuts.
    PACKAGE_BUILDER::INSTALLATION_ENTRY& full = builder.add_installation("full", DEMO_DEFAULT_PATH);
    full.allow_system_paths = 1;
    builder.add_file(full, "bin", "velk-demo", program);
    builder.add_file(full, "data/levels", "level1.txt", level1);
    builder.add_file(full, "data/levels", "level2.txt", level2);
    builder.add_file(full, "data", "palette.bin", palette);
    builder.add_file(full, "doc", "manual.txt", manual);
    builder.add_file(full, "share", "velk-demo.png", icon);
    program_shortcut(builder.add_shortcut(full, SHORTCUT_APPLICATION, "VELK Demo", "velk-demo"));
    // Differs from the shortcut before it only in the last argument, "Games", which makes this one
    // the menu entry; the minimal installation has no such call.
    program_shortcut(
        builder.add_shortcut(full, SHORTCUT_APPLICATION, "VELK Demo", "velk-demo", "Games"));

    // The minimal installation: the program and its manual, the desktop shortcut only.
    PACKAGE_BUILDER::INSTALLATION_ENTRY& minimal =
        builder.add_installation("minimal", DEMO_DEFAULT_PATH);
    minimal.allow_system_paths = 1;
    builder.add_file(minimal, "bin", "velk-demo", program);
    builder.add_file(minimal, "doc", "manual.txt", manual);
    builder.add_file(minimal, "share", "velk-demo.png", icon);
    program_shortcut(builder.add_shortcut(minimal, SHORTCUT_APPLICATION, "VELK Demo", "velk-demo"));

    // One row for each language: its folder under "texts", its string table and the two
    // installation names. A further language needs a row here, a full table and a folder with the
    // three text files.
    static const struct
    {
        const char* folder;
        const char* const* strings;
        const char* full_name;
        const char* minimal_name;
    } languages[] = {
        {"en", english, "Full: program, levels and manual", "Minimal: program only"},
        {"de", german, "Vollständig: Programm, Level und Handbuch", "Minimal: nur das Programm"}};
    for (const auto& entry : languages)
    {
        // The name is passed as it stands in the table, without to_latin1; both names are plain
        // ASCII, where the two forms are the same.
        PACKAGE_BUILDER::LANGUAGE_ENTRY& language = builder.add_language(entry.strings[0]);
        fill_language(language, entry.strings);
        // Given in the order in which the installations were added above, full before minimal. The
        // German name holds an umlaut, hence the conversion.
        language.installation_names = {to_latin1(entry.full_name), to_latin1(entry.minimal_name)};
        const std::string texts = demo_dir + "/texts/" + entry.folder + "/";
        // These texts are taken byte for byte, without the conversion the table strings get. When
        // one cannot be read, the builder already holds both installations and perhaps a language,
        // so after false its content is incomplete.
        if (!read_text_file(texts + "licence.txt", language.licence, error) ||
            !read_text_file(texts + "release_notes.txt", language.release_notes, error) ||
            !read_text_file(texts + "readme.txt", language.readme, error))
            return false;
        language.readme_lines = 200;
        language.release_notes_lines = 200;
    }
    // Has to spell the name exactly as the first string of the English table, under which that
    // language was added.
    builder.default_language_name = "English";

    // The lambda captures nothing and uses only constants, so it can still run after this function
    // has returned and its local strings are gone.
    builder.customise = [](DATABASE& model) {
        model.window.width = DEMO_WINDOW_WIDTH;
        model.window.height = DEMO_WINDOW_HEIGHT;
        model.window.fullscreen = 0;
        model.window.show_bg_title = 1;
        model.dialog.x = -1;
        model.dialog.y = -1;
        // At 500 by 360 the dialog fits the 640 by 480 window with 140 and 120 to spare; a change
        // to either pair of constants should keep that.
        model.dialog.width = DEMO_DIALOG_WIDTH;
        model.dialog.height = DEMO_DIALOG_HEIGHT;
        model.dialog.button_gap = 10;
        model.dialog.can_drag = 1;
        model.exit.width = 400;
        model.exit.height = 230;
        model.error.width = 420;
        model.error.height = 240;
        // The chooser lies exactly over the page's dialog: no corner of the page shows beside it.
        model.file_select.width = DEMO_DIALOG_WIDTH;
        model.file_select.height = DEMO_DIALOG_HEIGHT;
        model.file_select.new_folder_too = 1;
        // Room for the credits in German, the longer of the two languages, without scrolling.
        model.about.width = 440;
        model.about.height = 300;
        model.background.speed = 0;
        model.show_filenames = 0;
        model.show_filepaths = 1;
        snprintf(model.application.version, sizeof(model.application.version), "1.0");
        model.application.build_number = 1;
        // Bounded by the field's own size: a longer name would be cut short, but still end in a
        // terminator.
        snprintf(model.application.app_string, sizeof(model.application.app_string), "%s",
                 DEMO_APP_STRING);
        snprintf(model.log.dest_path_from_inst_loc, sizeof(model.log.dest_path_from_inst_loc), "%s",
                 "");
    };
    return true;
}

// The order of the wizard's states: which page follows and which precedes the current one,
// from what the package and the data model hold for the current language.
#include "database.h"

#include <cstdio>

// Builds the packed name from the stem and the current language number, so "licence" with language
// 2 is looked up as "licence-2". The answer can change once another language is selected.
bool DATABASE::is_language_text_packed(const char* stem)
{
    // Without a package no text counts as packed, so both state functions pass over the licence,
    // release notes and readme pages.
    if (package == nullptr)
        return false;
    char name[64];
    // A name longer than 63 characters would be cut; the stems used here are far shorter.
    snprintf(name, sizeof(name), "%s-%d", stem, int(current_language));
    return package->is_file_packed(name) != 0;
}

// Only computes the following state; state itself is left unchanged. With one language, no
// licence, packed release notes and one installation, WELCOME leads to RELEASE_NOTES and then
// SELECT_OPTIONS.
int DATABASE::get_next_state()
{
    // Each step falls through to the next page that has something to show.
    switch (state)
    {
    case INSTALLER_STATE_PACK_DATA: return INSTALLER_STATE_PACK_LOG;
    case INSTALLER_STATE_PACK_LOG: return INSTALLER_STATE_FINISH;
    case INSTALLER_STATE_WELCOME:
        if (language_count > 1)
            return INSTALLER_STATE_SELECT_LANGUAGE;
        // fall through
    case INSTALLER_STATE_SELECT_LANGUAGE:
        // Tested before the licence, so a packing run leaves the installation pages here.
        if (packing)
            return INSTALLER_STATE_PACK_DATA;
        if (is_language_text_packed("licence"))
            return INSTALLER_STATE_LICENCE;
        // fall through
    case INSTALLER_STATE_LICENCE:
        if (is_language_text_packed("release_notes"))
            return INSTALLER_STATE_RELEASE_NOTES;
        // fall through
    case INSTALLER_STATE_RELEASE_NOTES:
        if (installation_count > 1)
            return INSTALLER_STATE_INSTALL_TYPE;
        return INSTALLER_STATE_SELECT_OPTIONS;
    case INSTALLER_STATE_INSTALL_TYPE: return INSTALLER_STATE_SELECT_OPTIONS;
    case INSTALLER_STATE_SELECT_OPTIONS: return INSTALLER_STATE_INSTALLING;
    case INSTALLER_STATE_INSTALLING:
        if (is_language_text_packed("readme"))
            return INSTALLER_STATE_README;
        return INSTALLER_STATE_FINISH;
    case INSTALLER_STATE_README:
    // FINISH returns itself, so asking again at the end stays there.
    case INSTALLER_STATE_FINISH: return INSTALLER_STATE_FINISH;
    default: return INSTALLER_STATE_WELCOME;
    }
}

// Tests the optional pages in the reverse order of get_next_state. A condition changed in one must
// change in the other, or going back would show a page that going forward skipped.
int DATABASE::get_prev_state()
{
    switch (state)
    {
    // Both packing states return themselves: there is no way back from them.
    case INSTALLER_STATE_PACK_DATA: return INSTALLER_STATE_PACK_DATA;
    case INSTALLER_STATE_PACK_LOG: return INSTALLER_STATE_PACK_LOG;
    case INSTALLER_STATE_WELCOME:
    case INSTALLER_STATE_SELECT_LANGUAGE: return INSTALLER_STATE_WELCOME;
    case INSTALLER_STATE_SELECT_OPTIONS:
        if (installation_count > 1)
            return INSTALLER_STATE_INSTALL_TYPE;
        // fall through
    case INSTALLER_STATE_INSTALL_TYPE:
        if (is_language_text_packed("release_notes"))
            return INSTALLER_STATE_RELEASE_NOTES;
        // fall through
    case INSTALLER_STATE_RELEASE_NOTES:
        if (is_language_text_packed("licence"))
            return INSTALLER_STATE_LICENCE;
        // fall through
    case INSTALLER_STATE_LICENCE:
        if (language_count > 1)
            return INSTALLER_STATE_SELECT_LANGUAGE;
        return INSTALLER_STATE_WELCOME;
    case INSTALLER_STATE_INSTALLING: return INSTALLER_STATE_SELECT_OPTIONS;
    case INSTALLER_STATE_README: return INSTALLER_STATE_INSTALLING;
    case INSTALLER_STATE_FINISH:
        if (is_language_text_packed("readme"))
            return INSTALLER_STATE_README;
        return INSTALLER_STATE_INSTALLING;
    default: return INSTALLER_STATE_WELCOME;
    }
}

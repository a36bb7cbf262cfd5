// The test harness: every test program runs in a scratch folder that stands in
// for HOME, the XDG folders and TMPDIR, with SDL's dummy video driver.
#ifndef VELK_TEST_ENV_H
#define VELK_TEST_ENV_H

#include <string>
#include <vector>

namespace velk_test {

// The scratch folder of this test program; removed when the program ends.
const std::string& scratch_dir();

// A fresh, empty folder below the scratch folder, for one test.
std::string make_scratch_subdir(const std::string& name);

// Writes bytes to a file, creating it; returns false on failure.
bool write_file(const std::string& path, const std::string& bytes);

// Reads a whole file; returns false when it cannot be read.
bool read_file(const std::string& path, std::string& bytes);

// The lines of a text, without their line feeds (a last line without one counts too).
std::vector<std::string> lines_of(const std::string& text);

// The texts as the list of C strings, ended by a null pointer, that exec and main take; the list
// points into texts, which must outlive it unchanged.
std::vector<char*> c_strings(std::vector<std::string>& texts);

} // namespace velk_test

#endif

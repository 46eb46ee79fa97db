// The settings file's key tables and values (see r_a_setupfile.h).
#include "r_a_setupfile.h"

#include "r_a_setupreader.h"
#include "r_assert.h"
#include "r_textutil.h"

namespace {
// The position in this table is the integer code, so inserting a key shifts every later code; the
// array bound makes more keys than _intCodeCount a compile error, and fewer leave null entries at
// the end.
const char* const kIntKeys[R_A_Setup::_intCodeCount] = {
    "graph-in-sd",
    "knowledge-file-binary",
    "port-number",
    "graph-optimal-width",
    "graph-target-width",
    "graph-x-indent",
    "graph-axis-tick",
    "proband-file-binary",
    "graph-bitmap-text-double",
    "graph-cell-height",
    "graph-cell-width",
    "graph-y-indent",
    "allow-local-only",
    "graph-small-mark-width",
    "graph-mark-width",
    "startup-flags",
    "auxogram-spacer-height",
    "auxogram-spacer-width",
    "table-inverted-column-count",
    "log-level",
    "probands-per-page",
    "graph-arrow-width",
    "internet-exchange-type",
    "vector-big-font-height",
    "vector-small-font-height",
    "version",
};

// The same scheme for the text codes: the index is the code, bounded by _strCodeCount.
const char* const kStringKeys[R_A_Setup::_strCodeCount] = {
    "knowledge-file-name",
    "temp-dir",
    "graph-extension",
    "html-document-start",
    "html-document-end",
    "html-block-begin",
    "html-block-end",
    "html-paragraph-begin",
    "html-paragraph-end",
    "html-font-bold-on",
    "html-font-bold-off",
    "html-font-normal-on",
    "html-font-normal-off",
    "html-font-italics-on",
    "html-font-italics-off",
    "html-anchor",
    "html-numeric-result",
    "html-header",
    "html-subheader",
    "html-hrule",
    "html-table-begin",
    "html-table-end",
    "html-table-header-row-begin",
    "html-table-row-begin",
    "html-table-header-row-end",
    "html-table-row-end",
    "html-table-header-cell-begin",
    "html-table-cell-begin",
    "html-table-header-cell-end",
    "html-table-cell-end",
    "html-table-header-separator",
    "html-table-separator",
    "html-table-data",
    "html-image",
    "graph-color-background",
    "graph-color-axis",
    "graph-color-refdata-main",
    "graph-color-refdata-other",
    "graph-color-raster-small",
    "graph-color-raster-big",
    "graph-color-unused...",
    "graph-color-refdata-background",
    "graph-color-data-primary",
    "graph-color-data-secondary",
    "graph-color-target",
    "graph-color-data-background",
    "graph-color-analysis-background",
    "graph-color-data-names",
    "html-graph",
    "page-default",
    "date-format",
    "page-directory",
    "page-extension",
    "proband-data-file",
    "image-directory",
    "image-url-base",
    "graph-directory",
    "graph-url-base",
    "image-extension",
    "html-table-inverted-begin",
    "html-table-inverted-end",
    "html-table-data-empty",
    "html-anchor-external",
    "win-shutdown-title",
    "html-table-inverted-between",
    "html-table-inverted-headercolumn-end",
    "html-table-inverted-headercolumn-begin",
    "html-table-inverted-separator",
    "registry-key",
    "knowledge-base-dir",
    "ie-print-template",
    "ie-style-list",
    "home-page-url",
    "window-title",
    "internet-exchange-url",
    "internet-exchange-name",
    "internet-exchange-page",
    "vector-font-name",
    "temp-proband-page",
    "temp-proband-error-page",
    "temp-proband-text",
    "html-upper-index",
    "graph-sd-append",
};

// Preconditions of every access by code.
void requireIntCode(int code) {
    // R_REQUIRE aborts in every build, so an out-of-range code never indexes the arrays.
    R_REQUIRE(code >= 0 && code < R_A_Setup::_intCodeCount, "code >= 0 && code < R_A_Setup::_intCodeCount");
}
void requireStringCode(int code) {
    R_REQUIRE(code >= 0 && code < R_A_Setup::_strCodeCount, "code >= 0 && code < R_A_Setup::_strCodeCount");
}
}  // namespace

R_A_SetupFile::R_A_SetupFile(const std::string& filename) {
    // Entries are applied in file order, so a key given twice keeps its later value; a reader that
    // opened nothing yields no entries and every key stays unset.
    R_A_SetupReader reader(filename);
    while (reader.readEntry()) set(reader.getKey(), reader.getValue());
}

int R_A_SetupFile::getInt(int code, int def) const {
    requireIntCode(code);
    // The optional tells an unset key from one set to 0: after setInt(code, 0), getInt(code, 5)
    // returns 0, not 5.
    return ints_[code] ? *ints_[code] : def;
}

const char* R_A_SetupFile::getString(int code, const char* def) const {
    requireStringCode(code);
    // The pointer is into the stored string, so a later setString on the same code, which replaces
    // it, leaves the pointer dangling.
    return strings_[code] ? strings_[code]->c_str() : def;
}

void R_A_SetupFile::setInt(int code, int value) {
    requireIntCode(code);
    ints_[code] = value;
}

void R_A_SetupFile::unsetInt(int code) {
    requireIntCode(code);
    ints_[code].reset();
}

void R_A_SetupFile::setString(int code, std::string_view text) {
    requireStringCode(code);
    // A copy is kept, so the caller's text may be a temporary, such as a line of the reader.
    strings_[code] = std::string(text);
}

void R_A_SetupFile::set(std::string_view key, std::string_view text) {
    // The text table is searched first, so a name found there never reaches the integer table.
    int code = findStringKey(key);
    if (code >= 0) {
        setString(code, text);
        return;
    }
    code = findIntKey(key);
    // Only the leading number is kept: "42px" stores 42.
    if (code >= 0) setInt(code, r_text::parseLeadingInt(text));
}

int R_A_SetupFile::findIntKey(std::string_view key) {
    // A linear search with an ASCII case-insensitive compare; the first match wins, so
    // "Port-Number" gives code 2.
    for (int i = 0; i < _intCodeCount; ++i)
        if (r_text::equalsNoCase(key, kIntKeys[i])) return i;
    return -1;
}

int R_A_SetupFile::findStringKey(std::string_view key) {
    for (int i = 0; i < _strCodeCount; ++i)
        if (r_text::equalsNoCase(key, kStringKeys[i])) return i;
    return -1;
}

// The user manual built beside the program: a PDF whose text, as pdftotext
// reads it, is Czech with its accented letters intact.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "r_testtemp.h"

namespace {

// The text of a PDF through pdftotext (UTF-8); empty when it cannot be read.
std::string pdfText(const std::string& file) {
    std::string command = "pdftotext -enc UTF-8 '" + file + "' -";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::string();
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    return ::pclose(pipe) == 0 ? text : std::string();
}

}  // namespace

TEST(Manual, IsAPdfWhoseTextHoldsTheCzechLetters) {
    std::string pdf = readWholeFile(PELAM_MANUAL);
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << "not a PDF: " << PELAM_MANUAL;
    std::string text = pdfText(PELAM_MANUAL);
    ASSERT_FALSE(text.empty());
    // The chapters it must have, and every small letter of the Czech
    // alphabet with a diacritic.
    for (const char* part : {"Podrobn\xC3\xBD n\xC3\xA1vod", "Zad\xC3\xA1n\xC3\xAD d\xC3\xADt\xC4\x9Bte",
                             "Zad\xC3\xA1n\xC3\xAD m\xC4\x9B\xC5\x99" "en\xC3\xAD", "Jak \xC4\x8D\xC3\xADst hodnocen\xC3\xAD",
                             "Z\xC3\xA1lohov\xC3\xA1n\xC3\xAD dat", "\xC5\xBE", "\xC5\xA1", "\xC4\x8D", "\xC5\x99",
                             "\xC4\x8F", "\xC5\xA5", "\xC5\x88", "\xC5\xAF", "\xC3\xBA", "\xC3\xBD", "\xC3\xA9",
                             "\xC3\xAD", "\xC3\xA1", "\xC4\x9B"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

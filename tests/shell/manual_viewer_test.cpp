// The help command's choice of a program for the manual: only one that names
// PDF files by their own type, the desktop's default first; an image viewer
// offered through the alias "image/pdf" shows no PDF file.
#include <gtest/gtest.h>

#include "pelam_manual.h"
#include "pelam_strings.h"

TEST(Manual, TakesTheFirstProgramThatNamesPdfFilesItself) {
    using V = Pelam_Manual::Viewer;
    const V imageViewer{"display-im6.q16.desktop", "image/avs;image/bie;image/pdf;image/png;"};
    const V evince{"org.gnome.Evince.desktop", "application/pdf;application/x-bzpdf;image/tiff;"};
    const V okular{"okularApplication_pdf.desktop", "application/pdf"};
    struct Case {
        const char* id;
        std::vector<V> offered;  // the default first
        int chosen;
    };
    const Case cases[] = {
        {"the default shows PDF files", {evince, okular}, 0},
        {"the default is an image viewer", {imageViewer, okular}, 1},
        {"only an image viewer", {imageViewer}, -1},
        {"none at all", {}, -1},
        {"types with blanks and in capitals", {imageViewer, {"x.desktop", "text/plain; Application/PDF ;"}}, 1},
        {"a type that merely begins so", {{"y.desktop", "application/pdfx;application/x-pdf"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Pelam_Manual::chooseViewer(c.offered), c.chosen);
    }
}

TEST(Manual, SaysWhereTheManualIs) {
    const std::string path = "/opt/velbrana/n\xC3\xA1vod/help.pdf";  // UTF-8 as the file system has it
    EXPECT_EQ(Pelam_Manual::noViewerText(path), std::string(pelam_strings::kManualNoViewer) + "/opt/velbrana/n\xE1vod/help.pdf");
    EXPECT_EQ(Pelam_Manual::missingText(path), std::string(pelam_strings::kManualMissing) + "/opt/velbrana/n\xE1vod/help.pdf");
}

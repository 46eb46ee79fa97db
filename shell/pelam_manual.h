// Pelam_Manual: the help command's choice of a program for the manual
// ("help.pdf" in the program folder). A desktop lists programs for PDF files
// also by other names of the type: an image viewer that names "image/pdf"
// is offered for PDF files, and shows its own logo instead. Only a program
// whose desktop entry names "application/pdf" itself is taken; without one,
// or without the manual, the user is told so and where the file is.
#pragma once

#include <string>
#include <vector>

class Pelam_Manual {
public:
    static constexpr const char* kFileName = "help.pdf";

    // A program the desktop offers for PDF files, and the MIME types its
    // desktop entry names (its "MimeType" value, ';' between them).
    struct Viewer {
        std::string id;
        std::string mimeTypes;
    };

    // The position of the program to open the manual with: the first of
    // offered (the desktop's default first) that names "application/pdf"
    // itself; -1 when none does.
    static int chooseViewer(const std::vector<Viewer>& offered);
    // What the user is told, in Windows-1250, about the manual at path (the
    // file system's bytes): that no program can show it, or that it is
    // missing.
    static std::string noViewerText(const std::string& path);
    static std::string missingText(const std::string& path);
};

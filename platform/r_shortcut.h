// Shortcuts of this machine: freedesktop desktop entries (".desktop" files)
// stand where shell links would. A menu entry lies in an applications folder,
// a desktop shortcut in the desktop folder. Texts (name, comment) come as
// Windows-1250 bytes and are written as UTF-8, as the format requires; paths
// (program, icon) are file names and are written as they stand.
#pragma once

#include <string>
#include <string_view>

// The mode of a desktop entry: desktops start only entries marked executable.
constexpr unsigned kDesktopEntryMode = 0755;

struct R_DesktopEntry {
    std::string name;     // the entry's Name (required)
    std::string comment;  // Comment; not written when empty
    std::string program;  // the program started, a path without arguments
    std::string icon;     // Icon; not written when empty
    // Categories, ';' after each; not written when empty.
    std::string categories = {};
};

// The text of a desktop entry of type Application for the entry. The program
// goes into Exec quoted, so blanks and special characters reach it as they
// stand; its file name is the StartupWMClass, the class that GTK gives a
// program's windows, so that the desktop groups them under the entry.
std::string desktopEntryText(const R_DesktopEntry& entry);
// One argument of an Exec line: in double quotes, with the characters the
// format reserves escaped (for a UTF-8 text, as file names are).
std::string desktopExecArgument(std::string_view utf8);
// Writes the text of a desktop entry to file through a temporary file
// renamed into place, with the mode given; false when it cannot be written.
bool writeDesktopFile(const std::string& file, const std::string& text, unsigned mode);
// Writes the entry to file through a temporary file renamed into place
// (mode kDesktopEntryMode). False when the
// file cannot be written; an existing file is then left as it was.
bool writeDesktopEntry(const std::string& file, const R_DesktopEntry& entry);
// A shortcut to target in linkFile with the description as its comment; its
// name is linkFile's name without the ".desktop" extension. False on failure.
bool createShortcut(const std::string& target, const std::string& linkFile, const std::string& description);

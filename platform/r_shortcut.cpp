// Desktop entries as shortcuts (see r_shortcut.h).
#include "r_shortcut.h"

#include <sys/stat.h>

#include "r_fileoutputstream.h"
#include "r_pathutil.h"
#include "r_utf8.h"

namespace {

// A value of a string key: line breaks, tabs and '\' written as escapes.
std::string escapeValue(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// One argument of Exec: in double quotes, with '"', '`', '$' and '\' escaped
// by '\' and '%' doubled; the value escapes apply on top of that.
std::string desktopExecArgument(std::string_view utf8) {
    std::string quoted = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return escapeValue(quoted);
}

std::string desktopEntryText(const R_DesktopEntry& entry) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escapeValue(cp1250ToUtf8(entry.name)) + "\n";
    if (!entry.comment.empty()) text += "Comment=" + escapeValue(cp1250ToUtf8(entry.comment)) + "\n";
    // Paths are the file system's bytes (UTF-8 here, as GTK gives a chosen
    // folder); only the texts are converted.
    text += "Exec=" + desktopExecArgument(entry.program) + "\n";
    if (!entry.icon.empty()) text += "Icon=" + escapeValue(entry.icon) + "\n";
    text += "Terminal=false\n";
    if (!entry.categories.empty()) text += "Categories=" + escapeValue(entry.categories) + "\n";
    std::string dir, name;
    splitPath(entry.program, dir, name);
    if (!name.empty()) text += "StartupWMClass=" + escapeValue(name) + "\n";
    return text;
}

bool writeDesktopFile(const std::string& file, const std::string& text, unsigned mode) {
    if (file.empty()) return false;
    R_FileOutputStream out(file, R_FileOutputStream::Mode::Atomic);
    out.setCommitCheck([mode](const std::string& written) { return ::chmod(written.c_str(), mode) == 0; });
    out.writeBlock(text.data(), text.size());
    return out.commit();
}

bool writeDesktopEntry(const std::string& file, const R_DesktopEntry& entry) {
    return writeDesktopFile(file, desktopEntryText(entry), kDesktopEntryMode);
}

bool createShortcut(const std::string& target, const std::string& linkFile, const std::string& description) {
    std::string dir, name;
    splitPath(linkFile, dir, name);
    const std::string extension = ".desktop";
    if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return writeDesktopEntry(linkFile, {name, description, target, std::string()});
}

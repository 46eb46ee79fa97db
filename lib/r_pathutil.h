// Path and argument helpers shared by the four programs: splitting a path,
// the trailing separator, extensions, file existence, reading a whole file
// and unquoting of a command-line argument. Both '/' and '\' are read as separators; the native
// separator '/' is the one written.
#pragma once

#include <string>
#include <string_view>

constexpr char kPathSeparator = '/';

inline bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// The directory is everything up to and including the last separator, the
// name the rest. Without a separator the directory is the whole path and the
// name is empty.
void splitPath(std::string_view path, std::string& dir, std::string& name);
// The folder that holds the entry path names, as the system reads the path
// (only '/' separates): "." for a bare name, "/" for an entry of the root.
std::string folderOfEntry(const std::string& path);
// Appends the native separator unless the path already ends with a separator.
void addBackslash(std::string& path);
// Replaces what follows the last '.' of the file name (the part after the last
// separator) by ext; without a '.' in the name appends '.' and ext.
void setExtension(std::string& path, std::string_view ext);
// True when path names a regular file.
bool fileExists(const std::string& path);
// True when path names a folder (a link to one counts).
bool folderExists(const std::string& path);
// Every byte of the file into out; false, with out empty, when the path is
// empty or the file cannot be opened or read to its end.
bool readWholeFile(const std::string& path, std::string& out);
// A path (the file system's UTF-8 bytes) as it enters a Windows-1250 text
// of a page, a message or the log: converted there once, and only there.
std::string pathText(std::string_view path);
// fileExists of dir followed directly by name.
bool fileExistsIn(std::string_view name, std::string_view dir);
// True when name may be joined to a folder without leaving it: not empty,
// not absolute, and without "..", a backslash or a zero byte anywhere. The
// packer and the updater check package names with it.
bool isSafeRelativeName(std::string_view name);
// A command-line argument: leading bytes with codes below 33 are skipped; when
// the next byte is '"' or '\'', the text up to the matching quote, otherwise
// the rest of the text; at most max characters.
std::string unquote(std::string_view src, size_t max);

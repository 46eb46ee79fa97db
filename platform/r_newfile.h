// A new file written whole: the staged file of an installation or an update.
#pragma once

#include <string>
#include <string_view>

// Creates path anew as a file of its own (never written through a link; a
// file of that name is replaced) holding bytes with the given mode, synced to
// the disk. The empty text on success, else the reason, and path is removed.
std::string writeNewFile(const std::string& path, std::string_view bytes, unsigned mode);

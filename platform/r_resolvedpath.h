// Where a path really leads, and whether that lies inside a folder: the one
// rule by which setup, the updater and the uninstaller keep their writes and
// removals inside the installation.
#pragma once

#include <string>

// The absolute path that path leads to, with every link along it resolved
// (the last component's too) and "." and ".." applied where the system
// applies them (after the link before them). A tail that does not exist yet
// is kept as written after its deepest existing folder, since a file made
// there lands there; a dangling link leads where its target would be made.
// A relative path starts at the working folder. The empty text when the
// path cannot lead anywhere: empty, a loop of links, a file with a tail, or
// a step the system refuses (e.g. a folder that may not be searched).
std::string resolvedPath(const std::string& path);

// Whether path lies inside folder, both resolved: the entry it names (its
// folder resolved, so replacing or removing it acts there) and where it leads
// (every link followed, so nothing is written through it elsewhere).
// Compared by whole components: "/opt/pelam2" is not inside "/opt/pelam".
// The folder itself is not inside it (every caller names something within
// the folder), and a path or folder that cannot be resolved is inside nothing.
bool isInsideFolder(const std::string& folder, const std::string& path);

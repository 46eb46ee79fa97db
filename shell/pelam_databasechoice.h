// Pelam_DatabaseChoice: the choice of the proband database file, the logic of
// its dialog. A chosen file is tested: a proband database in either form is
// accepted at once; for another existing file the user is asked whether it
// may be replaced by an empty database, for a missing one whether it may be
// created. On acceptance the path is stored as "database" and the user told
// that the choice takes effect at the next start; the file is not touched.
#pragma once

#include <string>

#include "r_a_registry.h"
#include "r_a_uihost.h"

class Pelam_DatabaseChoice {
public:
    enum class Kind { Database, OtherFile, Missing };
    static Kind examine(const std::string& path);

    // "OK" with a chosen path: true when accepted (the dialog closes).
    static bool accept(const std::string& path, R_A_Registry& settings, R_A_UiHost& host);
};

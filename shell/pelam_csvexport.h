// Pelam_CsvExport: the CSV export command's logic: the conventions chosen
// last (setting "export", bit 1 the Czech ones), the test that lets the
// dialog close (a record and a file chosen), and the export of the chosen
// records with the knowledge base's variables, whose failure is said in a
// message box. The database's selected flags are as before afterwards.
// Callers hold the request lock.
#pragma once

#include <string>
#include <vector>

#include "r_a_database.h"
#include "r_a_registry.h"
#include "r_a_uihost.h"
#include "r_file.h"

class Pelam_CsvExport {
public:
    // The setting that holds the file of the last export.
    static constexpr const char* kFileSetting = "export-file";
    // The Czech conventions were chosen last.
    static bool czechChosen(const R_A_Registry& settings);
    // "OK" closes the dialog only with a record and a file chosen.
    static bool canFinish(const std::vector<int>& records, const std::string& file) {
        return !records.empty() && !file.empty();
    }
    // Writes the records at these indices to file, says so naming the file,
    // and stores the choice of conventions; false, said in a message box,
    // when the file could not be written (an earlier file of that name stays
    // as it was), or when the file could not be recorded as kFileSetting
    // first (then nothing is written: a crash would leave a copy of patient
    // data that no start removes).
    static bool run(R_A_Database& database, const R_File& knowledge, const std::vector<int>& records,
                    const std::string& file, bool czech, R_A_Registry& settings, R_A_UiHost& host);
};

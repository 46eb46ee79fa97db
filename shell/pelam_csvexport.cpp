// The CSV export command (see pelam_csvexport.h).
#include "pelam_csvexport.h"

#include "pelam_databasestrings.h"
#include "pelam_dialoghelpers.h"
#include "pelam_strings.h"
#include "r_a_exportcsv.h"
#include "r_pathutil.h"

bool Pelam_CsvExport::czechChosen(const R_A_Registry& settings) { return (settings.getInt("export", 0) & 1) != 0; }

bool Pelam_CsvExport::run(R_A_Database& database, const R_File& knowledge, const std::vector<int>& records,
                          const std::string& file, bool czech, R_A_Registry& settings, R_A_UiHost& host) {
    // Remembered before the write: a crash leaves the file's temporary copy of
    // patient data, which the next start removes (Pelam_Application). Without
    // that record no copy is made.
    if (!settings.setString(kFileSetting, file)) {
        ShowError(host, pelam_strings::kExportNotRecorded);
        return false;
    }
    // The pages' search selection is kept aside while the export selects.
    std::vector<bool> kept(static_cast<size_t>(database.getN()));
    for (int i = 0; i < database.getN(); ++i) {
        kept[static_cast<size_t>(i)] = database.isSelected(i);
        database.setSelected(i, false);
    }
    for (int i : records)
        if (i >= 0 && i < database.getN()) database.setSelected(i, true);

    R_A_ExportCSV csv(file);
    if (czech) csv.setCzech();
    bool written = csv.write(database, knowledge);
    written = csv.close() && written;
    for (int i = 0; i < database.getN(); ++i) database.setSelected(i, kept[static_cast<size_t>(i)]);

    settings.setInt("export", czech ? 1 : 0);
    if (written)
        ShowInformation(host, std::string(pelam_strings::kExportWritten) + pathText(file));
    else
        ShowError(host, std::string(pelam_strings::kExportFailed) + pathText(file));
    return written;
}

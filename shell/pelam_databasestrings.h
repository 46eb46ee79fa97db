// The user texts of the database commands and the settings dialogs (backup
// and restore, the database choice, the work with two databases, the CSV
// export, the page style and the graph settings), in Windows-1250 bytes.
#pragma once

namespace pelam_strings {

// Each literal is split where a hex escape is directly followed by a letter that is also a hex
// digit. An escape takes in every hex digit that follows it, so "\xE8e" would be read as a single
// escape; the break ends the escape. This literal ends with a space, so text appended to it reads
// after a space.
inline constexpr const char* kBackupTitle = "Z\xE1lohuj datab\xE1ze proband\xF9 ";
inline constexpr const char* kBackupOther = "Jin\xE9:";
inline constexpr const char* kBackupWrite = "Z\xE1lohuj data";
inline constexpr const char* kBackupRestore = "Obnov datab\xE1zi";
// Several literals here are joined by the compiler from adjacent pieces; the pieces form a single
// string with no separator between them.
inline constexpr const char* kBackupFromDamaged = "Datab\xE1ze proband\xF9 se nena\xE8" "etla cel\xE1, proto z n\xED nelze vytvo\xF8it z\xE1lohu; p\xF8" "edchoz\xED z\xE1loha z\xF9st\xE1v\xE1 beze zm\xECny.";
inline constexpr const char* kBackupWriteFailed = "V zadan\xE9m adres\xE1\xF8i nen\xED mo\x9En\xE9 vytvo\xF8it z\xE1lo\x9En\xED kopii dat.";
inline constexpr const char* kBackupWritten = "Z\xE1loha byla ulo\x9E" "ena do zadan\xE9ho adres\xE1\xF8" "e.";
inline constexpr const char* kBackupWrittenToDocuments = "Z\xE1loha byla ulo\x9E" "ena do slo\x9Eky dokument\xF9.";
inline constexpr const char* kBackupWriteFailedInDocuments = "Ve slo\x9E" "ce dokument\xF9 nen\xED mo\x9En\xE9 vytvo\xF8it z\xE1lo\x9En\xED kopii dat.";
// Follows a backup's or restore's outcome, before the backup file's path.
inline constexpr const char* kBackupFileNote = " Soubor z\xE1lohy: ";
// kChoiceOverwrite is asked for an existing file that is not a database, and kChoiceCreate for a
// missing one. kChoiceNotStored is shown when the "database" setting cannot be written, and
// kChoiceRestart after it was written.
inline constexpr const char* kBackupReadFailed = "Nemohu otev\xF8\xEDt soubor obsahuj\xED" "c\xED z\xE1lohovan\xE1 data.";
inline constexpr const char* kBackupRead = "Z\xE1loha dat p\xF8" "e\xE8tena \xFAsp\xEC\x9An\xEC.";
inline constexpr const char* kBackupChooseFolder = "Vyberte adres\xE1\xF8 pro z\xE1lohu dat";
inline constexpr const char* kBackupNotSaved = "Z\xE1loha dat byla p\xF8" "e\xE8tena, ale soubor datab\xE1ze proband\xF9 se nepoda\xF8ilo ulo\x9Eit.";
inline constexpr const char* kBackupNoLongerEmpty = "Datab\xE1ze proband\xF9 u\x9E nen\xED pr\xE1zdn\xE1 (mezit\xEDm do n\xED p\xF8ibyly z\xE1znamy); z\xE1lohu lze obnovit jen do pr\xE1zdn\xE9 datab\xE1ze, proto nebyla obnovena. Data z\xF9st\xE1vaj\xED beze zm\xECny.";
inline constexpr const char* kBackupNowEmpty = "Datab\xE1ze proband\xF9 byla mezit\xEDm vypr\xE1zdn\xECna; z\xE1loha nebyla vytvo\xF8" "ena a p\xF8" "edchoz\xED z\xE1loha z\xF9st\xE1v\xE1 beze zm\xECny.";
inline constexpr const char* kChoiceTitle = "Zm\xECna datab\xE1ze proband\xF9 Velbrany 2005";
inline constexpr const char* kChoiceCreate = "P\xF8" "ejete si vytvo\xF8it nov\xFD soubor datab\xE1ze proband\xF9?";
inline constexpr const char* kChoiceNotStored = "Volbu datab\xE1ze proband\xF9 se nepoda\xF8ilo ulo\x9Eit do nastaven\xED programu; program bude d\xE1l pou\x9E\xEDvat dosavadn\xED soubor.";
inline constexpr const char* kChoiceRestart = "Aby se zm\xECny projevily, mus\xEDte restartovat (ukon\xE8it a znovu spustit) program Velbrana 2005.";
inline constexpr const char* kChoiceDialogTitle = "Vyber datab\xE1zi proband\xF9";
inline constexpr const char* kChoiceFileType = "Soubor datab\xE1ze proband\xF9";
inline constexpr const char* kChoiceOverwrite = "Zvolen\xFD soubor neobsahuje datab\xE1zi proband\xF9. M\xE1 b\xFDt obsah souboru p\xF8" "eps\xE1n pr\xE1zdnou datab\xE1z\xED proband\xF9?";
inline constexpr const char* kSecondDialogTitle = "Vyber datab\xE1zi...";
inline constexpr const char* kTwoTitle = "Pr\xE1" "ce s datab\xE1z\xED";
inline constexpr const char* kTwoSameFile = "Zvolen\xFD soubor je datab\xE1ze proband\xF9, se kterou program pr\xE1v\xEC pracuje. Vyberte jin\xFD soubor.";
// The literal ends with a colon and a space, so a value appended to it follows directly.
inline constexpr const char* kTwoDeleteQuestion = "Opravdu smazat ozna\xE8" "en\xE9 z\xE1znamy? Po\xE8" "et: ";
// The literal ends with a colon and a space, ready for appended text.
inline constexpr const char* kTwoNotSaved = "Datab\xE1zi se nepoda\xF8ilo ulo\x9Eit; z\xE1znamy z\xF9st\xE1vaj\xED tam, kde byly: ";
// StillAsListed shows this as a warning when the database's change count differs from the one
// taken when the list was shown.
inline constexpr const char* kDatabaseChangedMeanwhile = "Datab\xE1ze proband\xF9 se mezit\xEDm zm\xECnila, proto nebylo nic provedeno. Seznam je zobrazen znovu; vyberte pros\xEDm z\xE1znamy znovu.";
inline constexpr const char* kExportTitle = "Export do souboru CSV (pro MS Excel)";
inline constexpr const char* kExportFileType = "Soubor hodnot odd\xEClen\xFD" "ch \xE8\xE1rkami";
inline constexpr const char* kExportChooseFile = "Vyberte soubor, do kter\xE9ho budou data exportov\xE1na";
inline constexpr const char* kExportCzech = "\xC8" "esky (desetinn\xE1 \xE8\xE1rka, datum d/m/r)";
inline constexpr const char* kExportEnglish = "Anglicky (desetinn\xE1 te\xE8ka, datum m/d/r)";
// Followed by pathText of the export file whenever the CSV file could not be written or closed.
inline constexpr const char* kExportFailed = "Soubor se nepoda\xF8ilo zapsat; export nebyl dokon\xE8" "en: ";
// Ends with a space; the path of the written file follows it.
inline constexpr const char* kExportWritten = "Data byla exportov\xE1na do souboru ";
// Shown when the export file's name cannot be stored under kFileSetting; in that case nothing is
// exported.
inline constexpr const char* kExportNotRecorded = "Do nastaven\xED programu se nepoda\xF8ilo zapsat jm\xE9no souboru exportu, proto export nebyl proveden (nedokon\xE8" "en\xFD soubor s \xFA" "daji pacient\xF9 by se po p\xF8\xEDpadn\xE9m p\xE1" "du programu u\x9E neodstranil).";
inline constexpr const char* kStyleTitle = "Zm\xECna stylu zobrazen\xED";
inline constexpr const char* kStyleNotStored = "Volbu stylu se nepoda\xF8ilo ulo\x9Eit do nastaven\xED programu; str\xE1nky se zobrazuj\xED dosavadn\xEDm stylem.";
inline constexpr const char* kGraphsTitle = "Nastaven\xED graf\xF9";
inline constexpr const char* kGraphsPercentiles = "Grafy jsou pops\xE1ny v percentilech";
inline constexpr const char* kGraphsSd = "Grafy jsou pops\xE1ny ve sm\xECrodatn\xFD" "ch odchylk\xE1" "ch (tam, kde je to mo\x9En\xE9)";
inline constexpr const char* kGraphsNotStored = "Nastaven\xED graf\xF9 se nepoda\xF8ilo ulo\x9Eit do nastaven\xED programu; grafy jsou pops\xE1ny jako dosud.";
// kSelectAll2 and kSelectNone2 hold the same words as kSelectAll and kSelectNone, with the &
// placed before a different letter.
inline constexpr const char* kSelectAll = "&ozna\xE8 v\x9A" "echny";
inline constexpr const char* kSelectNone = "&zru\x9A ozna\xE8" "en\xED";
inline constexpr const char* kSelectAll2 = "oz&na\xE8 v\x9A" "echny";
inline constexpr const char* kSelectNone2 = "z&ru\x9A ozna\xE8" "en\xED";
inline constexpr const char* kDelete = "&sma\x9E";
inline constexpr const char* kMenuChooseDatabase = "&Vyber datab\xE1zi proband\xF9...";
inline constexpr const char* kMenuTwoDatabases = "Pr\xE1" "ce s &datab\xE1zemi...";
inline constexpr const char* kMenuBackup = "Z\xE1lohuj datab\xE1zi...";
inline constexpr const char* kMenuExport = "&Export datab\xE1ze do souboru CSV (Excel)...";
inline constexpr const char* kMenuStyle = "Vyber &styl zobrazen\xED str\xE1nek...";
inline constexpr const char* kMenuGraphs = "Nastaven\xED graf\xF9 (percentily a SD)...";

}  // namespace pelam_strings

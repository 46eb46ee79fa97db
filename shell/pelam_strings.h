// The user texts of the main program that its boxes and titles show, in
// Windows-1250 bytes. They stand where the program's string table would be;
// each constant is named after the number the texts are known by.
#pragma once

namespace pelam_strings {

// 2: a failure of the system under the server; the program ends.
inline constexpr const char* kSystemFailure =
    "Do\x9Alo k neo\xE8"
    "ek\xE1van\xE9 chyb\xEC opera\xE8n\xEDho syst\xE9mu Windows. Program Velbrana 2005 bude ukon\xE8"
    "en.";
// 3: the title of the program's message boxes.
inline constexpr const char* kProgramTitle = "Velbrana 2005";
// 9: the title of the log box when start-up has finished.
inline constexpr const char* kStartupReport =
    "P\xF8i spu\x9At\xECn\xED programu Velbrana 2005 do\x9Alo k n\xE1sleduj\xED"
    "c\xEDmu:";
// 10: the title of the log box when the program ends.
inline constexpr const char* kRunReport =
    "P\xF8i b\xEChu programu Velbrana 2005 do\x9Alo k n\xECkolika probl\xE9m\xF9m:";
// The reply to a request for a page that does not exist.
inline constexpr const char* kPageNotFound =
    "<!DOCTYPE html>\r\n<html lang=\"cs\"><head><meta charset=\"windows-1250\">"
    "<title>Str\xE1nka nenalezena</title></head>\r\n<body><h1>Str\xE1nka nenalezena</h1>"
    "<p>Po\x9E" "adovan\xE1 str\xE1nka neexistuje.</p><p><a href=\"/htm\">Zp\xECt na \xFAvodn\xED "
    "str\xE1nku</a></p></body></html>\r\n";
// A request too long for any form of the program: nothing of it is kept.
inline constexpr const char* kRequestTooLarge =
    "<!DOCTYPE html>\r\n<html lang=\"cs\"><head><meta charset=\"windows-1250\">"
    "<title>P\xF8\xEDli\x9A dlouh\xFD po\x9E" "adavek</title></head>\r\n"
    "<body><h1>P\xF8\xEDli\x9A dlouh\xFD po\x9E" "adavek</h1>"
    "<p>Formul\xE1\xF8 obsahuje v\xED" "c textu, ne\x9E program p\xF8ijme, a proto z n\xECj nebylo ulo\x9E" "eno nic.</p>"
    "<p>Vra\x9Dte se zp\xECt, zkra\x9Dte text (nap\xF8\xEDklad pozn\xE1mku) a ode\x9Alete formul\xE1\xF8 znovu.</p></body></html>\r\n";
// A proband database that did not load whole (the file's path follows the
// first line).
inline constexpr const char* kDatabaseDamaged =
    "Soubor datab\xE1ze d\xECt\xED se nepoda\xF8ilo na\xE8\xEDst cel\xFD (je po\x9Akozen\xFD nebo "
    "ne\xE8iteln\xFD): %s";
// A proband database that this program only shows, by the reason (the path
// of the database, or of its lock file where that stands in the way, follows).
inline constexpr const char* kDatabaseReadOnly =
    "Soubor datab\xE1ze d\xECt\xED m\xE1 otev\xF8" "en\xFD jin\xFD program; tento program jej jen zobrazuje a \x9E\xE1" "dn\xE9 zm\xECny nep\xF8ij\xEDm\xE1: %s";
inline constexpr const char* kDatabaseLockNotPermitted =
    "Z\xE1mkov\xFD soubor datab\xE1ze d\xECt\xED nem\xF9\x9E" "e tento u\x9Eivatel otev\xF8\xEDt (z\xF8" "ejm\xEC jej zanechal program jin\xE9ho u\x9Eivatele); program proto datab\xE1zi jen zobrazuje a \x9E\xE1" "dn\xE9 zm\xECny nep\xF8ij\xEDm\xE1. Nepracuje-li s datab\xE1z\xED \x9E\xE1" "dn\xFD jin\xFD program, z\xE1mkov\xFD soubor sma\x9Ete: %s";
inline constexpr const char* kDatabaseLockNotPlainFile =
    "Na m\xEDst\xEC z\xE1mkov\xE9ho souboru datab\xE1ze d\xECt\xED je n\xEC" "co jin\xE9ho ne\x9E oby\xE8" "ejn\xFD soubor. Program proto datab\xE1zi jen zobrazuje a \x9E\xE1" "dn\xE9 zm\xECny nep\xF8ij\xEDm\xE1; odstra\xF2te to: %s";
inline constexpr const char* kDatabaseLockNotSupported =
    "Souborov\xFD syst\xE9m slo\x9Eky datab\xE1ze d\xECt\xED neumo\x9E\xF2uje zamykat soubory (nap\xF8. s\xED\x9Dov\xFD disk), tak\x9E" "e by nic nezabr\xE1nilo jin\xE9mu programu zapisovat sou\xE8" "asn\xEC; program proto datab\xE1zi jen zobrazuje a \x9E\xE1" "dn\xE9 zm\xECny nep\xF8ij\xEDm\xE1: %s";
inline constexpr const char* kDatabaseNotSavable =
    "Do slo\x9Eky souboru datab\xE1ze d\xECt\xED nelze zapisovat, tak\x9E" "e by se \x9E\xE1" "dn\xE1 zm\xECna neulo\x9Eila; program proto datab\xE1zi jen zobrazuje a \x9E\xE1" "dn\xE9 zm\xECny nep\xF8ij\xEDm\xE1: %s";
inline constexpr const char* kDatabaseSecondName =
    "Soubor datab\xE1ze d\xECt\xED m\xE1 je\x9At\xEC jin\xE9 jm\xE9no (pevn\xFD odkaz) a ulo\x9E" "en\xED by ob\xEC jm\xE9na rozd\xEClilo na dva r\xF9zn\xE9 soubory; program proto datab\xE1zi jen zobrazuje a \x9E\xE1" "dn\xE9 zm\xECny nep\xF8ij\xEDm\xE1. Odstra\xF2te druh\xE9 jm\xE9no souboru: %s";
inline constexpr const char* kDatabaseLost =
    "Od spu\x9At\xECn\xED programu byl z\xE1mkov\xFD soubor datab\xE1ze d\xECt\xED smaz\xE1n nebo nahrazen, nebo soubor zm\xECnil jin\xFD program; tento program proto od t\xE9to chv\xEDle nic neukl\xE1" "d\xE1 ani nep\xF8ij\xEDm\xE1, aby nep\xF8" "epsal zm\xECny ulo\x9E" "en\xE9 jinde: %s";
inline constexpr const char* kDatabaseNotSaved =
    "Zm\xECny nelze ulo\x9Eit a program \x9E\xE1" "dn\xE9 nep\xF8ij\xEDm\xE1; soubor z\xF9st\xE1v\xE1 "
    "beze zm\xECny.";
// 11: the title of the box when start-up failed.
inline constexpr const char* kCannotStart = "Nelze spustit program Velbrana 2005.";
// 25: the question before the installation to the hard disk.
inline constexpr const char* kInstallQuestion =
    "P\xF8" "ejete si instalovat Velbrana 2005 na v\xE1\x9A harddisk (aby jej bylo mo\x9En\xE9 spou\x9At\xECt bez "
    "CD ROM)?";
// 26: an update is available; its description stands for %s (replaced as
// text, never read as a format).
inline constexpr const char* kUpdateQuestion = "Na internetu je dostupn\xE1 n\xE1sleduj\xED" "c\xED aktualizace programu Velbrana 2005: %s. P\xF8" "ejete si ji instalovat?";
// 27: the server has no update for this version.
inline constexpr const char* kNoUpdate = "V sou\xE8" "asnosti nen\xED dostupn\xE1 \x9E\xE1" "dn\xE1 aktualizace programu Velbrana 2005.";
// 28: the update server could not be reached.
inline constexpr const char* kUpdateNoConnection = "Nen\xED mo\x9En\xE9 se p\xF8ipojit k aktualiza\xE8n\xEDm str\xE1nk\xE1m programu Velbrana 2005.";
// 43: the automatic check found an update.
inline constexpr const char* kUpdateAvailable = "Na internetu je dostupn\xE1 aktualizace programu Velbrana 2005.";
// Dialog 124, the update settings.
inline constexpr const char* kUpdateSettingsTitle = "Aktualizace prost\xF8" "ednictv\xEDm internetu";
inline constexpr const char* kUpdateAllow = "Pravideln\xEC kontrolovat aktualizace na internetu";
inline constexpr const char* kUpdateCheckNow = "&Zkontrolovat aktualizace na internetu te\xEF";
// 100: the caption of the main window when the settings give none.
inline constexpr const char* kWindowCaption = "Velbrana 2005";

// The menu: popup titles and items ("&" marks the access key).
inline constexpr const char* kMenuProgram = "&Program";
inline constexpr const char* kMenuDatabase = "&Datab\xE1ze";
inline constexpr const char* kMenuSettings = "&Nastaven\xED";
inline constexpr const char* kMenuExtra = "&Extra";
inline constexpr const char* kMenuStartPage = "Jdi na \xFAvodn\xED &str\xE1nku";
inline constexpr const char* kMenuPrint = "&Tisk str\xE1nky...";
inline constexpr const char* kMenuAbout = "O &programu...";
inline constexpr const char* kMenuExit = "&Konec programu";
inline constexpr const char* kMenuImportTarn2 = "&Nahraj data proband\xF9 z programu Tarn2...";
inline constexpr const char* kMenuInternetData = "Nahraj data probanda z internetu...";
inline constexpr const char* kMenuUpdate = "Aktualizace po internetu...";
inline constexpr const char* kMenuInstall = "  << Instaluj Velbrana 2005 na harddisk >>  ";
inline constexpr const char* kMenuClone =
    "Vytvo\xF8" "en\xED \"speci\xE1ln\xED\" verze programu pro rodi\xE8" "e...";
inline constexpr const char* kMenuHelp = "Zobrazen\xED podrobn\xE9ho n\xE1vodu (vy\x9E" "aduje Adobe Acrobat)";

// Dialog 102, the about box.
inline constexpr const char* kAboutTitle = "Informace o programu";
inline constexpr const char* kAboutText = "Velbrana 2005\nProgram pro hodnocen\xED r\xF9stu d\xECt\xED";
inline constexpr const char* kAboutVersion = "Verze:";
// Dialog 122, proband data from the internet (not available).
inline constexpr const char* kInternetDataTitle = "Data pacienta z internetu";
inline constexpr const char* kInternetDataAsk = "Zeptej se serveru <---->";
inline constexpr const char* kInternetDataText = "Tato funkce nen\xED dostupn\xE1.";
// Dialog 126, the installation offer.
inline constexpr const char* kInstallOfferText =
    "Program Velbrana 2005 byl spu\x9At\xECn z CD. Na harddisk jej m\xF9\x9E" "ete kdykoli nainstalovat z "
    "nab\xED" "dky programu.";
inline constexpr const char* kInstallNow = "Instaluj te\xEF!";
// Button texts of the dialogs.
inline constexpr const char* kButtonOk = "OK";
inline constexpr const char* kButtonCancel = "Zru\x9A";

// The import of the predecessor program's probands.
// 13: the title of the file choice of the predecessor program.
inline constexpr const char* kFindTarn2 = "Najd\xECte program Tarn 2 (soubor T2.EXE)";
// 14: its file type.
inline constexpr const char* kTarn2Program = "Program Tarn 2";
// 15
inline constexpr const char* kTarn2DatabaseMissing =
    "Nemohu otev\xF8\xEDt datab\xE1zi programu Tarn 2 (soubory DATA.DB, DATA.PX, CHILDREN.DB a CHILDREN.PX).";
// 16
inline constexpr const char* kTarn2ToolMissing =
    "Nen\xED nainstalov\xE1na knihovna pro p\xF8" "evod dat z programu Tarn 2 do programu Velbrana 2005. ";
// 17
inline constexpr const char* kTarn2ToolFailed =
    "Chyba p\xF8i spou\x9At\xECn\xED knihovny, kter\xE1 m\xECla p\xF8" "ev\xE9st data z programu Tarn 2. "
    "Pravd\xECpodobn\xEC je poru\x9A" "en\xE1 instalace programu Velbrana 2005.";
// 18
inline constexpr const char* kTarn2NotSaved =
    "Soubor datab\xE1ze proband\xF9 se nepoda\xF8ilo ulo\x9Eit: p\xF8idan\xE9 z\xE1znamy jsou jen v pam\xECti "
    "programu. Zkontrolujte m\xEDsto na disku a pr\xE1va k souboru a z\xE1znam programu.";
inline constexpr const char* kTarn2NoProbands =
    "V datab\xE1zi programu Tarn 2 nebyly rozpozn\xE1ny \x9E\xE1" "dn\xE9 z\xE1znamy proband\xF9.";
// 19, 20 and the sex that is not known.
inline constexpr const char* kGirl = "d\xEDvka";
inline constexpr const char* kBoy = "chlapec";
inline constexpr const char* kSexUnknown = "neuvedeno";
// 21
inline constexpr const char* kSimilarRecord = "Podobn\xFD z\xE1znam ji\x9E v datab\xE1zi existuje!";
// The titles of the import's dialogs and of its confirmation.
inline constexpr const char* kImportTitle = "Vlo\x9E" "en\xED dat z datab\xE1ze programu Tarn2";
inline constexpr const char* kImportConfirmTitle = "P\xF8idat probanda?";
// Candidates of the export file that could not be read (their count).
inline constexpr const char* kTarn2Skipped =
    "N\xECkter\xE9 z\xE1znamy proband\xF9 z programu Tarn 2 (%d) nebylo mo\x9En\xE9 na\xE8\xEDst: chyb\xED "
    "jim pohlav\xED nebo jsou po\x9Akozen\xE9. Ostatn\xED z\xE1znamy lze p\xF8idat.";
// The file choice of an existing export file and its file type.
inline constexpr const char* kFindTarn2Export = "Najd\xECte soubor EXPORT.XML s daty programu Tarn 2";
inline constexpr const char* kTarn2Export = "Data programu Tarn 2 (EXPORT.XML)";

// Help: the manual that no program of this desktop can show, or that is
// missing; the manual's path follows.
inline constexpr const char* kManualNoViewer = "Podrobn\xFD n\xE1vod je soubor PDF, kter\xFD na tomto po\xE8\xEDta\xE8i nem\xF9\x9E" "e zobrazit \x9E\xE1" "dn\xFD program. Nainstalujte prohl\xED\x9E" "e\xE8 soubor\xF9 PDF (nap\xF8\xEDklad Evince nebo Okular), nebo soubor otev\xF8" "ete jinde: ";
inline constexpr const char* kManualMissing = "Soubor s podrobn\xFDm n\xE1vodem chyb\xED: ";

}  // namespace pelam_strings

// The user texts of the updater, in Windows-1250 bytes: its dialog and every
// line of its log. Texts with %s, %d or %lx are formats of the updater's own
// values.
#pragma once

namespace pelam_update_strings {

inline constexpr const char* kTitle = "Aktualizace programu Velbrana 2005";
inline constexpr const char* kButtonOk = "OK";
// The literal is split because a hex escape takes every hex digit after it, so "\xF8e" would
// become a single character.
inline constexpr const char* kButtonAbort = "P\xF8" "eru\x9Ait";
inline constexpr const char* kButtonStart = "Zah\xE1jit aktualizaci";
inline constexpr const char* kStarting = "Zahajuji aktualizaci Velbrany";
// format() fills only the first "%s", here with the installation folder.
inline constexpr const char* kInstallDir = "Instala\xE8n\xED adres\xE1\xF8: %s";
inline constexpr const char* kDownloading = "Stahuji soubor z %s...";
inline constexpr const char* kNoNetwork = "Nem\xE1m k dispozici s\xED\x9Dov\xE9 p\xF8ipojen\xED.";
inline constexpr const char* kNotYetAvailable = "Aktualizace zat\xEDm nen\xED na internetu k dispozici.";
// This is filled by snprintf with the downloader's code as unsigned long, into a 160-byte buffer.
inline constexpr const char* kConnectionFailed = "Chyba Windows - selhalo p\xF8ipojen\xED k internetu #%lx";
inline constexpr const char* kDownloaded = "Aktualiza\xE8n\xED soubor \xFAsp\xEC\x9An\xEC nahr\xE1n";
inline constexpr const char* kDamaged = "Po\x9Akozen\xFD aktualiza\xE8n\xED soubor.";
// The "%d" must be present: go() replaces it with the item count before the name goes into "%s".
inline constexpr const char* kPackage = "Aktualizace: %s (%d soubor\xF9)";
inline constexpr const char* kInstalling = "Instaluji aktualizaci Velbrany 2005";
// This is used both for an item's error line and, after a whole update, for each copied line (icon
// 103).
inline constexpr const char* kCopying = "Kop\xEDruji %s";
inline constexpr const char* kFailed = "Chyba aktualizace programu.";
inline constexpr const char* kDone = "Program aktualizov\xE1n.";
// For an unsafe name, the text is cut at its first NUL.
inline constexpr const char* kRefusedName = "Nepovolen\xE9 jm\xE9no souboru v aktualizaci: %s";
inline constexpr const char* kWaiting = "\xC8" "ek\xE1m na ukon\xE8" "en\xED programu Velbrana 2005...";
// This is logged as an error once waitLimit passes while the main program still holds its channel.
inline constexpr const char* kStillRunning = "Program Velbrana 2005 st\xE1le b\xEC\x9E\xED, aktualizace nem\xF9\x9E" "e pokra\xE8ovat. Ukon\xE8" "ete jej a spus\x9Dte aktualizaci znovu.";

}  // namespace pelam_update_strings

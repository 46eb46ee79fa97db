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
    "P\xF8i spu\x9At\xECn\xED programu Velbrana 2005 do\x9Alo n\xE1sleduj\xED"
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
// A proband database that did not load whole (the file's path follows the
// first line).
inline constexpr const char* kDatabaseDamaged =
    "Soubor datab\xE1ze d\xECt\xED se nepoda\xF8ilo na\xE8\xEDst cel\xFD (je po\x9Akozen\xFD nebo "
    "ne\xE8iteln\xFD): %s";
inline constexpr const char* kDatabaseNotSaved =
    "Zm\xECny nelze ulo\x9Eit a program \x9E\xE1" "dn\xE9 nep\xF8ij\xEDm\xE1; soubor z\xF9st\xE1v\xE1 "
    "beze zm\xECny.";
// 11: the title of the box when start-up failed.
inline constexpr const char* kCannotStart = "Nelze spustit program Velbrana 2005.";

}  // namespace pelam_strings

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
// 11: the title of the box when start-up failed.
inline constexpr const char* kCannotStart = "Nelze spustit program Velbrana 2005.";

}  // namespace pelam_strings

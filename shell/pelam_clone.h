// Pelam_Clone: the clone of the program for parents, without its dialog. The
// list "clone.bin" in the program folder names the clone and holds its files;
// the clone is the running program's own file, named after the list's first
// item without its extension, and those files, written into one folder so
// that the copy runs there on its own.
#pragma once

#include <functional>
#include <string>

#include "r_binaryobjectlist.h"

class R_A_UiHost;

class Pelam_Clone {
public:
    static constexpr const char* kListFile = "clone.bin";
    // The settings value of the parent folder chosen last.
    static constexpr const char* kTargetSetting = "clone-target";
    // The folder the clone gets inside the parent folder.
    static constexpr const char* kTargetFolder = "program";

    // The dialog's title and the texts of its boxes.
    static constexpr const char* kDialogTitle = "Klonov\xE1n\xED Velbrany 2005";
    static constexpr const char* kBoxTitle = "Velbrana 2005";
    static constexpr const char* kChooseFolder = "Vyberte c\xEDlov\xFD adres\xE1\xF8";
    static constexpr const char* kCreateFolder =
        "C\xEDlov\xFD adres\xE1\xF8, do kter\xE9ho bude um\xEDst\xECn klon programu neexistuje. P\xF8"
        "ejete si jej vytvo\xF8it?";
    static constexpr const char* kDone =
        "Klon programu (verze pro rodi\xE8"
        "e) byl \xFAsp\xEC\x9An\xEC vytvo\xF8"
        "en v c\xEDlov\xE9m adres\xE1\xF8i.";
    static constexpr const char* kFailed = "Klon programu se nepoda\xF8ilo vytvo\xF8it: ";

    // Reads "clone.bin" from the program folder (with its trailing
    // separator); true only when it was read whole and holds an item.
    static bool load(const std::string& programDir, R_BinaryObjectList& list);
    // The target field for a parent folder: the folder, a separator and
    // "program".
    static std::string targetIn(std::string parentDir);
    // The clone's program name: the first item's name without its extension
    // (precondition "list.getCount() > 0").
    static std::string programName(const R_BinaryObjectList& list);
    // Empty when every item may be written into the target; otherwise the
    // offending name. An item name must be a plain file name: not empty, no
    // folder part, no "..", no NUL byte, not ".", and not the clone's program name.
    static std::string badItemName(const R_BinaryObjectList& list);

    // Writes the clone into the folder target (it must exist): the program
    // file copied under the clone's program name, then every item. progress
    // receives the position after each step (the count + 1 after the program,
    // then one more for each item). The empty text on success, else what
    // failed. Nothing is written when an item name is refused.
    static std::string write(const R_BinaryObjectList& list, const std::string& programFile, std::string target,
                             const std::function<void(int)>& progress);

    // The dialog's "Klonuj!" on the target field's text: a text shorter than 3
    // characters does nothing (false); a missing folder is created (one
    // level) after the user agreed, else nothing happens (false). Then the
    // clone is written and the outcome shown. True when the dialog closes.
    static bool cloneInto(R_A_UiHost& host, const R_BinaryObjectList& list, const std::string& programFile,
                          const std::string& target, const std::function<void(int)>& progress);
};

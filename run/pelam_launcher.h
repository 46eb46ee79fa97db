// Pelam_Launcher: the logic of the launcher `run`, which opens a file in the
// installed main program. It finds the program through the settings value
// "exe" that the main program and the installer write (the machine-wide store,
// or its fallback file where that store could not be written) and starts it
// with the file as its one argument.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class R_A_UiHost;

class Pelam_Launcher {
public:
    // The caption of the launcher's boxes and its two messages.
    static constexpr const char* kCaption = "Viv 2002";
    static constexpr const char* kNotInstalled =
        "Velbrana 2005 na tomto po\xE8\xEDta\xE8i nen\xED instalov\xE1no.";
    static constexpr const char* kNoFile =
        "Pro spu\x9At\xECn\xED Velbrany 2005 p\xF8"
        "edejte jako parametr jm\xE9no souboru.";
    // The settings key the program path is found under.
    static constexpr const char* kRegistryKey = "j2002";

    // Starts a program with its argument vector, without waiting; false when
    // it could not be started.
    using Starter = std::function<bool(const std::vector<std::string>&)>;

    // The file to hand over: an absolute name as given; a relative one joined
    // to currentDir (as a shell or a file manager means it), its "." and ".."
    // steps resolved, blanks at its ends removed.
    static std::string resolveFile(std::string_view fileName, std::string_view currentDir);

    // Reads nothing itself: exe is the stored program path (empty when not
    // installed), commandLine the launcher's whole command line (blanks only
    // count as none), currentDir the folder it was started in. Shows the box
    // that applies, else starts the program on the resolved file; a program
    // that cannot be started counts as not installed. True when the program
    // was started.
    static bool run(const std::string& exe, std::string_view commandLine, std::string_view currentDir,
                    R_A_UiHost& host, const Starter& start);

    // The stored program path: the value "exe" of the settings key, read
    // through the machine-wide store and its fallback file.
    static std::string installedProgram();
};

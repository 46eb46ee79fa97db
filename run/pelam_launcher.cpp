// The launcher's logic (see pelam_launcher.h).
#include "pelam_launcher.h"

#include "r_a_registry.h"
#include "r_a_uihost.h"
#include "r_pathutil.h"
#include "r_platformpaths.h"
#include "r_textutil.h"

namespace {

std::string_view trimBlanks(std::string_view s) { return r_text::trimmed(s, r_text::isBlankOrTab); }

// Resolves "." and ".." steps of an absolute path lexically; ".." above the
// root stays at the root.
std::string canonicalize(std::string_view path) {
    std::vector<std::string> steps;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = pos;
        while (end < path.size() && !isPathSeparator(path[end])) ++end;
        std::string_view step = path.substr(pos, end - pos);
        if (step == "..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.emplace_back(step);
        }
        pos = end + 1;
    }
    std::string out;
    for (const std::string& s : steps) out += kPathSeparator + s;
    bool trailing = !path.empty() && isPathSeparator(path.back());
    if (out.empty() || trailing) out += kPathSeparator;
    return out;
}

}  // namespace

std::string Pelam_Launcher::resolveFile(std::string_view fileName, std::string_view currentDir) {
    if (!fileName.empty() && isPathSeparator(fileName.front())) return std::string(fileName);
    std::string joined(currentDir);
    addBackslash(joined);
    joined += fileName;
    return std::string(trimBlanks(canonicalize(joined)));
}

bool Pelam_Launcher::run(const std::string& exe, std::string_view commandLine, std::string_view currentDir,
                         R_A_UiHost& host, const Starter& start) {
    auto fail = [&host](const char* text) {
        host.messageBox(text, kCaption, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Error, R_A_UiHost::Answer::Ok);
        return false;
    };
    if (exe.empty()) return fail(kNotInstalled);
    if (trimBlanks(commandLine).empty()) return fail(kNoFile);
    // A stored path whose program is gone or cannot run: as not installed.
    if (!start({exe, resolveFile(commandLine, currentDir)})) return fail(kNotInstalled);
    return true;
}

std::string Pelam_Launcher::installedProgram() {
    R_A_Registry settings(newMachineKeyStore(kRegistryKey), getUserFallbackFile());
    // An installation for all users recorded its program where every user
    // reads it.
    std::string exe;
    settings.getStringOrMachineWide("exe", exe);
    return exe;
}

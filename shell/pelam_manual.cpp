// The help command's choice of a program for the manual (see pelam_manual.h).
#include "pelam_manual.h"

#include <string_view>

#include "pelam_strings.h"
#include "r_pathutil.h"
#include "r_textutil.h"

namespace {

bool namesPdf(std::string_view mimeTypes) {
    // Each ';'-separated entry is trimmed of blanks and tabs and compared ignoring case, so
    // "image/pdf; Application/PDF;" matches at its second entry. An empty entry after a final ';'
    // simply fails to match.
    while (!mimeTypes.empty()) {
        size_t end = mimeTypes.find(';');
        std::string_view type = r_text::trimmed(mimeTypes.substr(0, end), r_text::isBlankOrTab);
        if (r_text::equalsNoCase(type, "application/pdf")) return true;
        if (end == std::string_view::npos) break;
        mimeTypes.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace

int Pelam_Manual::chooseViewer(const std::vector<Viewer>& offered) {
    // The first match wins, so the desktop's default is taken whenever it qualifies.
    for (size_t i = 0; i < offered.size(); ++i)
        if (namesPdf(offered[i].mimeTypes)) return static_cast<int>(i);
    return -1;
}

std::string Pelam_Manual::noViewerText(const std::string& path) {
    return pelam_strings::kManualNoViewer + pathText(path);
}

std::string Pelam_Manual::missingText(const std::string& path) { return pelam_strings::kManualMissing + pathText(path); }

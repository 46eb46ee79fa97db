// Reader of the predecessor program's export file (see r_importfromtarn2.h).
#include "r_importfromtarn2.h"

#include "r_importlist.h"
#include "r_xmlparser.h"

namespace {
// Index into kPaths. The "<" prefix gives an event when "import_proband" opens, which lets
// kProbandOpen empty the texts before its children arrive.
enum Code { kInfo, kProbandOpen, kName, kDiagnosis, kAddress, kComment, kProband, kCodeCount };
const char* const kPaths[kCodeCount] = {
    "import_list:import_info",
    "<import_list:import_proband",
    "import_list:import_proband:name",
    "import_list:import_proband:diagnosis",
    "import_list:import_proband:address",
    "import_list:import_proband:comment",
    "import_list:import_proband:proband",
};
}  // namespace

R_ImportFromTarn2::R_ImportFromTarn2(const R_File& file, R_ImportList& list) : proband_(file), list_(list) {}

R_ImportFromTarn2::~R_ImportFromTarn2() = default;

bool R_ImportFromTarn2::read(R_XMLParser& parser, const std::string& filename) {
    parser_ = &parser;
    // parser_ is set only while this parse runs, so that addCandidate can send its own messages.
    // It is reset afterwards so that no pointer to the caller's parser is kept.
    bool ok = parser.parseFile(filename, *this, kPaths);
    parser_ = nullptr;
    return ok;
}

const char* R_ImportFromTarn2::process(int code, const std::string& text, const R_XMLParameters&) {
    switch (code) {
        case kInfo: {
            R_String info;
            // The information text is taken only when setTrimmed reports success; otherwise the
            // list keeps its current one.
            if (info.setTrimmed(text)) list_.setInfo(info);
            return nullptr;
        }
        case kProbandOpen:
            name_.clear();
            address_.clear();
            diagnosis_.clear();
            comment_.clear();
            return nullptr;
        case kName: name_.setTrimmed(text); return nullptr;
        case kDiagnosis: diagnosis_.setTrimmed(text); return nullptr;
        case kAddress: address_.setTrimmed(text); return nullptr;
        case kComment: comment_.setTrimmed(text); return nullptr;
        case kProband: addCandidate(text); return nullptr;
        default: return "unrecognized code in import_list";
    }
}

// The texts copied are those seen so far inside the current "import_proband": a "name" that comes
// after "proband" does not reach this candidate.
void R_ImportFromTarn2::addCandidate(const std::string& text) {
    // The proband is reused for every candidate, so it is cleared before each read.
    proband_.clear();
    if (!proband_.readXML(text.c_str())) {
        list_.noteSkipped();
        return;
    }
    R_ImportProband candidate;
    candidate.setText(R_ImportProband::_name, name_);
    candidate.setText(R_ImportProband::_address, address_);
    candidate.setText(R_ImportProband::_comment, comment_);
    candidate.setText(R_ImportProband::_diagnosis, diagnosis_);
    // storeProband refuses a proband without sex or one that cannot be written; such a candidate
    // only raises the skipped count.
    if (!candidate.storeProband(proband_)) {
        list_.noteSkipped();
        return;
    }
    // A value that names no variable cannot be kept: said, not dropped unseen.
    if (int unnamed = proband_.getUnnamedCount(); unnamed > 0 && parser_)
        parser_->error(std::to_string(unnamed) +
                       " stored values without a variable name (\"val\" without \"var\") are left out of the "
                       "proband and will not be imported");
    list_.add(std::move(candidate));
}

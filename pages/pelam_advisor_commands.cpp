// Page advisor, template side (see pelam_advisor.h): the interpreter that
// copies a template to the page sink, its context tests and output filter,
// and the table of every template command (loops, conditions, value
// commands and the one action), looked up without regard to letter case.
#include <algorithm>
#include <charconv>
#include <string>
#include <cstdint>
#include <vector>

#include "pelam_advisor.h"
#include "r_a_cgiparameters.h"
#include "r_a_database.h"
#include "r_a_htmloutput.h"
#include "r_a_output.h"
#include "r_a_parameters.h"
#include "r_a_parser.h"
#include "r_a_security.h"
#include "r_a_setup.h"
#include "r_a_setupfile.h"
#include "r_file.h"
#include "r_pagefilter.h"
#include "r_supertext.h"
#include "r_textutil.h"
#include "r_variable.h"

namespace {
using P = R_A_Parameters;

constexpr size_t kFirstXmlBuffer = 8192;
constexpr size_t kMaxXmlBuffer = size_t(1) << 26;

int probandsPerPageCode() {
    static const int code = R_A_SetupFile::findIntKey("probands-per-page");
    return code;
}

// The proband's XML on one line; false (text empty) when it has no sex. The
// buffer grows until the whole text fits.
bool probandXml(const R_Proband& proband, std::string& xml) {
    xml.clear();
    for (size_t size = kFirstXmlBuffer; size <= kMaxXmlBuffer; size *= 2) {
        std::string buffer(size, '\0');
        size_t bytes = 0;
        if (proband.writeXMLBuffer(buffer.data(), &bytes, size)) {
            xml.assign(buffer.data(), bytes);
            return true;
        }
        if (bytes + 1 < size) return false;  // refused, not too long
    }
    return false;
}

// The text percent-encoded; the buffer leaves room for every byte escaped.
std::string encoded(std::string_view text) {
    std::string buffer(3 * text.size() + 5, '\0');
    R_A_CGIParameters::encodeUrl(text, buffer.data(), buffer.size());
    return buffer.c_str();
}
}  // namespace

// What one run of execute computes for its own text.
struct Pelam_Advisor::Frame {
    const R_A_Parameters& params;
    R_A_Output& sink;
    R_A_Parser& parser;
    const R_A_Setup& settings;
    int depth;
    int& rememberedProband;  // what this execute puts back at its end
    // The window of the list over the selected children: the first shown
    // (counted among the selected), how many a page shows, how many are
    // selected; computed when a window command first needs it.
    bool windowKnown = false;
    int top = 0;
    int size = 50;
    int selected = 0;
    int anamnesticVar = -1;
    int followedVar = -1;
};

struct Pelam_Advisor::Command {
    std::string_view name;  // lower case
    CommandFn run;
};

// ---------------------------------------------------------------------------
// Interpreter core.

void Pelam_Advisor::execute(const R_A_Parameters& params, R_A_Output& sink, R_A_Parser& parser,
                            const R_A_Setup& settings, int depth) {
    int savedProband = probandIndex_;
    int savedMeasure = measureIndex_;
    int savedText = textIndex_;
    if (depth > kMaxDepth) {
        sink.error(R_A_Output::kTooDeepRecurse, nullptr);
        return;
    }
    if (!parser.isOk()) {
        sink.error(2, nullptr);  // "not initialized"
        probandIndex_ = savedProband;
        measureIndex_ = savedMeasure;
        textIndex_ = savedText;
        return;
    }
    if (contextHolds(CTX_PROBAND_INDEX)) {
        currentProband_ = database_.getProband(probandIndex_);
    } else {
        currentProband_ = useTemp_ ? &tempProband_ : nullptr;
    }
    Frame f{params, sink, parser, settings, depth, savedProband};
    if (contextHolds(CTX_ANAMNESTIC)) f.anamnesticVar = file_.getAnamnesticVars().getIndex(anamnesticIndex_);
    if (contextHolds(CTX_FOLLOWED)) f.followedVar = file_.getFollowedVars().getIndex(followedIndex_);

    parser.reset();
    char name[R_A_Parser::kCommandBufferSize];
    while (parser.isMore()) {
        // The text up to the next command goes to the page in one piece.
        std::string_view text = parser.readText();
        if (!text.empty()) sink.putText(text);
        if (!parser.isMore()) break;
        parser.getChar();  // the '$'
        int length = parser.readCommand(name);
        runCommandByName(f, name, length);
    }
    probandIndex_ = savedProband;
    measureIndex_ = savedMeasure;
    textIndex_ = savedText;
}

// Paging counts the selected children: a page shows size of them from top;
// a top beyond the last one shows the last page.
void Pelam_Advisor::knowWindow(Frame& f) const {
    if (f.windowKnown) return;
    f.windowKnown = true;
    f.size = f.settings.getInt(probandsPerPageCode(), 50);
    if (f.size < 1) f.size = 1;
    f.selected = database_.getSelectedCount();
    f.top = f.params.isDefined(P::kTop) ? f.params.getInteger(P::kTop) : 0;
    if (f.top >= f.selected) f.top = f.selected > 0 ? (f.selected - 1) / f.size * f.size : 0;
    if (f.top < 0) f.top = 0;
}

bool Pelam_Advisor::contextHolds(int bits) const {
    if ((bits & CTX_ANAMNESTIC) && !(anamnesticIndex_ >= 0 && anamnesticIndex_ < anamnesticCount()))
        return false;
    if ((bits & CTX_FOLLOWED) && !(followedIndex_ >= 0 && followedIndex_ < followedCount())) return false;
    if ((bits & CTX_PROBAND_INDEX) && !(probandIndex_ >= 0 && probandIndex_ < database_.getN())) return false;
    if ((bits & (CTX_MEASURE | CTX_PROBAND)) && !currentProband_) return false;
    if ((bits & CTX_MEASURE) && !(measureIndex_ >= 0 && measureIndex_ < currentProband_->getRecordCount()))
        return false;
    if ((bits & CTX_TEXT) && !(textIndex_ >= 0 && textIndex_ < textCount())) return false;
    if (bits & CTX_ANAMNESTIC_ITEM) {
        if (!(anamnesticIndex_ >= 0 && anamnesticIndex_ < anamnesticCount())) return false;
        const R_Variable& v = variable(file_.getAnamnesticVars().getIndex(anamnesticIndex_));
        if (!v.isList() || itemIndex_ < 0 || itemIndex_ >= v.getList().getCount()) return false;
    }
    if (bits & CTX_FOLLOWED_ITEM) {
        if (!(followedIndex_ >= 0 && followedIndex_ < followedCount())) return false;
        const R_Variable& v = variable(file_.getFollowedVars().getIndex(followedIndex_));
        if (!v.isList() || itemIndex_ < 0 || itemIndex_ >= v.getList().getCount()) return false;
    }
    return true;
}

int Pelam_Advisor::anamnesticCount() const { return file_.isOk() ? file_.getAnamnesticVars().getCount() : 0; }
int Pelam_Advisor::followedCount() const { return file_.isOk() ? file_.getFollowedVars().getCount() : 0; }
int Pelam_Advisor::textCount() const { return file_.getStatistics().getTextCount(); }
const R_Variable& Pelam_Advisor::variable(int index) const { return file_.getVariable(index); }

const R_Variable* Pelam_Advisor::itemVariable(const Frame& f) const {
    if (contextHolds(CTX_ANAMNESTIC_ITEM)) return &variable(f.anamnesticVar);
    if (contextHolds(CTX_FOLLOWED_ITEM)) return &variable(f.followedVar);
    return nullptr;
}

void Pelam_Advisor::runCommandByName(Frame& f, const char* name, int length) {
    if (length == 1 && name[0] == '$') {
        f.sink.putChar('$');
        return;
    }
    const Command* command = findCommand(std::string_view(name, static_cast<size_t>(length)));
    if (!command) {
        f.sink.error(R_A_Output::kUnknownCommand, name);
        return;
    }
    command->run(*this, f);
}

void Pelam_Advisor::executeBody(Frame& f, R_A_Parser& block) {
    execute(f.params, f.sink, block, f.settings, f.depth + 1);
}

void Pelam_Advisor::runBlock(Frame& f, bool thenPart) {
    {
        R_A_Parser block(f.parser, thenPart);
        executeBody(f, block);
    }
    f.parser.skipBlock();
}

void Pelam_Advisor::runCondition(Frame& f, int bits, bool (*test)(Pelam_Advisor&, Frame&)) {
    if (!contextHolds(bits)) {
        f.parser.skipBlock();
        return;
    }
    runBlock(f, test(*this, f));
}

// ---------------------------------------------------------------------------
// Output. Every text that a command writes passes the pages' one filter
// (r_pagefilter.h): no command output opens a tag or leaves a quoted
// attribute value, and a text shown in a form comes back as it was.

void Pelam_Advisor::putFiltered(Frame& f, std::string_view text) {
    r_page::putFiltered(text, [&f](char c) { f.sink.putChar(c); });
}

R_Number Pelam_Advisor::ageToday(const Frame& f) const {
    R_Number age;
    if (currentProband_ && currentProband_->getDOB().isDefined() && f.params.getToday().isDefined())
        f.params.getToday().decimalYearsSince(currentProband_->getDOB(), age);
    return age;
}

// get-text: the knowledge text of the loop renders as HTML into the page,
// for the current proband or, without one, for an empty proband. Pictures go
// to the temporary folder and images come from the knowledge base, both over
// the server's own routes.
void Pelam_Advisor::renderText(Frame& f) {
    if (!contextHolds(CTX_TEXT)) return;
    const R_SuperText* text = R_SuperText::of(file_.getText(textIndex_));
    if (!text) return;
    R_A_HTMLOutput output(f.settings, f.sink, f.params);
    output.setGraphLocation(tempDirectory_, tempUrl_);
    output.setImageUrlBase(knowledgeBaseUrl_);
    if (contextHolds(CTX_PROBAND)) {
        text->Render(file_, *currentProband_, ageToday(f), output, 0, &f.sink);
        return;
    }
    R_Proband empty(file_);
    text->Render(file_, empty, R_Number(), output, 0, &f.sink);
}

void Pelam_Advisor::putNumber(Frame& f, const R_Number& n) { putFiltered(f, n.format()); }

void Pelam_Advisor::putInteger(Frame& f, long value) {
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    putFiltered(f, std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}

void Pelam_Advisor::putDate(Frame& f, const R_Date& d) { putFiltered(f, d.format(dateFormat_)); }

void Pelam_Advisor::putValue(Frame& f, int varIndex, const R_Number& n) {
    putFiltered(f, variable(varIndex).formatValue(n, false));
}

// ---------------------------------------------------------------------------
// The command table.

namespace {
using A = Pelam_Advisor;
}

namespace {
// A hash of the name that ignores the case of letters: its length and five
// of its bytes, each with bit 0x20 set (ASCII letters in lower case).
uint32_t foldedHash(std::string_view name) {
    size_t n = name.size();
    if (n == 0) return 0;
    auto at = [name](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(name[i]) | 0x20); };
    uint32_t h = static_cast<uint32_t>(n);
    for (size_t i : {size_t{0}, n - 1, n / 2, n / 3, 2 * n / 3}) h = h * 131 + at(i);
    return h ^ (h >> 13);
}

// Whether name, in lower case, is stored (a lower-case name).
bool sameName(std::string_view stored, std::string_view name) {
    if (stored.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (stored[i] != r_text::toLowerAscii(name[i])) return false;
    return true;
}

// The entries of a table by name: a power-of-two table probed linearly, at
// most half full.
template <typename Entry>
class CommandIndex {
public:
    explicit CommandIndex(const std::vector<Entry>& table) {
        size_t size = 16;
        while (size < 2 * table.size()) size *= 2;
        slots_.assign(size, nullptr);
        for (const Entry& e : table) {
            size_t i = foldedHash(e.name) & (size - 1);
            while (slots_[i]) i = (i + 1) & (size - 1);
            slots_[i] = &e;
        }
    }
    const Entry* find(std::string_view name) const {
        size_t mask = slots_.size() - 1;
        for (size_t i = foldedHash(name) & mask; slots_[i]; i = (i + 1) & mask)
            if (sameName(slots_[i]->name, name)) return slots_[i];
        return nullptr;
    }

private:
    std::vector<const Entry*> slots_;
};
}  // namespace

const Pelam_Advisor::Command* Pelam_Advisor::findCommand(std::string_view name) {
    // Helpers shared by the entries below.
    struct H {
        static R_Proband& proband(A& a) { return *a.currentProband_; }
        static const R_Variable& anamnestic(A& a, Frame& f) { return a.variable(f.anamnesticVar); }
        static const R_Variable& followed(A& a, Frame& f) { return a.variable(f.followedVar); }
        static bool hasHelp(A& a, const R_Variable& v) {
            return !v.getHelpId().empty() && a.file_.findText(v.getHelpId().c_str()) >= 0;
        }
        static bool relevant(A& a, const R_Variable& v) {
            int sex = proband(a).getSex();
            return sex == 0 ? v.isMale() : sex == 1 ? v.isFemale() : false;
        }
        // The typed text of the field when the form is shown again after its
        // command was not applied; otherwise the command that shows it stored.
        static void typedOr(A& a, Frame& f, std::string_view field, std::string_view stored) {
            std::string typed;
            if (a.typedField(f.params, field, typed))
                a.putFiltered(f, typed);
            else
                findCommand(stored)->run(a, f);
        }
        static void typedSex(A& a, Frame& f, int sex, std::string_view stored) {
            std::string typed;
            if (!a.typedField(f.params, "_p_sex", typed)) {
                findCommand(stored)->run(a, f);
                return;
            }
            a.runBlock(f, sexFromRequest(f.params) == sex);
        }
        static void loop(A& a, Frame& f, int count, int& index) {
            R_A_Parser block(f.parser, true);
            for (int i = 0; i < count; ++i) {
                index = i;
                a.executeBody(f, block);
            }
        }
        // for-each-proband and its selected and windowed forms.
        static void probandLoop(A& a, Frame& f, bool selectedOnly, bool windowed) {
            if (windowed) a.knowWindow(f);
            {
                R_A_Parser block(f.parser, true);
                int n = a.database_.getN();
                int seen = 0;  // selected children passed
                for (int i = 0; i < n; ++i) {
                    if ((selectedOnly || windowed) && !a.database_.isSelected(i)) continue;
                    if (windowed && seen++ < f.top) continue;
                    if (windowed && seen > f.top + f.size) break;
                    a.probandIndex_ = i;
                    a.measureIndex_ = -1;
                    a.executeBody(f, block);
                }
            }
            f.parser.skipBlock();
        }
    };

    static const auto table = [] {
        std::vector<Command> t = {
            // Loops.
            {"for-each-proband", [](A& a, Frame& f) { H::probandLoop(a, f, false, false); }},
            {"for-each-selected-proband", [](A& a, Frame& f) { H::probandLoop(a, f, true, false); }},
            {"for-each-selected-proband-in-window", [](A& a, Frame& f) { H::probandLoop(a, f, true, true); }},
            {"for-each-text",
             [](A& a, Frame& f) {
                 {
                     R_A_Parser block(f.parser, true);
                     for (int i = 0; i < a.textList_.getCount(); ++i) {
                         a.textIndex_ = a.textList_.get(i);
                         a.executeBody(f, block);
                     }
                 }
                 f.parser.skipBlock();
             }},
            {"for-each-measure",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND)) H::loop(a, f, H::proband(a).getRecordCount(), a.measureIndex_);
                 f.parser.skipBlock();
             }},
            {"for-each-anamnestic",
             [](A& a, Frame& f) {
                 H::loop(a, f, a.anamnesticCount(), a.anamnesticIndex_);
                 a.anamnesticIndex_ = -1;
                 f.parser.skipBlock();
             }},
            {"for-each-followed",
             [](A& a, Frame& f) {
                 H::loop(a, f, a.followedCount(), a.followedIndex_);
                 a.followedIndex_ = -1;
                 f.parser.skipBlock();
             }},
            {"for-each-list-item",
             [](A& a, Frame& f) {
                 int n = 0;
                 if (a.contextHolds(CTX_ANAMNESTIC) && H::anamnestic(a, f).isList())
                     n = H::anamnestic(a, f).getList().getCount();
                 if (n == 0 && a.contextHolds(CTX_FOLLOWED) && H::followed(a, f).isList())
                     n = H::followed(a, f).getList().getCount();
                 if (n > 0) {
                     H::loop(a, f, n, a.itemIndex_);
                     a.itemIndex_ = -1;
                 }
                 f.parser.skipBlock();
             }},

            // Conditions.
            {"if-proband-defined",
             [](A& a, Frame& f) { a.runCondition(f, 0, [](A& a, Frame&) { return a.contextHolds(CTX_PROBAND_INDEX); }); }},
            {"if-proband-is-selected",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND_INDEX,
                                [](A& a, Frame&) { return a.database_.isSelected(a.probandIndex_); });
             }},
            {"if-proband-dob-defined",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND, [](A& a, Frame&) { return H::proband(a).getDOB().isDefined(); });
             }},
            {"if-proband-sex-male",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND, [](A& a, Frame&) { return H::proband(a).getSex() == 0; });
             }},
            {"if-proband-sex-female",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND, [](A& a, Frame&) { return H::proband(a).getSex() == 1; });
             }},
            {"if-any-probands",
             [](A& a, Frame& f) { a.runCondition(f, 0, [](A& a, Frame&) { return a.database_.getN() > 0; }); }},
            {"if-any-measures",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND, [](A& a, Frame&) { return H::proband(a).getRecordCount() > 0; });
             }},
            {"if-searched-not-found",
             [](A& a, Frame& f) { a.runCondition(f, 0, [](A& a, Frame&) { return a.searchNotFound_; }); }},
            {"if-command-refused",
             [](A& a, Frame& f) { a.runCondition(f, 0, [](A& a, Frame&) { return a.commandRefused_; }); }},
            {"if-input-ignored",
             [](A& a, Frame& f) { a.runCondition(f, 0, [](A& a, Frame&) { return a.inputIgnored_; }); }},
            {"if-save-failed",
             [](A& a, Frame& f) { a.runCondition(f, 0, [](A& a, Frame&) { return a.saveFailed_; }); }},
            {"if-measure-date-defined",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND | CTX_MEASURE, [](A& a, Frame&) {
                     return H::proband(a).getRecordDate(a.measureIndex_).isDefined();
                 });
             }},
            {"if-text-available",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_TEXT, [](A& a, Frame& f) {
                     const R_SuperText* text = R_SuperText::of(a.file_.getText(a.textIndex_));
                     if (!text) return false;
                     if (a.currentProband_) return text->ConditionHolds(a.file_, *a.currentProband_, a.ageToday(f));
                     R_Proband empty(a.file_);
                     return text->ConditionHolds(a.file_, empty, R_Number());
                 });
             }},
            {"if-list-item-selected",
             [](A& a, Frame& f) {
                 const R_Number* item = nullptr;
                 const R_Number* value = nullptr;
                 if (a.contextHolds(CTX_PROBAND | CTX_ANAMNESTIC_ITEM | CTX_ANAMNESTIC)) {
                     item = &H::anamnestic(a, f).getList().getValue(a.itemIndex_);
                     value = &H::proband(a).getAnamnesticValue(a.anamnesticIndex_);
                 } else if (a.contextHolds(CTX_PROBAND | CTX_FOLLOWED_ITEM | CTX_MEASURE | CTX_FOLLOWED)) {
                     item = &H::followed(a, f).getList().getValue(a.itemIndex_);
                     value = &H::proband(a).getFollowedValue(a.measureIndex_, a.followedIndex_);
                 }
                 if (!item || !item->isDefined()) {
                     f.parser.skipBlock();
                     return;
                 }
                 a.runBlock(f, value->isDefined() && value->get() == item->get());
             }},
            {"if-anamnestic-defined",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND | CTX_ANAMNESTIC, [](A& a, Frame&) {
                     return H::proband(a).getAnamnesticValue(a.anamnesticIndex_).isDefined();
                 });
             }},
            {"if-anamnestic-list",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_ANAMNESTIC, [](A& a, Frame& f) { return H::anamnestic(a, f).isList(); });
             }},
            {"if-anamnestic-real",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_ANAMNESTIC, [](A& a, Frame& f) { return H::anamnestic(a, f).isReal(); });
             }},
            {"if-anamnestic-has-help",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_ANAMNESTIC,
                                [](A& a, Frame& f) { return H::hasHelp(a, H::anamnestic(a, f)); });
             }},
            {"if-anamnestic-relevant",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND | CTX_ANAMNESTIC,
                                [](A& a, Frame& f) { return H::relevant(a, H::anamnestic(a, f)); });
             }},
            {"if-anamnestic-min",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_ANAMNESTIC, [](A& a, Frame& f) {
                     return H::anamnestic(a, f).getInterval().getMin().isDefined();
                 });
             }},
            {"if-anamnestic-max",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_ANAMNESTIC, [](A& a, Frame& f) {
                     return H::anamnestic(a, f).getInterval().getMax().isDefined();
                 });
             }},
            {"if-followed-defined",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND | CTX_MEASURE | CTX_FOLLOWED, [](A& a, Frame&) {
                     return H::proband(a).getFollowedValue(a.measureIndex_, a.followedIndex_).isDefined();
                 });
             }},
            {"if-followed-list",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_FOLLOWED, [](A& a, Frame& f) { return H::followed(a, f).isList(); });
             }},
            {"if-followed-real",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_FOLLOWED, [](A& a, Frame& f) { return H::followed(a, f).isReal(); });
             }},
            {"if-followed-has-help",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_FOLLOWED, [](A& a, Frame& f) { return H::hasHelp(a, H::followed(a, f)); });
             }},
            {"if-followed-relevant",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_PROBAND | CTX_FOLLOWED,
                                [](A& a, Frame& f) { return H::relevant(a, H::followed(a, f)); });
             }},
            {"if-followed-min",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_FOLLOWED, [](A& a, Frame& f) {
                     return H::followed(a, f).getInterval().getMin().isDefined();
                 });
             }},
            {"if-followed-max",
             [](A& a, Frame& f) {
                 a.runCondition(f, CTX_FOLLOWED, [](A& a, Frame& f) {
                     return H::followed(a, f).getInterval().getMax().isDefined();
                 });
             }},
            {"if-window-previous",
             [](A& a, Frame& f) {
                 a.knowWindow(f);
                 a.runCondition(f, 0, [](A&, Frame& f) { return f.top > 0; });
             }},
            {"if-window-next",
             [](A& a, Frame& f) {
                 a.knowWindow(f);
                 a.runCondition(f, 0, [](A&, Frame& f) { return f.top + f.size < f.selected; });
             }},

            // Values of the proband and its measurements.
            {"get-proband-name",
             [](A& a, Frame& f) {
                 if (a.useTemp_) {
                     a.putFiltered(f, a.tempName_.str());
                 } else if (a.contextHolds(CTX_PROBAND_INDEX)) {
                     a.putFiltered(f, a.database_.getText(a.probandIndex_, 0).str());
                 }
             }},
            {"get-proband-comment",
             [](A& a, Frame& f) {
                 if (a.useTemp_) {
                     a.putFiltered(f, a.tempComment_.str());
                 } else if (a.contextHolds(CTX_PROBAND_INDEX)) {
                     a.putFiltered(f, a.database_.getText(a.probandIndex_, 1).str());
                 }
             }},
            {"get-proband-dob",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND)) a.putDate(f, H::proband(a).getDOB());
             }},
            {"get-proband-id",
             [](A& a, Frame& f) {
                 if (!a.contextHolds(CTX_PROBAND_INDEX)) return;
                 char buffer[R_A_Security::kIdTextSize + 8] = {};
                 a.database_.getIdText(a.probandIndex_, f.params.getContext(), buffer);
                 a.putFiltered(f, buffer);
             }},
            {"get-proband-index",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND_INDEX)) a.putNumber(f, R_Number(a.probandIndex_ + 1));
             }},
            {"get-proband-count", [](A& a, Frame& f) { a.putInteger(f, a.database_.getN()); }},
            {"get-proband-measure-count",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND)) a.putInteger(f, H::proband(a).getRecordCount());
             }},
            {"get-measure-count",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND)) a.putInteger(f, H::proband(a).getRecordCount());
             }},
            {"get-measure-date",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND | CTX_MEASURE)) a.putDate(f, H::proband(a).getRecordDate(a.measureIndex_));
             }},
            {"get-measure-age",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND | CTX_MEASURE))
                     a.putNumber(f, H::proband(a).getRecordAge(a.measureIndex_));
             }},
            {"get-measure-age-rounded",
             [](A& a, Frame& f) {
                 if (!a.contextHolds(CTX_PROBAND | CTX_MEASURE) || !a.file_.isOk()) return;
                 a.putFiltered(f, a.file_.getAgeVariable().formatValue(H::proband(a).getRecordAge(a.measureIndex_), true));
             }},
            {"get-measure-comment",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND | CTX_MEASURE))
                     a.putFiltered(f, H::proband(a).getRecordComment(a.measureIndex_).str());
             }},
            {"get-measure-id",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND | CTX_MEASURE)) a.putInteger(f, a.measureIndex_);
             }},
            {"get-measure-order",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND | CTX_MEASURE)) a.putInteger(f, a.measureIndex_ + 1);
             }},
            {"get-command-order", [](A& a, Frame& f) { a.putInteger(f, a.counter_.getId()); }},
            {"get-proband-xml",
             [](A& a, Frame& f) {
                 std::string xml;
                 if (a.contextHolds(CTX_PROBAND) && probandXml(H::proband(a), xml)) a.putFiltered(f, xml);
             }},
            {"get-proband-xml-escaped",
             [](A& a, Frame& f) {
                 std::string xml;
                 if (a.contextHolds(CTX_PROBAND) && probandXml(H::proband(a), xml)) a.putFiltered(f, encoded(xml));
             }},
            {"get-proband-cgi",
             [](A& a, Frame& f) {
                 if (!a.contextHolds(CTX_PROBAND)) return;
                 std::string name, comment, link;
                 if (a.useTemp_) {
                     name = a.tempName_.str();
                     comment = a.tempComment_.str();
                 } else {
                     name = a.database_.getText(a.probandIndex_, 0).str();
                     comment = a.database_.getText(a.probandIndex_, 1).str();
                 }
                 if (writeCGI(H::proband(a), name, comment, nullptr, link)) a.putFiltered(f, link);
             }},

            // Values of variables and list items.
            {"get-anamnestic-name",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_ANAMNESTIC)) a.putFiltered(f, H::anamnestic(a, f).getName().str());
             }},
            {"get-anamnestic-unit",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_ANAMNESTIC)) a.putFiltered(f, H::anamnestic(a, f).getUnit().str());
             }},
            {"get-anamnestic-id",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_ANAMNESTIC)) a.putFiltered(f, a.file_.getStatistics().getVarId(f.anamnesticVar));
             }},
            {"get-anamnestic-help-id",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_ANAMNESTIC)) a.putFiltered(f, H::anamnestic(a, f).getHelpId().str());
             }},
            {"get-anamnestic-value",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND | CTX_ANAMNESTIC))
                     a.putValue(f, f.anamnesticVar, H::proband(a).getAnamnesticValue(a.anamnesticIndex_));
             }},
            {"get-anamnestic-min",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_ANAMNESTIC)) a.putNumber(f, H::anamnestic(a, f).getInterval().getMin());
             }},
            {"get-anamnestic-max",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_ANAMNESTIC)) a.putNumber(f, H::anamnestic(a, f).getInterval().getMax());
             }},
            {"get-followed-name",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_FOLLOWED)) a.putFiltered(f, H::followed(a, f).getName().str());
             }},
            {"get-followed-unit",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_FOLLOWED)) a.putFiltered(f, H::followed(a, f).getUnit().str());
             }},
            {"get-followed-id",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_FOLLOWED)) a.putFiltered(f, a.file_.getStatistics().getVarId(f.followedVar));
             }},
            {"get-followed-help-id",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_FOLLOWED)) a.putFiltered(f, H::followed(a, f).getHelpId().str());
             }},
            {"get-followed-value",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_PROBAND | CTX_MEASURE | CTX_FOLLOWED))
                     a.putValue(f, f.followedVar, H::proband(a).getFollowedValue(a.measureIndex_, a.followedIndex_));
             }},
            {"get-followed-min",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_FOLLOWED)) a.putNumber(f, H::followed(a, f).getInterval().getMin());
             }},
            {"get-followed-max",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_FOLLOWED)) a.putNumber(f, H::followed(a, f).getInterval().getMax());
             }},
            {"get-list-item-name",
             [](A& a, Frame& f) {
                 if (const R_Variable* v = a.itemVariable(f)) a.putFiltered(f, v->getList().getText(a.itemIndex_).str());
             }},
            {"get-list-item-value",
             [](A& a, Frame& f) {
                 if (const R_Variable* v = a.itemVariable(f)) a.putNumber(f, v->getList().getValue(a.itemIndex_));
             }},

            // Texts, the request and the program.
            {"get-text-name",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_TEXT)) a.putFiltered(f, a.file_.getText(a.textIndex_).Title().str());
             }},
            {"get-text-id",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_TEXT)) a.putFiltered(f, a.file_.getText(a.textIndex_).Id().str());
             }},
            {"get-text-meta",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_TEXT)) a.putFiltered(f, a.file_.getText(a.textIndex_).Meta().str());
             }},
            {"get-text", [](A& a, Frame& f) { a.renderText(f); }},
            {"get-file-comment",
             [](A& a, Frame& f) { a.putFiltered(f, a.file_.getStatistics().getFileName().str()); }},
            {"get-file-copyright",
             [](A& a, Frame& f) { a.putFiltered(f, a.file_.getStatistics().getCopyright().str()); }},
            {"get-program-version", [](A& a, Frame& f) { a.putFiltered(f, kProgramVersion); }},
            {"get-searched-text",
             [](A& a, Frame& f) {
                 if (f.params.isDefined(P::kSrch)) a.putFiltered(f, requestText(f.params, P::kSrch));
             }},
            {"get-searched-text-cgi",
             [](A& a, Frame& f) {
                 if (f.params.isDefined(P::kSrch)) a.putFiltered(f, encoded(requestText(f.params, P::kSrch)));
             }},
            {"get-knowledge-base-url", [](A& a, Frame& f) { a.putFiltered(f, a.knowledgeBaseUrl_); }},
            {"get-page-base-url", [](A& a, Frame& f) { a.putFiltered(f, a.pageUrl_); }},
            {"get-today-date", [](A& a, Frame& f) { a.putDate(f, f.params.getToday()); }},
            {"get-user-css", [](A& a, Frame& f) { a.putFiltered(f, a.styleSheet_); }},
            {"get-window-top-previous",
             [](A& a, Frame& f) {
                 a.knowWindow(f);
                 a.putNumber(f, R_Number(f.top < f.size ? 0 : f.top - f.size));
             }},
            {"get-window-top-next",
             [](A& a, Frame& f) {
                 a.knowWindow(f);
                 a.putNumber(f, R_Number(f.top + f.size < f.selected ? f.top + f.size : f.top));
             }},

            // Notices of the request's outcome.
            {"if-proband-not-found",
             [](A& a, Frame& f) { a.runCondition(f, 0, [](A& a, Frame&) { return a.probandNotFound_; }); }},
            {"if-database-damaged",
             [](A& a, Frame& f) {
                 a.runCondition(f, 0, [](A& a, Frame&) { return !a.database_.isLoadComplete(); });
             }},
            {"if-command-not-applied",
             [](A& a, Frame& f) { a.runCondition(f, 0, [](A& a, Frame&) { return a.commandNotApplied_; }); }},
            {"get-database-file", [](A& a, Frame& f) { a.putFiltered(f, a.database_.getFileName()); }},
            {"get-ignored-fields", [](A& a, Frame& f) { a.putFiltered(f, a.ignoredFieldLabels()); }},

            // A form shown again after its command was not applied: each field
            // as typed, else what its stored value command shows.
            {"get-typed-proband-name", [](A& a, Frame& f) { H::typedOr(a, f, "_p_name", "get-proband-name"); }},
            {"get-typed-proband-comment",
             [](A& a, Frame& f) { H::typedOr(a, f, "_p_cmt", "get-proband-comment"); }},
            {"get-typed-proband-dob", [](A& a, Frame& f) { H::typedOr(a, f, "_p_dob", "get-proband-dob"); }},
            {"get-typed-measure-date", [](A& a, Frame& f) { H::typedOr(a, f, "_m_date", "get-measure-date"); }},
            {"get-typed-measure-age", [](A& a, Frame& f) { H::typedOr(a, f, "_m_age", "get-measure-age"); }},
            {"get-typed-measure-comment",
             [](A& a, Frame& f) { H::typedOr(a, f, "_m_cmt", "get-measure-comment"); }},
            {"get-typed-anamnestic-value",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_ANAMNESTIC))
                     H::typedOr(a, f, a.file_.getStatistics().getVarId(f.anamnesticVar), "get-anamnestic-value");
             }},
            {"get-typed-followed-value",
             [](A& a, Frame& f) {
                 if (a.contextHolds(CTX_FOLLOWED))
                     H::typedOr(a, f, a.file_.getStatistics().getVarId(f.followedVar), "get-followed-value");
             }},
            {"if-typed-sex-male", [](A& a, Frame& f) { H::typedSex(a, f, 0, "if-proband-sex-male"); }},
            {"if-typed-sex-female", [](A& a, Frame& f) { H::typedSex(a, f, 1, "if-proband-sex-female"); }},
            {"if-typed-list-item-selected",
             [](A& a, Frame& f) {
                 std::string typed;
                 const R_Variable* v = a.itemVariable(f);
                 std::string id;
                 if (v) id = a.file_.getStatistics().getVarId(a.contextHolds(CTX_ANAMNESTIC_ITEM) ? f.anamnesticVar
                                                                                                  : f.followedVar);
                 if (!v || !a.typedField(f.params, id, typed)) {
                     findCommand("if-list-item-selected")->run(a, f);
                     return;
                 }
                 R_Number value;
                 value.parseText(typed);
                 const R_Number& item = v->getList().getValue(a.itemIndex_);
                 a.runBlock(f, value.isDefined() && item.isDefined() && value.get() == item.get());
             }},

            // Action.
            {"force-proband-reset",
             [](A& a, Frame& f) {
                 a.probandIndex_ = -1;
                 f.rememberedProband = -1;
                 a.currentProband_ = a.useTemp_ ? &a.tempProband_ : nullptr;
             }},
        };
        return t;
    }();
    // Every page runs hundreds of commands: one probe of an open hash table
    // each, the name's case folded while it is hashed and compared.
    static const CommandIndex<Command> index(table);
    return index.find(name);
}

// R_Equation (see r_equation.h): loading through the translator, the binary
// form, and the expansion of translated texts back to their source form.
#include "r_equation.h"

#include <atomic>

#include "r_assert.h"
#include "r_equationtranslator.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_textutil.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"
#include "r_filestatistics.h"

R_Equation::R_Equation() { touch(); }

// Each call takes a new stamp from a process-wide counter. The relaxed atomic increment still
// yields distinct stamps across threads, and the first stamp is 1.
void R_Equation::touch() {
    static std::atomic<uint64_t> last{0};
    stamp_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
}
R_Equation::~R_Equation() = default;

// Runs at most once per object because of the requirement. Variables start at -1, meaning no
// variable is known for the slot.
void R_Equation::createArrays(int vars, int meths) {
    touch();
    R_REQUIRE(!arrays, "!methods && !variables && !definitions");
    arrays = true;
    var_count.set(vars);
    method_count.set(meths);
    definitions.resize(static_cast<size_t>(vars));
    variables.assign(static_cast<size_t>(vars), R_Integer(-1));
    methods.resize(static_cast<size_t>(meths));
}

bool R_Equation::Resolve(const R_EquationTranslator& tr, const R_FileStatistics& statistics) {
    createArrays(tr.getVarCount(), tr.getEqCount());
    bool all = true;
    for (int i = 0; i < tr.getVarCount(); ++i) {
        // A slot whose name the statistics do not know keeps -1 and no definition, and it makes
        // the result false. The remaining slots are still filled.
        int index = statistics.findVar(tr.getSlotName(i));
        if (index < 0) {
            all = false;
            continue;
        }
        variables[static_cast<size_t>(i)].set(index);
        definitions[static_cast<size_t>(i)].set(tr.getSlotDefinition(i));
    }
    // Texts are copied whether or not every slot resolved.
    for (int i = 0; i < tr.getEqCount(); ++i) methods[static_cast<size_t>(i)].set(tr.getText(i));
    return all;
}

bool R_Equation::LoadText(const char* text, const R_FileStatistics& statistics) {
    touch();
    R_REQUIRE(text, "text");
    R_EquationTranslator tr;
    // Short-circuit: Resolve runs only after a successful translate.
    ok = tr.translate(text, statistics) && Resolve(tr, statistics);
    // Translation that yields no texts still counts as failure.
    if (method_count.get() == 0) ok = false;
    return ok;
}

bool R_Equation::LoadXML(const char* textXML, const R_FileStatistics& statistics,
                         R_XMLErrorReporter* reporter) {
    touch();
    R_REQUIRE(textXML, "textXML");
    // The translator and stats exist only during parsing, for the process callbacks.
    translator = std::make_unique<R_EquationTranslator>();
    stats = &statistics;
    R_XMLParser parser(8192, reporter);
    ok = parser.parseString(textXML, *this, {"compute"});
    if (ok) ok = Resolve(*translator, statistics);
    if (ok && method_count.get() == 0) {
        parser.error("No valid condition/method pairs found.");
        ok = false;
    }
    if (!ok) parser.error("Error while processing equation (wrong format or none defined).");
    // Cleared after parsing, so a later process call returns an error.
    translator.reset();
    stats = nullptr;
    return ok;
}

const char* R_Equation::process(int code, const std::string& text, const R_XMLParameters& params) {
    touch();
    if (!translator || !stats || code != 0 || text.empty()) return "unrecognized code in equation";
    const char* condition = params.getParam("if");
    // Each compute element adds two texts: its condition ("ALL" without an "if" attribute), then
    // its method. WriteXML and Expand rely on this pairing.
    if (!translator->translate(condition ? condition : "ALL", *stats)) return "error in condition";
    if (!translator->translate(text.c_str(), *stats)) return "error in method";
    return nullptr;
}

void R_Equation::WriteXML(R_XMLTextOutput& out, const R_FileStatistics& statistics) const {
    R_REQUIRE(arrays, "methods && variables && definitions");
    std::string text;
    // Texts are read in pairs: condition at an even index, method at the odd one after it. An
    // unpaired last text is not written.
    for (int k = 0; 2 * k + 1 < method_count.get(); ++k) {
        out.openTag("compute");
        if (Expand(2 * k, text, statistics)) out.putAttribute("if", text.c_str());
        out.endOpenTag();
        Expand(2 * k + 1, text, statistics);
        out.putText(text.c_str());
        out.closeTag("compute");
    }
}

void R_Equation::ReadBinary(R_InputStream& in, bool& okFlag) {
    touch();
    if (!okFlag) return;
    if (!in.expectCode(kTypeCode)) {
        okFlag = false;
        return;
    }
    int mark = in.readByte();
    if (mark < 0) {
        okFlag = false;
        return;
    }
    // Mark 0 stands for an equation stored while not ok. It leaves okFlag set so the stream can go
    // on, and only this equation is marked not ok.
    if (mark != 1) {
        ok = false;
        return;
    }
    R_Integer vars, meths;
    vars.read(in, okFlag);
    meths.read(in, okFlag);
    // Every slot and text takes at least three bytes: a count the stream
    // cannot hold is damage, not a reason to allocate.
    if (okFlag && (vars.get() < 0 || vars.get() > R_EquationTranslator::kMaxSlots || meths.get() < 1 ||
                   in.cannotHold(3LL * meths.get()))) {
        in.fail();
        okFlag = false;
    }
    if (okFlag) {
        createArrays(vars.get(), meths.get());
        for (int i = 0; i < vars.get() && okFlag; ++i) variables[static_cast<size_t>(i)].read(in, okFlag);
        for (int i = 0; i < vars.get() && okFlag; ++i) definitions[static_cast<size_t>(i)].read(in, okFlag);
        for (int i = 0; i < meths.get() && okFlag; ++i) methods[static_cast<size_t>(i)].read(in, okFlag);
    }
    ok = okFlag;
}

void R_Equation::WriteBinary(R_OutputStream& out) const {
    // A not-ok equation is written as the type code plus 0, which matches the mark ReadBinary
    // checks.
    out.putByte(kTypeCode);
    if (!ok) {
        out.putByte(0);
        return;
    }
    out.putByte(1);
    var_count.write(out);
    method_count.write(out);
    for (const R_Integer& v : variables) v.write(out);
    for (const R_String& d : definitions) d.write(out);
    for (const R_String& m : methods) m.write(out);
}

bool R_Equation::Expand(int index, std::string& out, const R_FileStatistics& statistics) const {
    R_REQUIRE(index >= 0 && index < method_count.get(), "index >= 0 && index < method_count.get()");
    R_REQUIRE(arrays, "methods && variables && definitions");
    out.clear();
    bool valid = true;
    const std::string& text = methods[static_cast<size_t>(index)].str();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '@') {
            if (++i >= text.size()) {
                valid = false;
                break;
            }
            // The letter after '@' names a slot: 'A' is slot 0, 'B' is slot 1.
            int slot = text[i] - 'A';
            int var = slot >= 0 && slot < var_count.get() ? variables[static_cast<size_t>(slot)].get() : -1;
            // An unknown slot or variable marks the text invalid, but expansion goes on.
            if (var < 0 || var >= statistics.getVarCount()) {
                valid = false;
                continue;
            }
            out += statistics.getVarId(var);
            out += ':';
            // Method words go back to ':'-separated form; a leading blank is dropped.
            bool started = false, pending = false;
            for (char d : definitions[static_cast<size_t>(slot)].str()) {
                // Example: the definition " SD  LAST_DEFINED" becomes "SD:LAST_DEFINED" after the
                // id and ':'. A run of blanks gives one ':', and a trailing blank gives a trailing
                // ':'.
                if (r_text::isNormSpace(d)) {
                    pending = started;
                    continue;
                }
                if (pending) out += ':';
                pending = false;
                started = true;
                out += d;
            }
            if (pending) out += ':';
        } else if (c == '$') {
            if (++i >= text.size()) {
                valid = false;
                break;
            }
            // '$' escapes become fixed names; any other letter makes the text invalid.
            switch (text[i]) {
                case 'M': out += "MALE"; break;
                case 'F': out += "FEMALE"; break;
                case 'A': out += "AGE_TODAY"; break;
                case 'I': out += "IS_PROBAND"; break;
                default: valid = false;
            }
        } else {
            out += c;
        }
    }
    // An empty result also counts as failure.
    return valid && !out.empty();
}

void R_Equation::ExpandFirst(std::string& out, const R_FileStatistics& statistics) const {
    R_REQUIRE(arrays, "methods && variables && definitions");
    // With no texts, or when the first text does not expand, out is left empty.
    if (method_count.get() < 1 || !Expand(0, out, statistics)) out.clear();
}

int R_Equation::VariableId(int index) const {
    R_REQUIRE(index >= 0 && index < var_count.get(), "index >= 0 && index < var_count.get()");
    R_REQUIRE(arrays, "variables[index]");
    return variables[static_cast<size_t>(index)].get();
}

const R_String& R_Equation::Definition(int index) const {
    R_REQUIRE(index >= 0 && index < var_count.get(), "index >= 0 && index < var_count.get()");
    R_REQUIRE(arrays, "definitions[index]");
    return definitions[static_cast<size_t>(index)];
}

const R_String& R_Equation::Method(int index) const {
    R_REQUIRE(index >= 0 && index < method_count.get(), "index >= 0 && index < method_count.get()");
    R_REQUIRE(arrays, "methods[index]");
    return methods[static_cast<size_t>(index)];
}

// True for an equation with no slots. A slot left at -1 by Resolve makes it false.
bool R_Equation::refersWithin(int varCount) const {
    for (const R_Integer& v : variables)
        if (v.get() < 0 || v.get() >= varCount) return false;
    return true;
}

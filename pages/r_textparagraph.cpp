// R_TextParagraph (see r_textparagraph.h).
#include "r_textparagraph.h"

#include "r_calcvalue.h"
#include "r_calcvalueproband.h"
#include "r_file.h"
#include "r_outputinterface.h"
#include "r_probability.h"
#include "r_texttranslator.h"
#include "r_variable.h"
#include "r_xmltextoutput.h"

namespace {
// The name of an escape starting at i (just after its letter) up to the
// closing backslash; false when there is none.
bool readName(std::string_view text, size_t& i, std::string_view& name) {
    // The first backslash after i closes the name, so a name never contains one. For
    // "\Vheight\rest" with i at 2, name becomes "height" and i moves to 9, just past the closing
    // backslash.
    size_t end = text.find('\\', i);
    // When there is no closing backslash, i is left unchanged and the caller stops.
    if (end == std::string_view::npos) return false;
    name = text.substr(i, end - i);
    i = end + 1;
    return true;
}
}  // namespace

void R_TextParagraph::parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) {
    R_String trimmed;
    // When setTrimmed rejects the text, this returns without setting ok or text_.
    if (!trimmed.setTrimmed(text)) return;
    R_TextTranslator translator(trimmed.str(), file, reporter);
    // The translator reports its own errors; the paragraph then keeps no text and is not marked
    // ok.
    if (!translator.isOk()) return;
    // The result is the internal form: plain characters plus backslash escapes, which writeBody
    // and render decode.
    text_.set(translator.result());
    setOk(true);
}

void R_TextParagraph::readBinary(R_InputStream& in, bool& ok) {
    text_.read(in, ok);
    setOk(ok);
}

void R_TextParagraph::writeBinary(R_OutputStream& out) const { text_.write(out); }

void R_TextParagraph::writeBody(R_XMLTextOutput& out, const R_File&) const {
    std::string_view t = text_.str();
    for (size_t i = 0; i < t.size();) {
        char c = t[i++];
        if (c != '\\') {
            // Escaped, so that a '>' or '&' of the text cannot break the file.
            out.putText(std::string_view(&c, 1));
            continue;
        }
        // A lone trailing backslash ends the output and is itself dropped.
        if (i >= t.size()) return;
        char kind = t[i++];
        const char* open = nullptr;
        switch (kind) {
            // The style escapes carry no name, so continue moves straight on to the next
            // character.
            case 'b': out.putText("<b>"); continue;
            case 'c': out.putText("</b>"); continue;
            case 'i': out.putText("<i>"); continue;
            case 'j': out.putText("</i>"); continue;
            case 'L': open = "<link target="; break;
            case 'E': open = "<external target="; break;
            case 'V':
            case 'S':
            case 'P': open = "<value var="; break;
            // An unknown escape letter is dropped, and the characters after it are written as
            // ordinary text.
            default: continue;
        }
        std::string_view name;
        // A named escape without its closing backslash ends the output here.
        if (!readName(t, i, name)) return;
        out.putText(open);
        out.putText("\"");
        out.putText(name);
        // For example, "\Sheight\" is written as <value var="height" format="sd" />, which the
        // translator reads back into the same escape. "\Lx\" gives <link target="x" />.
        out.putText(kind == 'S' ? "\" format=\"sd\" />" : kind == 'P' ? "\" format=\"percentile\" />" : "\" />");
    }
}

bool R_TextParagraph::render(const R_File& file, const R_Proband& proband, const R_Number& age,
                             R_OutputInterface& output) const {
    std::string_view t = text_.str();
    // An empty text writes no paragraph at all, not even its begin and end.
    if (t.empty()) return true;
    output.ParagraphBegin();
    // Switch 1 opens the plain run. Each style escape closes the current run (4 after plain, 3
    // after bold, 5 after italic) and opens the next one, and the switch after the loop closes
    // whichever run style names.
    output.FontSwitch(1);
    int style = 0;
    for (size_t i = 0; i < t.size();) {
        char c = t[i++];
        if (c != '\\') {
            output.TextChar(style, c);
            continue;
        }
        // break rather than return, so a damaged paragraph is still closed with its font switch
        // and ParagraphEnd.
        if (i >= t.size()) break;  // damaged: a trailing backslash
        char kind = t[i++];
        std::string_view name;
        bool named = kind == 'L' || kind == 'E' || kind == 'V' || kind == 'S' || kind == 'P';
        // The name is read before the switch, so i moves past it for every named kind.
        if (named && !readName(t, i, name)) break;  // damaged
        switch (kind) {
            // The translator never lets bold and italic nest, so each open leaves the plain run
            // and each close returns to it.
            case 'b': output.FontSwitch(4); output.FontSwitch(0); style = 1; break;
            case 'c': output.FontSwitch(3); output.FontSwitch(1); style = 0; break;
            case 'i': output.FontSwitch(4); output.FontSwitch(2); style = 2; break;
            case 'j': output.FontSwitch(5); output.FontSwitch(1); style = 0; break;
            // True for an internal link (L), false for an external one (E).
            case 'L': output.Anchor(std::string(name).c_str(), true); break;
            case 'E': output.Anchor(std::string(name).c_str(), false); break;
            case 'V':
            case 'S':
            case 'P': insertValue(file, proband, age, output, name, kind); break;
            default: break;
        }
    }
    // For example, a damaged text that stops inside bold ends with style 1, so switch 3 closes the
    // bold run.
    output.FontSwitch(style == 1 ? 3 : style == 2 ? 5 : 4);
    output.ParagraphEnd();
    return true;
}

void R_TextParagraph::insertValue(const R_File& file, const R_Proband& proband, const R_Number& age,
                                  R_OutputInterface& output, std::string_view name, char format) {
    // An unknown variable name writes nothing.
    int index = file.getStatistics().findVar(name);
    if (index < 0) return;
    R_CalcValue value;
    // A failed evaluation writes nothing.
    if (!R_CalcValueProband::evaluate(value, file, proband, age, index, 0)) return;
    const R_Variable& variable = file.getVariable(index);
    R_Number number;
    // A scalar is used as it is; a list of exactly one item gives that item's y.
    if (value.isScalar()) number = value.getScalar();
    else if (value.hasSingleItem()) number = value.getSingleItem().y;
    else if (value.isXY()) {
        // Several values where one is expected: the text's author must see it.
        for (int i = 0; i < value.getN(); ++i)
            if (value.getItem(i).isComplete()) {
                // "?" is written as soon as any item is complete. When none is complete, number
                // stays undefined and nothing is written.
                output.NumericResult("?");
                return;
            }
    }
    // No value (a score the references do not give): nothing is written.
    if (!number.isDefined()) return;
    // 'S' and 'P' use the probability formatters; every other letter uses the variable's own
    // formatting. An empty result writes nothing.
    std::string text = format == 'S'   ? R_Probability::formatSd(number)
                       : format == 'P' ? R_Probability::formatPercentile(number)
                                       : variable.formatValue(number, true);
    if (!text.empty()) output.NumericResult(text.c_str());
}

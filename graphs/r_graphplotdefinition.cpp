// R_GraphPlotDefinition (see r_graphplotdefinition.h): the attribute and
// binary forms of a plot.
#include "r_graphplotdefinition.h"

#include <string>

#include "r_file.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutput.h"

namespace {

// Loads text into equation; true when it holds exactly one method.
bool loadSingle(R_Equation& equation, const char* text, const R_File& file) {
    // Both must hold: a text that loads but holds two methods still fails.
    return equation.LoadText(text, file.getStatistics()) && equation.MethodCount() == 1;
}

void readSingle(R_Equation& equation, R_InputStream& in, bool& ok) {
    equation.ReadBinary(in, ok);
    // The method count is checked only after a successful read, and it can only clear ok, never
    // set it.
    if (ok && (!equation.IsOk() || equation.MethodCount() != 1)) ok = false;
}

}  // namespace

R_GraphPlotDefinition::R_GraphPlotDefinition()
    : method(std::make_unique<R_Equation>()), arrow(std::make_unique<R_Equation>()) {}

R_GraphPlotDefinition::~R_GraphPlotDefinition() = default;

bool R_GraphPlotDefinition::loadXML(const R_XMLParameters& attributes, const R_File& file) {
    // Connect and small are set only when asked for. Primary and marks are set unless "secondary"
    // or "no" is given, so a plot with no attributes is primary, with marks.
    if (attributes.isParam("connect", "yes")) flags.setBits(kConnect);
    if (attributes.isParam("size", "small")) flags.setBits(kSmall);
    if (!attributes.isParam("type", "secondary")) flags.setBits(kPrimary);
    if (!attributes.isParam("marks", "no")) flags.setBits(kMarks);
    const char* methodText = attributes.getParam("method");
    // A missing or bad method returns false; flags already set stay set.
    if (!methodText || !loadSingle(*method, methodText, file)) return false;
    const char* arrowText = attributes.getParam("arrow");
    if (!arrowText) return true;
    if (!loadSingle(*arrow, arrowText, file)) return false;
    // kArrow is set only after the arrow equation loads, so hasArrow() never reports an arrow that
    // failed to load.
    flags.setBits(kArrow);
    return true;
}

void R_GraphPlotDefinition::readBinary(R_InputStream& in, bool& ok) {
    // The read order (flags, method, then arrow) must match writeBinary.
    flags.read(in, ok);
    readSingle(*method, in, ok);
    // The arrow is read only when the stored flag word has kArrow (16), just as writeBinary writes
    // it only then.
    if (ok && hasArrow()) readSingle(*arrow, in, ok);
}

void R_GraphPlotDefinition::writeBinary(R_OutputStream& out) const {
    flags.write(out);
    method->WriteBinary(out);
    if (hasArrow()) arrow->WriteBinary(out);
}

void R_GraphPlotDefinition::writeXML(R_XMLTextOutput& out, const R_File& file) const {
    std::string text;
    method->ExpandFirst(text, file.getStatistics());
    out.putAttribute("method", text);
    // Every flag is written with both of its values, so loadXML's defaults are never needed for
    // output that is read back.
    out.putAttribute("connect", isConnect() ? "yes" : "no");
    out.putAttribute("size", isSmall() ? "small" : "normal");
    out.putAttribute("marks", isMarks() ? "yes" : "no");
    out.putAttribute("type", isPrimary() ? "primary" : "secondary");
    if (hasArrow()) {
        arrow->ExpandFirst(text, file.getStatistics());
        out.putAttribute("arrow", text);
    }
}

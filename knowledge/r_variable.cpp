// R_Variable (see r_variable.h): the XML load with its consistency checks, the
// binary record, the XML writer and the printing of values.
#include "r_sex.h"
#include "r_variable.h"

#include <cstring>
#include <vector>

#include "r_assert.h"
#include "r_filestatistics.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
// Each code is the position of its path in kPaths, so the two must stay in the same order.
enum Code {
    kProperties,
    kUnit,
    kPrecision,
    kName,
    kId,
    kInterval,
    kMethod,
    kListItems,
    kXYRef,
    kHelpId,
    kCodeCount
};

const char* const kPaths[kCodeCount] = {"properties",      "unit",   "precision",   "name",  "id",
                                        "values:interval", "method", "values:list", "xyref", "helpid"};

// A missing parameter (null) never equals anything, so an absent attribute falls through to the
// else branch.
bool is(const char* value, const char* expected) { return value && std::strcmp(value, expected) == 0; }
}  // namespace

R_Variable::R_Variable() = default;
R_Variable::~R_Variable() = default;

// Unlike R_Reference::isOfSex, an undefined or unknown sex code accepts the variable.
bool R_Variable::isOfSex(int sexCode) const {
    if (sexCode == r_sex::kMale) return isMale();
    if (sexCode == r_sex::kFemale) return isFemale();
    return true;
}

bool R_Variable::LoadXML(const char* textXML, const R_FileStatistics& statistics, R_XMLErrorReporter* rep) {
    R_REQUIRE(textXML, "textXML");
    stats = &statistics;
    reporter = rep;
    R_XMLParser parser(8192, rep);
    // The codes that process receives are indices into kPaths.
    bool ok = parser.parseString(textXML, *this, kPaths);
    if (ok) {
        // Each failed check reports its own message and the checks continue, so one load can
        // report several faults.
        auto check = [&](bool failed, const char* message) {
            if (!failed) return;
            parser.error(message);
            ok = false;
        };
        // properties stays 0 when the properties element was missing or one of its attributes was
        // refused.
        check(properties.get() == 0 || name.empty(), "No properties/name defined.");
        // A list variable needs at least two items, not just one.
        check(isList() && list.getCount() < 2, "No list items.");
        check(!isList() && list.getCount() > 0, "List items in real variable definition.");
        check(isCalculated() && methods.MethodCount() < 2, "No compute methods.");
        check(!isCalculated() && methodsLoaded, "Compute methods in followed variable.");
        // The index is set only by the id element, so a missing or unknown id leaves it negative.
        check(index < 0, "Variable identification does notch match pre-scan.");
    }
    if (!ok) parser.error("Error while processing variable.");
    // For a list variable, the interval is derived from the item values, which formatValue checks
    // before looking up the item text.
    if (ok && isList()) {
        std::vector<R_Number> values;
        for (int i = 0; i < list.getCount(); ++i) values.push_back(list.getValue(i));
        interval.setFromList(values);
    }
    stats = nullptr;
    reporter = nullptr;
    return ok;
}

// Builds the word locally and stores it only at the end, so a refused attribute leaves properties
// at 0. type, scope and data are required; an absent or unknown sex means both sexes. Example:
// measured, followed, real, no sex gives 0x80|0x20|0x40|0x10|0x08 = 0xF8.
const char* R_Variable::processProperties(const R_XMLParameters& params) {
    int32_t word = 0;
    const char* type = params.getParam("type");
    if (is(type, "measured"))
        word |= kMeasured;
    else if (is(type, "calculated"))
        word |= kCalculated;
    else if (is(type, "index"))
        word |= kIndex;
    else if (is(type, "age"))
        word |= kAge;
    else
        return "wrong variable type";
    const char* scope = params.getParam("scope");
    if (is(scope, "anamnestic"))
        word |= kAnamnestic;
    else if (is(scope, "followed"))
        word |= kFollowed;
    else
        return "wrong variable scope";
    const char* data = params.getParam("data");
    if (is(data, "list"))
        word |= kList;
    else if (is(data, "real"))
        word |= kReal;
    else
        return "wrong variable data type";
    const char* sex = params.getParam("sex");
    if (is(sex, "male"))
        word |= kMale;
    else if (is(sex, "female"))
        word |= kFemale;
    else
        word |= kMale | kFemale;
    properties.set(word);
    return nullptr;
}

const char* R_Variable::process(int code, const std::string& text, const R_XMLParameters& params) {
    switch (code) {
        case kProperties: return processProperties(params);
        case kUnit:
            if (!unit.empty()) return "double defined unit";
            unit.setTrimmed(text);
            return nullptr;
        case kPrecision:
            if (precision.isDefined()) return "double defined precision";
            if (!precision.parseText(text) || !precision.isDefined()) return "precision load error";
            return nullptr;
        case kName:
            if (!name.empty()) return "double defined name";
            if (!name.setTrimmed(text)) return "variable name load error";
            return nullptr;
        case kHelpId:
            if (!helpid.empty()) return "double defined help id";
            if (!helpid.setTrimmed(text)) return "variable help-id load error";
            return nullptr;
        // Only the index is kept; the identifier text stays with the statistics.
        case kId: {
            R_String id;
            if (!id.setTrimmed(text)) return "variable code is not recognized";
            index = stats->findVar(id.str());
            return nullptr;
        }
        case kInterval:
            if (interval.isDefined()) return "double defined interval";
            if (!interval.parseXML(text, reporter)) return "variable values load error";
            return nullptr;
        case kMethod:
            // Marks the methods as loaded before loading them, so a failed load still counts
            // toward the "double defined" and followed-variable checks.
            if (methodsLoaded) return "double defined methods";
            methodsLoaded = true;
            if (!methods.LoadXML(text.c_str(), *stats, reporter)) return "variable method load error";
            return nullptr;
        case kListItems:
            // A list loads once, also when its first load failed.
            if (listLoaded || list.getCount() > 0) return "double defined list";
            listLoaded = true;
            list.parseXML(text, reporter);
            if (list.getCount() < 1) return "list of values load error";
            return nullptr;
        case kXYRef:
            // Refuses a second xyref, even when the first load failed.
            if (xyrefLoaded || xyref.isDefined()) return "double defined xyref";
            xyrefLoaded = true;
            if (!xyref.LoadXML(text.c_str(), stats, reporter)) return "x-y definition load error";
            return nullptr;
        default: return "unrecognized code in variable";
    }
}

// The index is set before the ok test, so a skipped or failed read still leaves it. Which fields
// follow depends on the properties read first, and WriteBinary follows the same order.
void R_Variable::ReadBinary(int ownIndex, R_InputStream& in, bool& ok) {
    index = ownIndex;
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    properties.read(in, ok);
    name.read(in, ok);
    helpid.read(in, ok);
    if (isCalculated()) {
        methods.ReadBinary(in, ok);
        // Method records that read without error but are not consistent also mark the stream as
        // failed.
        if (ok && !methods.IsOk()) {
            in.fail();
            ok = false;
        }
    }
    if (isList()) list.read(in, ok);
    // Index variables with real data carry no unit, precision or interval, here and in both
    // writers.
    if (isReal() && !isIndex()) {
        unit.read(in, ok);
        precision.read(in, ok);
        interval.read(in, ok);
    }
    xyref.ReadBinary(in, ok);
}

void R_Variable::WriteBinary(R_OutputStream& out) const {
    out.putByte(kRecordCode);
    properties.write(out);
    name.write(out);
    helpid.write(out);
    if (isCalculated()) methods.WriteBinary(out);
    if (isList()) list.write(out);
    if (isReal() && !isIndex()) {
        unit.write(out);
        precision.write(out);
        interval.write(out);
    }
    xyref.WriteBinary(out);
}

void R_Variable::WriteXML(R_XMLTextOutput& out, const R_FileStatistics& statistics) const {
    // An unset index writes an empty id element, which a later load would refuse.
    out.putElement("id", index >= 0 ? statistics.getVarId(index) : "");

    out.openTag("properties");
    if (isMeasured())
        out.putAttribute("type", "measured");
    else if (isCalculated())
        out.putAttribute("type", "calculated");
    else if (isIndex())
        out.putAttribute("type", "index");
    else if (isAge())
        out.putAttribute("type", "age");
    if (isAnamnestic())
        out.putAttribute("scope", "anamnestic");
    else if (isFollowed())
        out.putAttribute("scope", "followed");
    if (isList())
        out.putAttribute("data", "list");
    else if (isReal())
        out.putAttribute("data", "real");
    // Both sex bits give no sex attribute, which processProperties reads back as both sexes.
    if (isMale() && !isFemale()) out.putAttribute("sex", "male");
    if (isFemale() && !isMale()) out.putAttribute("sex", "female");
    out.endStandaloneTag();

    out.putElement("name", name.str());

    if (isCalculated()) {
        R_XMLTextOutput::Element methodElement(out, "method");
        methods.WriteXML(out, statistics);
    }
    if (isList()) {
        R_XMLTextOutput::Element valuesElement(out, "values");
        R_XMLTextOutput::Element listElement(out, "list");
        list.writeXML(out);
    }
    bool realValue = isReal() && !isIndex();
    if (realValue && interval.isDefined()) {
        R_XMLTextOutput::Element valuesElement(out, "values");
        R_XMLTextOutput::Element intervalElement(out, "interval");
        interval.writeXML(out);
    }
    if (realValue && !unit.empty()) {
        out.putElement("unit", unit.str());
    }
    if (realValue && precision.isDefined()) {
        out.putElement("precision", precision.formatExact());
    }
    // Age variables never write their x/y reference.
    if (!isAge() && xyref.isDefined()) {
        R_XMLTextOutput::Element xyrefElement(out, "xyref");
        xyref.WriteXML(out, statistics);
    }
}

// Values outside the interval give "", just as undefined ones do. A positive precision rounds a
// copy of the value, leaving the caller's value untouched; zero, negative or undefined precision
// uses the plain format.
std::string R_Variable::formatValue(const R_Number& value, bool withUnit) const {
    if (!value.isDefined() || !interval.contains(value)) return "";
    if (isList()) return list.findText(value, false);
    std::string text;
    if (precision.isDefined() && precision.get() > 0.0) {
        R_Number copy = value;
        text = copy.formatRounded(precision.get());
    } else {
        text = value.format();
    }
    // The unit is appended only to non-empty text, so an empty list text stays "".
    if (withUnit && !unit.empty() && !text.empty()) text += " " + unit.str();
    return text;
}

// R_TableColumn (see r_tablecolumn.h).
#include "r_tablecolumn.h"

#include "r_date.h"
#include "r_file.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_probability.h"
#include "r_variable.h"
#include "r_xmlparameters.h"
#include "r_xmltextoutput.h"

namespace {
// Used by formatDate whenever the column's format text is empty.
constexpr const char* kDefaultDateFormat = "%d. %m. %Y";
// LoadXML accepts a trimmed format of 1 to 31 characters; any other length counts as no format.
constexpr int kMaxFormatLength = 31;
constexpr double kMinPrecision = 1e-6;
// A numeric precision must lie in [1e-6, 10): 0.1 and 1e-6 qualify, while 10 and 0 do not.
constexpr double kMaxPrecision = 10.0;

struct TypeName {
    const char* name;
    int code;
};
// Maps the XML "type" attribute to the type code kept in the low four bits of the flags.
constexpr TypeName kTypes[] = {{"date", R_TableColumn::kTypeDate},
                               {"separator", R_TableColumn::kTypeSeparator},
                               {"values", R_TableColumn::kTypeValues},
                               {"list", R_TableColumn::kTypeList}};
}  // namespace

// Rules by type: date: a format, no precision, no method; separator: always;
// values: a method and a precision, no format; list: a method and a format, no
// precision. An attribute that is absent or does not qualify counts as none.
bool R_TableColumn::LoadXML(const R_XMLParameters& attributes, const R_File& file) {
    // Each flag records that its attribute is present and qualifies; the switch at the end checks
    // the three against the type's rules.
    bool methodOk = false, formatOk = false, precisionOk = false;
    if (const char* method = attributes.getParam("method")) methodOk = LoadText(method, file.getStatistics());
    if (const char* text = attributes.getParam("header")) header.setTrimmed(text);
    if (const char* text = attributes.getParam("format")) {
        format.setTrimmed(text);
        // The trimmed text is kept even when its length fails; only formatOk records whether it
        // qualifies.
        formatOk = format.length() >= 1 && format.length() <= kMaxFormatLength;
    }
    if (const char* text = attributes.getParam("precision")) {
        std::string_view p(text);
        // The words "sd" and "percentiles" set a flag bit and leave the numeric precision
        // untouched; formatValue tests those bits first.
        if (p == "sd") {
            flags.setBits(kSd);
            precisionOk = true;
        } else if (p == "percentiles") {
            flags.setBits(kPercentiles);
            precisionOk = true;
        } else {
            R_Number n;
            n.parseText(p);
            // Any other text must parse to a number in range: "0.5" is stored, while "abc" or "20"
            // leave precision as it was and count as none.
            precisionOk = n.isDefined() && n.get() >= kMinPrecision && n.get() < kMaxPrecision;
            if (precisionOk) precision = n;
        }
    }
    // Starts at 0, so an absent or unknown type name reaches the default case and fails.
    int code = 0;
    for (const TypeName& t : kTypes)
        if (attributes.isParam("type", t.name)) code = t.code;
    // Only the type bits are replaced, so the percentile and SD bits set above stay: flags 16 with
    // type values become 16 | 3 = 19.
    flags.set((flags.get() & ~kTypeMask) | code);
    switch (code) {
        // A date column that also carries a qualifying method or precision is rejected rather than
        // having the surplus ignored.
        case kTypeDate: return formatOk && !precisionOk && !methodOk;
        case kTypeSeparator: return true;
        case kTypeValues: return methodOk && precisionOk && !formatOk;
        case kTypeList: return methodOk && formatOk && !precisionOk;
        default: return false;
    }
}

void R_TableColumn::WriteXML(R_XMLTextOutput& out, const R_File& file) const {
    std::string method;
    // The method text is expanded only for a computed column whose equation loaded; otherwise an
    // empty method attribute is written.
    if (isComputed() && IsOk()) ExpandFirst(method, file.getStatistics());
    switch (typeCode()) {
        case kTypeDate:
            out.putAttribute("type", "date");
            out.putAttribute("format", format.str());
            break;
        case kTypeValues:
            out.putAttribute("type", "values");
            out.putAttribute("method", method);
            // Percentiles is tested before SD, as in formatValue, so a column with both bits
            // writes "percentiles".
            if (flags.testBits(kPercentiles)) {
                out.putAttribute("precision", "percentiles");
            } else if (flags.testBits(kSd)) {
                out.putAttribute("precision", "sd");
            } else {
                out.putAttributeNumber("precision", precision);
            }
            break;
        case kTypeList:
            out.putAttribute("type", "list");
            out.putAttribute("method", method);
            out.putAttribute("format", format.str());
            break;
        default: out.putAttribute("type", "separator"); break;
    }
    if (!header.empty()) out.putAttribute("header", header.str());
}

void R_TableColumn::readBinary(R_InputStream& in, bool& good) {
    if (!good) return;
    // Every record starts with byte 64; anything else marks the read bad before any field is
    // consumed.
    if (!in.expectCode(kRecordCode)) {
        good = false;
        return;
    }
    flags.read(in, good);
    // Fields follow the type code just read, in the order writeBinary uses; a separator has
    // nothing after the flags.
    switch (typeCode()) {
        case kTypeDate:
            header.read(in, good);
            format.read(in, good);
            break;
        case kTypeValues:
            header.read(in, good);
            ReadBinary(in, good);
            precision.read(in, good);
            break;
        case kTypeList:
            header.read(in, good);
            ReadBinary(in, good);
            format.read(in, good);
            break;
        default: break;
    }
}

void R_TableColumn::writeBinary(R_OutputStream& out) const {
    // The order here must match readBinary field for field, or a later read takes the wrong bytes.
    out.putByte(kRecordCode);
    flags.write(out);
    switch (typeCode()) {
        case kTypeDate:
            header.write(out);
            format.write(out);
            break;
        case kTypeValues:
            header.write(out);
            WriteBinary(out);
            precision.write(out);
            break;
        case kTypeList:
            header.write(out);
            WriteBinary(out);
            format.write(out);
            break;
        default: break;
    }
}

R_TableColumn::Kind R_TableColumn::getKind() const {
    switch (typeCode()) {
        case kTypeDate: return kDateKind;
        case kTypeValues: return kValuesKind;
        case kTypeList: return kListKind;
        default: return kSeparatorKind;
    }
}

std::string R_TableColumn::formatValue(const R_Number& number) const {
    if (!number.isDefined()) return "";
    // Percentile and SD columns hand the number to R_Probability; their numeric precision is not
    // used.
    if (flags.testBits(kPercentiles)) return R_Probability::formatPercentile(number);
    if (flags.testBits(kSd)) return R_Probability::formatSd(number);
    R_Number copy = number;
    // With a defined positive precision the number goes through formatRounded with that step;
    // otherwise its plain format is used.
    if (precision.isDefined() && precision.get() > 0.0) return copy.formatRounded(precision.get());
    return copy.format();
}

int R_TableColumn::listVariable(const R_File& file) const {
    // For a list column the format text holds a variable name, looked up in the file's statistics.
    int index = file.getStatistics().findVar(format.str());
    if (index < 0) return -1;
    const R_Variable& variable = file.getVariable(index);
    // The variable must be both followed and a list; failing either gives -1, as an unknown name
    // does.
    return variable.isFollowed() && variable.isList() ? index : -1;
}

std::string R_TableColumn::formatList(const R_Number& number, const R_File& file) const {
    int index = listVariable(file);
    if (!number.isDefined() || index < 0) return "";
    return file.getVariable(index).getList().findText(number, false);
}

std::string R_TableColumn::formatDate(const R_Date& date) const {
    return date.format(format.empty() ? kDefaultDateFormat : format.str());
}

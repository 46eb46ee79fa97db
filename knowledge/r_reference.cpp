// R_Reference (see r_reference.h).
#include "r_reference.h"

#include <algorithm>
#include <cstring>

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_sex.h"
#include "r_xmlparser.h"
#include "r_xmltextoutput.h"

namespace {
constexpr int kXmlBufferSize = 8192;
// Element codes, in the order of the paths that the parse registers.
enum { kCodeName, kCodeSex, kCodeXYRef, kCodeAge, kCodeData, kCodeVariant };
// A variant takes at least its default mark (5 bytes) and its record (17).
constexpr long long kMinVariantBytes = 22;
// Caps the up-front reserve in ReadBinary so that a large count read from the stream allocates no
// more than 64 slots; push_back grows the vector past that.
constexpr int32_t kReserveLimit = 64;

// The kinds of reference data: the XML type name, the flag bit and the
// line type; the first whose bit the flag word has counts.
struct DataKind {
    const char* name;
    int32_t bit;
    int type;
};
// Table order is the precedence that dataKind applies: with flags 8|32, sd wins over lms.
constexpr DataKind kDataKinds[] = {
    {"sd", R_Reference::kSd, R_RefDataLine::kTypeSd},
    {"logsd", R_Reference::kLogSd, R_RefDataLine::kTypeLogSd},
    {"percentiles", R_Reference::kPercentiles, R_RefDataLine::kTypePercentiles},
    {"lms", R_Reference::kLms, R_RefDataLine::kTypeLms},
};

// The data kind that the flag word names, or null when it names none.
const DataKind* dataKind(const R_Integer& flags) {
    // Returns the first table entry whose bit is set, not the only one.
    for (const DataKind& kind : kDataKinds)
        if (flags.testBits(kind.bit)) return &kind;
    return nullptr;
}
}  // namespace

R_Reference::R_Reference() = default;
R_Reference::~R_Reference() = default;

const R_RefData& R_Reference::getData() const {
    R_REQUIRE(data, "data");
    return *data;
}

// Checks both the counted range and the stored vector, so an index below gran_count whose slot is
// missing or null still fails the precondition.
const R_Granularity& R_Reference::getVariant(int index) const {
    R_REQUIRE(index >= 0 && index < gran_count.get(), "index >= 0 && index < gran_count.get()");
    R_REQUIRE(granularity && index < static_cast<int>(granularity->size()) &&
                  (*granularity)[static_cast<size_t>(index)],
              "granularity && granularity->get(index)");
    return *(*granularity)[static_cast<size_t>(index)];
}

bool R_Reference::isOfSex(int sex) const {
    if (sex == r_sex::kMale) return flags.testBits(kBoys);
    if (sex == r_sex::kFemale) return flags.testBits(kGirls);
    return false;
}

// An undefined age interval stands for all ages, so only a defined interval can reject ageValue.
bool R_Reference::matches(int sex, const R_Number& ageValue, const R_XYVar& xy) const {
    if (!xyvar.equals(xy)) return false;
    if (age.isDefined() && !age.contains(ageValue)) return false;
    return isOfSex(sex);
}

// Unlike matches, an open-ended ages interval never matches, even against a reference with no age
// interval.
bool R_Reference::matchesStrict(int sex, const R_Interval& ages, const R_XYVar& xy) const {
    if (!xyvar.equals(xy)) return false;
    if (!ages.getMin().isDefined() || !ages.getMax().isDefined()) return false;
    if (!age.containsInterval(ages)) return false;
    return isOfSex(sex);
}

// With three variants and none marked default, the result is 0; with no variants, -1.
int R_Reference::getDefaultVariant() const {
    for (int i = 0; i < gran_count.get(); ++i)
        if (getVariant(i).isDefault()) return i;
    return gran_count.get() > 0 ? 0 : -1;
}

// Scans in stored order and returns the first variant that covers, so earlier variants win when
// several do.
int R_Reference::findVariantCoveringX(double from, double to) const {
    for (int i = 0; i < gran_count.get(); ++i)
        if (getVariant(i).coversX(from, to)) return i;
    return -1;
}

int R_Reference::findVariantCoveringY(double from, double to) const {
    for (int i = 0; i < gran_count.get(); ++i)
        if (getVariant(i).coversY(from, to)) return i;
    return -1;
}

bool R_Reference::LoadXML(const char* textXML, const R_FileStatistics* statistics,
                          R_XMLErrorReporter* reporter_) {
    R_REQUIRE(textXML, "textXML");
    R_REQUIRE(!granularity, "!granularity");
    // Creating the vector before the parse lets variant elements push into it, and a second
    // LoadXML trips the "!granularity" precondition.
    granularity = std::make_unique<std::vector<std::unique_ptr<R_Granularity>>>();
    stats = statistics;
    reporter = reporter_;
    R_XMLParser parser(kXmlBufferSize, reporter);
    // Each path's position in this list is the code that process receives, so its order must
    // follow the enum.
    bool ok = parser.parseString(textXML, *this,
                                 {"name", "sex", "xyref", "age:interval", "data", "granularity:variant"});
    // stats and reporter belong to the caller and are valid only during the parse; clearing them
    // keeps later calls from using them.
    stats = nullptr;
    reporter = nullptr;
    // Name and data are checked only after the whole parse, because their elements may come in any
    // order.
    if (ok && !data) {
        parser.error("No data defined");
        ok = false;
    }
    if (ok && name.empty()) {
        parser.error("Name not defined");
        ok = false;
    }
    if (!ok) parser.error("Error while processing reference");
    return ok;
}

const char* R_Reference::process(int code, const std::string& text, const R_XMLParameters& parameters) {
    switch (code) {
        case kCodeName:
            if (!name.setTrimmed(text)) return "reference name not defined";
            return nullptr;
        case kCodeSex:
            // Repeating the same sex is accepted; only the opposite sex after one is already set
            // is refused.
            if (parameters.isParam("sex", "male")) {
                if (flags.testBits(kGirls)) return "duplicate sex definition";
                flags.setBits(kBoys);
            } else if (parameters.isParam("sex", "female")) {
                if (flags.testBits(kBoys)) return "duplicate sex definition";
                flags.setBits(kGirls);
            } else {
                return "unrecognized sex";
            }
            return nullptr;
        case kCodeXYRef:
            if (!xyvar.LoadXML(text.c_str(), stats, reporter)) return "x-y definition load error";
            return nullptr;
        case kCodeAge:
            if (!age.parseXML(text, reporter)) return "age load error";
            return nullptr;
        case kCodeData: {
            if (data) return "duplicate data";
            // Picks the first kind whose name equals the type attribute; no match means no data
            // object is created.
            const auto* type = std::find_if(std::begin(kDataKinds), std::end(kDataKinds),
                                            [&](const DataKind& t) { return parameters.isParam("type", t.name); });
            if (type == std::end(kDataKinds)) return "unknown reference data type";
            // A missing restricted attribute means unrestricted; only "yes" sets kRestricted, and
            // only for lms data.
            if (const char* rule = parameters.getParam("restricted")) {
                if (std::strcmp(rule, "yes") != 0 && std::strcmp(rule, "no") != 0)
                    return "unknown restricted value";
                if (std::strcmp(rule, "yes") == 0) {
                    if (type->bit != kLms) return "restricted rule needs lms data";
                    flags.setBits(kRestricted);
                }
            }
            flags.setBits(type->bit);
            // Kind bits are set only here, and a second data element is refused once data exists,
            // even after a failed load, so dataKind returns this same kind.
            data = std::make_unique<R_RefData>(dataKind(flags)->type, flags.testBits(kRestricted));
            if (!data->loadXML(text.c_str(), reporter)) return "data load error";
            return nullptr;
        }
        // The variant is stored and counted even when its load failed, so the vector size and
        // gran_count stay equal while the error message ends the parse.
        case kCodeVariant: {
            auto variant = std::make_unique<R_Granularity>(parameters.isParam("type", "default"));
            bool ok = variant->LoadXML(text.c_str(), reporter);
            granularity->push_back(std::move(variant));
            gran_count.add(1);
            return ok ? nullptr : "granularity load error";
        }
        default: return "unrecognized code in ref";
    }
}

// Reads fields in the same order that WriteBinary writes them, and checks that flags name a data
// kind before creating data of that kind.
void R_Reference::ReadBinary(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    name.read(in, ok);
    flags.read(in, ok);
    if (!ok) return;
    const DataKind* kind = dataKind(flags);
    // WHO's restricted rule is a property of LMS data only.
    if (!kind || (flags.testBits(kRestricted) && kind->type != R_RefDataLine::kTypeLms)) {
        ok = false;
        return;
    }
    data = std::make_unique<R_RefData>(kind->type, flags.testBits(kRestricted));
    data->readBinary(in, ok);
    age.read(in, ok);
    xyvar.ReadBinary(in, ok);
    gran_count.read(in, ok);
    if (!ok) return;
    int count = gran_count.get();
    // kMinVariantBytes is long long, so the product is formed in 64 bits: a count of 1000 needs at
    // least 22000 bytes left, or the read fails before allocating anything.
    if (count < 0 || in.cannotHold(count * kMinVariantBytes)) {
        ok = false;
        return;
    }
    // With no variants, granularity stays null; loops bounded by gran_count then never touch it.
    if (count < 1) return;
    // A second read of a record with variants trips this precondition, so each object reads at
    // most once.
    R_REQUIRE(!granularity, "!granularity");
    granularity = std::make_unique<std::vector<std::unique_ptr<R_Granularity>>>();
    granularity->reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
    // Each variant is preceded by its default mark; any nonzero mark means default.
    while (static_cast<int>(granularity->size()) < count && ok) {
        R_Integer mark(in, ok);
        auto variant = std::make_unique<R_Granularity>(mark.get() != 0);
        variant->ReadBinary(in, ok);
        if (!ok) break;
        granularity->push_back(std::move(variant));
    }
    // After a short read, gran_count is lowered to the number actually stored, so getVariant and
    // the writers stay in range: with a count of 3 and a failure at the second variant, it becomes
    // 1.
    if (static_cast<int>(granularity->size()) != count) {
        ok = false;
        gran_count.set(static_cast<int32_t>(granularity->size()));
    }
}

// Writes the layout that ReadBinary expects; changing the order in one requires the same change in
// the other.
void R_Reference::WriteBinary(R_OutputStream& out) const {
    R_REQUIRE(data, "data");
    out.putByte(kRecordCode);
    name.write(out);
    flags.write(out);
    data->writeBinary(out);
    age.write(out);
    xyvar.WriteBinary(out);
    gran_count.write(out);
    for (int i = 0; i < gran_count.get(); ++i) {
        R_REQUIRE(granularity, "granularity");
        R_REQUIRE((*granularity)[static_cast<size_t>(i)], "granularity->get(i)");
        const R_Granularity& g = *(*granularity)[static_cast<size_t>(i)];
        // Writes the default mark as 1 or 0 ahead of each variant record.
        R_Integer(g.isDefault() ? 1 : 0).write(out);
        g.WriteBinary(out);
    }
}

void R_Reference::WriteXML(R_XMLTextOutput& out, const R_FileStatistics& statistics) const {
    out.putElement("name", name.str());
    // When both sex bits are set, the boy bit takes precedence and "male" is written.
    if (flags.testBits(kBoys | kGirls)) {
        out.openTag("sex");
        out.putAttribute("sex", flags.testBits(kBoys) ? "male" : "female");
        out.endStandaloneTag();
    }
    out.openTag("xyref");
    out.endOpenTag();
    xyvar.WriteXML(out, statistics);
    out.closeTag("xyref");
    // A reference for all ages has no age element: an empty interval would
    // not load again.
    if (age.isDefined()) {
        R_XMLTextOutput::Element ageElement(out, "age");
        R_XMLTextOutput::Element intervalElement(out, "interval");
        age.writeXML(out);
    }
    if (data) {
        const DataKind* kind = dataKind(flags);
        out.openTag("data");
        // Flags that name no kind still produce a type attribute, "lms".
        out.putAttribute("type", kind ? kind->name : "lms");
        if (data->isRestricted()) out.putAttribute("restricted", "yes");
        out.endOpenTag();
        data->writeXML(out);
        out.closeTag("data");
    }
    // With no variants, no granularity element is written at all.
    if (gran_count.get() > 0) {
        out.openTag("granularity");
        out.endOpenTag();
        for (int i = 0; i < gran_count.get(); ++i) {
            const R_Granularity& g = getVariant(i);
            out.openTag("variant");
            if (g.isDefault()) out.putAttribute("type", "default");
            out.endOpenTag();
            g.WriteXML(out);
            out.closeTag("variant");
        }
        out.closeTag("granularity");
    }
}

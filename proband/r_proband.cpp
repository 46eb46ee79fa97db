// R_Proband (see r_proband.h): values by variable name over the knowledge
// base's measured-variable lists, records in record order, and the binary and
// XML forms.
#include "r_proband.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "r_assert.h"
#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_file.h"
#include "r_inputstream.h"
#include "r_interval.h"
#include "r_measuredvariables.h"
#include "r_outputstream.h"
#include "r_probandnametable.h"
#include "r_sex.h"
#include "r_variable.h"
#include "r_xmlparser.h"
#include "r_xmltextoutputbuffer.h"

namespace {
// Two records whose ages differ by less than this are one occasion (one day).
constexpr double kSameOccasionYears = 0.0027;
}  // namespace

// If the file is not usable at construction, hasArrays stays false and no value slots exist.
// canWriteBuffer refuses such a proband if the file later lists variables.
R_Proband::R_Proband(const R_File& file) : F(file) {
    touch();
    if (!F.isOk()) return;
    hasArrays = true;
    // One anamnestic slot per anamnestic variable of the file; its size never changes afterwards.
    anamnestic.resize(static_cast<size_t>(F.getAnamnesticVars().getCount()));
    // Without followed variables there is no record array, and addRecord and addStoredRecord
    // return -1.
    hasRecordArray = F.getFollowedVars().getCount() > 0;
    if (hasRecordArray) records.reserve(16);
}

R_Proband::~R_Proband() = default;

// Each mutation draws a new stamp, so anything holding an older stamp can tell that the proband
// changed.
void R_Proband::touch() {
    // Each thread takes stamps from blocks of its own, so that a load that
    // changes millions of values shares no counter between threads.
    constexpr uint64_t kBlock = uint64_t(1) << 20;
    static std::atomic<uint64_t> blocks{0};
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        // On a thread's first call, next and end are both 0. If fetch_add then returns 0, next
        // becomes 1048576 and end becomes 2097152, so stamps start above 0 and the ranges handed
        // to threads never overlap.
        next = (blocks.fetch_add(1, std::memory_order_relaxed) + 1) * kBlock;
        end = next + kBlock;
    }
    stamp_ = next++;
}

void R_Proband::clear() {
    touch();
    records.clear();
    anyFollowedKept = false;
    for (R_Number& v : anamnestic) v.setUndefined();
    keptAnamnestic.clear();
    // -1 is the undefined sex: getSex maps only 1 and 2 to a sex.
    sex.set(-1);
    dob.setUndefined();
    id.clear();
}

// Copies by variable name, so other may use a different knowledge base. What this one cannot take
// ends up in the kept lists, the same way a stored form is read.
bool R_Proband::assign(const R_Proband& other) {
    touch();
    clear();
    sex = other.sex;
    id = other.id;
    setDOB(other.dob);
    // Everything other holds goes by name: what this knowledge base cannot
    // take is kept aside, as it was in other.
    const R_File& otherFile = other.getFile();
    for (int i = 0; i < other.getAnamnesticCount(); ++i)
        loadAnamnestic(otherFile.getAnamnesticVars().getVariable(i), other.getAnamnesticValue(i));
    for (const R_KeptValues::Entry& e : other.keptAnamnestic.entries()) loadAnamnestic(e.name, e.value);
    for (int r = 0; r < other.getRecordCount(); ++r) {
        // addRecord merges records of one occasion, so two records of other that lie less than a
        // day apart can become one here.
        int index = addRecord(other.getRecordAge(r), other.getRecordDate(r));
        // -1 means this knowledge base has no followed variables; that record and its values are
        // dropped.
        if (index < 0) continue;
        setRecordComment(index, other.getRecordComment(r).c_str());
        const R_ProbandRecord& record = *other.records[static_cast<size_t>(r)];
        for (int v = 0; v < record.getValueCount(); ++v)
            loadFollowed(index, otherFile.getFollowedVars().getVariable(v), record.getValue(v));
        for (const R_KeptValues::Entry& e : record.getKept().entries()) loadFollowed(index, e.name, e.value);
    }
    return isSexDefined();
}

void R_Proband::setDOB(const char* text) {
    touch();
    R_Date d;
    // A null text leaves d default-constructed; d.parse decides what an unreadable text yields.
    if (text) d.parse(text);
    setDOB(d);
}

void R_Proband::setDOB(const R_Date& date) {
    touch();
    dob = date;
    // Each record's age is recomputed from its date with the new birth date, as setTime does.
    // Records keep their positions.
    for (auto& record : records) setTime(*record, record->getAge(), record->getDate());
}

int R_Proband::getSex() const {
    if (sex.get() == 1) return r_sex::kMale;
    if (sex.get() == 2) return r_sex::kFemale;
    return r_sex::kUndefined;
}

void R_Proband::setSex(int code) {
    touch();
    sex.set(code == r_sex::kMale ? 1 : code == r_sex::kFemale ? 2 : -1);
}

int R_Proband::getAnamnesticCount() const { return static_cast<int>(anamnestic.size()); }

int R_Proband::findAnamnesticVar(const char* name) const {
    R_REQUIRE(name, "name");
    if (!F.isOk()) return -1;
    return F.getAnamnesticVars().findPosition(name);
}

int R_Proband::findFollowedVar(const char* name) const {
    R_REQUIRE(name, "name");
    if (!F.isOk()) return -1;
    return F.getFollowedVars().findPosition(name);
}

const R_Number& R_Proband::getAnamnesticValue(int index) const {
    R_REQUIRE(index >= 0 && index < getAnamnesticCount(),
              "index >= 0 && index < F.getAnamnesticVars().getCount()");
    return anamnestic[static_cast<size_t>(index)];
}

void R_Proband::getAnamnesticValue(const char* name, R_Number& out) const {
    int i = findAnamnesticVar(name);
    if (i < 0)
        out.setUndefined();
    else
        out = getAnamnesticValue(i);
}

void R_Proband::setAnamnesticValue(const char* name, const R_Number& value) {
    touch();
    int i = findAnamnesticVar(name);
    if (i >= 0) setAnamnesticValueAt(i, value);
}

// varIndex is an index into the file's variables (getIndex), not a list position. An undefined
// value is never storable. A variable whose interval is defined takes only values inside it; one
// whose interval is undefined takes any defined value.
bool R_Proband::storable(int varIndex, const R_Number& value) const {
    if (!value.isDefined()) return false;
    const R_Interval& valid = F.getVariable(varIndex).getInterval();
    return !valid.isDefined() || valid.contains(value);
}

void R_Proband::setAnamnesticValueAt(int index, const R_Number& value) {
    touch();
    R_REQUIRE(index >= 0 && index < getAnamnesticCount(),
              "index >= 0 && index < F.getAnamnesticVars().getCount()");
    R_Number& slot = anamnestic[static_cast<size_t>(index)];
    // A valid value replaces the slot and drops any kept value of that name, so writing no longer
    // brings back the old one. An undefined or out-of-range value clears the slot but leaves any
    // kept entry, which storedValue then writes.
    if (storable(F.getAnamnesticVars().getIndex(index), value)) {
        slot = value;
        keptAnamnestic.drop(F.getAnamnesticVars().getVariable(index).str());
    } else {
        slot.setUndefined();
    }
}

// Used by the readers and assign. A known variable takes an undefined value or a storable one. An
// unknown name or an out-of-range value goes to the kept list, where keep ignores undefined
// values.
void R_Proband::loadAnamnestic(const R_String& name, const R_Number& value) {
    int i = findAnamnesticVar(name.c_str());
    if (i >= 0 && (!value.isDefined() || storable(F.getAnamnesticVars().getIndex(i), value))) {
        anamnestic[static_cast<size_t>(i)] = value;
        return;
    }
    keptAnamnestic.keep(name.str(), value);
}

void R_Proband::loadFollowed(int rec_index, const R_String& name, const R_Number& value) {
    loadFollowed(rec_index, findFollowedVar(name.c_str()), name, value);
}

void R_Proband::loadFollowed(int rec_index, int v, const R_String& name, const R_Number& value) {
    // An index of -1 from addStoredRecord or addRecord (no record array) makes this a no-op, so
    // callers need not check it.
    if (rec_index < 0 || rec_index >= getRecordCount()) return;
    R_ProbandRecord& record = *records[static_cast<size_t>(rec_index)];
    if (v >= 0 && (!value.isDefined() || storable(F.getFollowedVars().getIndex(v), value))) {
        record.setValue(v, value);
        return;
    }
    record.getKept().keep(name.str(), value);
    // This flag is reset only by clear. It lets extraFollowedNames skip the scan for the usual
    // proband with nothing kept.
    anyFollowedKept = true;
}

const R_KeptValues& R_Proband::getKeptFollowed(int rec_index) const {
    checkRecordIndex(rec_index);
    return records[static_cast<size_t>(rec_index)]->getKept();
}

int R_Proband::getKeptCount() const {
    int n = keptAnamnestic.count();
    for (const auto& record : records) n += record->getKept().count();
    return n;
}

// Order of choice: a defined live value, then a value kept under the name, else the undefined
// value itself. The returned reference points at one of the arguments or into kept.
const R_Number& R_Proband::storedValue(const R_Number& value, const R_KeptValues& kept, const R_String& name) {
    if (value.isDefined()) return value;
    const R_Number* aside = kept.find(name.str());
    return aside ? *aside : value;
}

std::vector<R_String> R_Proband::extraFollowedNames() const {
    std::vector<R_String> names;
    if (!anyFollowedKept) return names;
    for (const auto& record : records)
        for (const R_KeptValues::Entry& e : record->getKept().entries()) {
            // Names the knowledge base lists already have a column, where storedValue writes their
            // kept values; only unlisted names get extra columns, each once and in first-seen
            // order.
            if (findFollowedVar(e.name.c_str()) >= 0) continue;
            if (std::find(names.begin(), names.end(), e.name) == names.end()) names.push_back(e.name);
        }
    return names;
}

void R_Proband::checkRecordIndex(int index) const {
    R_REQUIRE(index >= 0 && index < getRecordCount(), "index >= 0 && index < followed->getCount()");
}

const R_Number& R_Proband::getRecordAge(int index) const {
    checkRecordIndex(index);
    return records[static_cast<size_t>(index)]->getAge();
}

const R_Date& R_Proband::getRecordDate(int index) const {
    checkRecordIndex(index);
    return records[static_cast<size_t>(index)]->getDate();
}

const R_String& R_Proband::getRecordComment(int rec_index) const {
    R_REQUIRE(rec_index >= 0 && rec_index < getRecordCount(),
              "rec_index >= 0 && rec_index < followed->getCount()");
    return records[static_cast<size_t>(rec_index)]->getComment();
}

const R_Number& R_Proband::getFollowedValue(int rec_index, int var_index) const {
    R_REQUIRE(rec_index >= 0 && rec_index < getRecordCount(),
              "rec_index >= 0 && rec_index < followed->getCount()");
    R_REQUIRE(var_index >= 0 && var_index < F.getFollowedVars().getCount(),
              "var_index >= 0 && var_index < F.getFollowedVars().getCount()");
    return records[static_cast<size_t>(rec_index)]->getValue(var_index);
}

void R_Proband::getFollowedValue(int rec_index, const char* name, R_Number& out) const {
    int v = findFollowedVar(name);
    if (v < 0)
        out.setUndefined();
    else
        out = getFollowedValue(rec_index, v);
}

void R_Proband::setFollowedValue(int rec_index, const char* name, const R_Number& value) {
    touch();
    int v = findFollowedVar(name);
    if (v >= 0) setFollowedValueAt(rec_index, v, value);
}

void R_Proband::setFollowedValueAt(int rec_index, int var_index, const R_Number& value) {
    touch();
    R_REQUIRE(rec_index >= 0 && rec_index < getRecordCount(),
              "rec_index >= 0 && rec_index < followed->getCount()");
    R_REQUIRE(var_index >= 0 && var_index < F.getFollowedVars().getCount(),
              "var_index >= 0 && var_index < F.getFollowedVars().getCount()");
    R_ProbandRecord& record = *records[static_cast<size_t>(rec_index)];
    // Same rule as setAnamnesticValueAt: a valid value drops the kept entry, and an invalid one
    // clears the slot but leaves the kept entry.
    if (storable(F.getFollowedVars().getIndex(var_index), value)) {
        record.setValue(var_index, value);
        record.getKept().drop(F.getFollowedVars().getVariable(var_index).str());
    } else {
        record.setValue(var_index, R_Number());
    }
}

void R_Proband::setTime(R_ProbandRecord& record, const R_Number& age, const R_Date& date) const {
    record.setAge(age);
    record.setDate(date);
    // When both the date and the birth date are defined, the age is recomputed from them and the
    // given age is overridden.
    if (date.isDefined() && dob.isDefined()) {
        R_Number computed;
        date.decimalYearsSince(dob, computed);
        record.setAge(computed);
    }
}

int R_Proband::insertRecord(std::unique_ptr<R_ProbandRecord> record) {
    // Searched from the end: the record goes after every record it does not
    // come before. Where ages and dates disagree (no birth date) the order is
    // not transitive; searching from the end still keeps the order of records
    // read from a file as stored, so a save and a load never reorder visits.
    size_t at = records.size();
    while (at > 0 && record->comesBefore(*records[at - 1])) --at;
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
    return static_cast<int>(at);
}

int R_Proband::findOccasion(const R_Number& age, const R_Date& date) const {
    // The age that setTime gives a record of this time.
    R_Number a = age;
    // The age is normalised the same way setTime will normalise it, so the comparison uses the age
    // the record would get.
    if (date.isDefined() && dob.isDefined()) date.decimalYearsSince(dob, a);
    // A time without an age never merges; -1 leads addRecord to create a new record.
    if (!a.isDefined()) return -1;
    for (size_t i = 0; i < records.size(); ++i) {
        const R_ProbandRecord& other = *records[i];
        if (!other.getAge().isDefined()) continue;
        // 0.0027 years is about 0.99 of a 365.25-day year. For example, ages 40.500 and 40.502
        // differ by 0.002 and match, unless both records are dated on different dates.
        if (std::fabs(a.get() - other.getAge().get()) >= kSameOccasionYears) continue;
        // Ages are rounded to three decimals, so visits on consecutive days can
        // come out closer than a day: dated records merge only on one date.
        if (date.isDefined() && other.getDate().isDefined() && date != other.getDate()) continue;
        return static_cast<int>(i);
    }
    return -1;
}

int R_Proband::addRecord(const R_Number& age, const R_Date& date) {
    touch();
    // -1 when there are no followed variables; callers such as assign skip the record.
    if (!hasRecordArray) return -1;
    int existing = findOccasion(age, date);
    if (existing >= 0) return existing;
    auto record = std::make_unique<R_ProbandRecord>(F.getFollowedVars().getCount());
    setTime(*record, age, date);
    return insertRecord(std::move(record));
}

// Unlike addRecord, this never merges with an existing occasion, so every record of a stored form
// is kept as stored, however close the records lie.
int R_Proband::addStoredRecord(const R_Number& age, const R_Date& date) {
    if (!hasRecordArray) return -1;
    auto record = std::make_unique<R_ProbandRecord>(F.getFollowedVars().getCount());
    setTime(*record, age, date);
    return insertRecord(std::move(record));
}

int R_Proband::setRecordTime(int rec_index, const R_Number& age, const R_Date& date) {
    touch();
    checkRecordIndex(rec_index);
    // The record is taken out, retimed and reinserted. The returned index can differ from
    // rec_index, and the indices of the records in between shift.
    std::unique_ptr<R_ProbandRecord> record = std::move(records[static_cast<size_t>(rec_index)]);
    records.erase(records.begin() + rec_index);
    setTime(*record, age, date);
    return insertRecord(std::move(record));
}

void R_Proband::removeRecord(int index) {
    touch();
    checkRecordIndex(index);
    // The records after index move down by one.
    records.erase(records.begin() + index);
}

void R_Proband::setRecordComment(int index, const char* text) {
    touch();
    // An out-of-range index, including -1 from addStoredRecord, is ignored.
    if (index < 0 || index >= getRecordCount()) return;
    R_String comment;
    comment.set(text);
    records[static_cast<size_t>(index)]->setComment(comment);
}

void R_Proband::setRecordCommentTrimmed(int index, const char* text) {
    touch();
    if (index < 0 || index >= getRecordCount()) return;
    R_String comment;
    comment.setTrimmed(text);
    records[static_cast<size_t>(index)]->setComment(comment);
}

// ---- binary form ----

void R_Proband::writeBinary(R_OutputStream& out) const {
    // The field order here is the one readBinary expects: code, id, date of birth, sex, then the
    // anamnestic name table (count, names) and values, then the record count, the followed name
    // table and each record's age, date, comment and values in column order.
    out.putByte(kTypeCode);
    id.write(out);
    dob.write(out);
    sex.write(out);
    // The knowledge base's variables, then those of values kept aside that
    // it does not list.
    int n = getAnamnesticCount();
    std::vector<const R_KeptValues::Entry*> extra;
    for (const R_KeptValues::Entry& e : keptAnamnestic.entries())
        if (findAnamnesticVar(e.name.c_str()) < 0) extra.push_back(&e);
    // The count covers the listed variables plus kept names the knowledge base does not list. Kept
    // values of listed names go in their own columns, so no name is written twice.
    R_Integer(n + static_cast<int>(extra.size())).write(out);
    for (int i = 0; i < n; ++i) F.getAnamnesticVars().getVariable(i).write(out);
    for (const R_KeptValues::Entry* e : extra) e->name.write(out);
    for (int i = 0; i < n; ++i)
        storedValue(anamnestic[static_cast<size_t>(i)], keptAnamnestic, F.getAnamnesticVars().getVariable(i))
            .write(out);
    for (const R_KeptValues::Entry* e : extra) e->value.write(out);

    R_Integer(getRecordCount()).write(out);
    // Without a record array no followed columns are written, so the table holds only extra names.
    int m = hasRecordArray ? F.getFollowedVars().getCount() : 0;
    std::vector<R_String> extraNames = extraFollowedNames();
    R_Integer(m + static_cast<int>(extraNames.size())).write(out);
    for (int i = 0; i < m; ++i) F.getFollowedVars().getVariable(i).write(out);
    for (const R_String& name : extraNames) name.write(out);
    // The value written in an extra column for a record that kept nothing under that name.
    const R_Number undefined;
    for (size_t k = 0; k < records.size(); ++k) {
        // Each record lives in a block of its own: ask for the ones ahead
        // while this one is written, so the loop does not wait on memory.
        if (k + 2 < records.size()) {
            // Each record is a separate allocation, so the next records' objects and value data
            // are requested ahead of time. The prefetch is only a hint and does not change the
            // output.
            const auto* ahead = reinterpret_cast<const char*>(records[k + 2].get());
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        if (k + 1 < records.size()) __builtin_prefetch(records[k + 1]->valueData());
        const auto& record = records[k];
        record->getAge().write(out);
        record->getDate().write(out);
        record->getComment().write(out);
        // Most records keep nothing aside: their values go out as they stand,
        // without looking up a name.
        const R_KeptValues& kept = record->getKept();
        for (int i = 0; i < m; ++i) {
            const R_Number& value = record->getValue(i);
            // A defined value, or a record with nothing kept, is written as it stands; only an
            // undefined value with kept entries looks for a kept value by name.
            if (value.isDefined() || kept.empty())
                value.write(out);
            else
                storedValue(value, kept, F.getFollowedVars().getVariable(i)).write(out);
        }
        for (const R_String& name : extraNames) {
            const R_Number* aside = kept.empty() ? nullptr : kept.find(name.str());
            (aside ? *aside : undefined).write(out);
        }
    }
}

void R_Proband::readBinary(R_InputStream& in, bool& ok) {
    touch();
    // Cleared before the ok check, so even a call that starts after a failure leaves no earlier
    // data behind.
    clear();
    if (!ok) return;
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    id.read(in, ok);
    dob.read(in, ok);
    sex.read(in, ok);
    R_ProbandNameTable anamnesticNames;
    anamnesticNames.read(in, ok);
    for (int i = 0; i < anamnesticNames.getSize() && ok; ++i) {
        R_Number value(in, ok);
        if (ok) loadAnamnestic(anamnesticNames.getName(i), value);
    }
    R_Integer recordCount(in, ok);
    R_ProbandNameTable followedNames;
    followedNames.read(in, ok);
    // Columns are matched to this knowledge base's variables once, by name.
    std::vector<int> column(static_cast<size_t>(followedNames.getSize()));
    // A column the knowledge base does not list maps to whatever findFollowedVar returns for an
    // unknown name; loadFollowed then puts such values in the kept list.
    for (int i = 0; i < followedNames.getSize(); ++i)
        column[static_cast<size_t>(i)] = findFollowedVar(followedNames.getName(i).c_str());
    // Stops at the first read failure. The records read before it stay in place; readBinaryBuffer
    // clears them.
    for (int r = 0; r < recordCount.get() && ok; ++r) {
        R_Number age(in, ok);
        R_Date date(in, ok);
        R_String comment(in, ok);
        if (!ok) break;
        // -1 without a record array. The comment and values are still read, and setRecordComment
        // and loadFollowed ignore -1, so the stream stays aligned for what follows.
        int index = addStoredRecord(age, date);
        setRecordComment(index, comment.c_str());
        for (int i = 0; i < followedNames.getSize() && ok; ++i) {
            R_Number value(in, ok);
            if (ok) loadFollowed(index, column[static_cast<size_t>(i)], followedNames.getName(i), value);
        }
    }
}

bool R_Proband::readBinaryBuffer(const void* begin, size_t size) {
    touch();
    R_REQUIRE(begin, "begin");
    R_BufferInputStream in(begin, size);
    bool ok = true;
    readBinary(in, ok);
    // All or nothing: a failed read leaves an empty proband, not a partial one.
    if (!ok) clear();
    return ok;
}

// Refuses a proband built without arrays over a file that now lists variables, and any proband
// without sex.
bool R_Proband::canWriteBuffer() const {
    if (F.isOk() && !hasArrays &&
        (F.getAnamnesticVars().getCount() > 0 || F.getFollowedVars().getCount() > 0))
        return false;
    return isSexDefined();
}

bool R_Proband::writeBinaryBuffer(void* begin, size_t& written, size_t capacity) const {
    R_REQUIRE(begin, "begin");
    written = 0;
    if (!canWriteBuffer()) return false;
    // If the proband does not fit in capacity, out.isOk() turns false and written stays 0.
    R_BufferOutputStream out(begin, capacity);
    writeBinary(out);
    if (!out.isOk()) return false;
    written = out.getLength();
    return true;
}

// ---- XML form ----

namespace {
// Codes 5 to 9 are codes 0 to 4 under an enclosing "proband" element, and processEvent folds them
// back. For example, code 7 for "<proband:data:record" becomes 2, kRecordOpen.
enum XmlCode { kInfo, kAnamnesticVal, kRecordOpen, kRecordClose, kFollowedVal, kWrappedOffset = 5 };
const char* const kXmlPaths[10] = {
    "info",
    "data:val",
    "<data:record",
    ">data:record",
    "data:record:val",
    "proband:info",
    "proband:data:val",
    "<proband:data:record",
    ">proband:data:record",
    "proband:data:record:val",
};

bool hasText(const char* text) { return text && *text; }

// The variable name (attribute "var", trimmed) and the number of a "val"
// element; false for a value without its variable, which names nothing it
// could be kept under (the caller counts it, so that it is said).
bool readValue(const std::string& text, const R_XMLParameters& params, R_String& name, R_Number& value) {
    // Without a "var" attribute there is no name to store or keep the value under. The caller
    // counts these cases in unnamedValues_.
    const char* var = params.getParam("var");
    if (!var) return false;
    name.setTrimmed(var);
    value.parseText(text);
    return true;
}

// Produces a "val" element with a "var" attribute and the number as content, the shape readValue
// reads back.
void writeValue(R_XMLTextOutput& out, const R_String& name, const R_Number& value) {
    out.openTag("val");
    out.putAttribute("var", name.str());
    out.endOpenTag();
    out.putNumber(value);
    out.closeTag("val");
}
bool hasText(const std::string& text) { return !text.empty(); }
}  // namespace

bool R_Proband::readXML(const char* text, bool sexRequired) {
    touch();
    clear();
    openRecord = -1;
    unnamedValues_ = 0;
    // A null or empty text fails after the clear, so the proband is left empty.
    if (!hasText(text)) return false;
    // This standalone parse has no reporter, so its messages go nowhere; the result alone reports
    // failure.
    R_XMLParser parser(8192, nullptr);
    startRead();
    return finishRead(parser.parseString(text, *this), sexRequired);
}

int R_Proband::readColumn(const R_String& name) {
    // Unknown names are cached as well, so a repeated unknown name is looked up only once. The
    // cache lives for one read: startRead empties it.
    for (const auto& [known, column] : readColumns)
        if (known == name.str()) return column;
    int column = findFollowedVar(name.c_str());
    // Files name a handful of variables; an odd one is looked up each time.
    if (readColumns.size() < 32) readColumns.emplace_back(name.str(), column);
    return column;
}

void R_Proband::startRead() {
    touch();
    // Frees the codes of any earlier unfinished read before new ones are registered.
    cancelRead();
    clear();
    readColumns.clear();
    openRecord = -1;
    readFailed_ = false;
    unnamedValues_ = 0;
    // The count must match the ten entries of kXmlPaths.
    setCodeCount(10);
    for (int i = 0; i < 10; ++i) setCode(i, kXmlPaths[i]);
}

void R_Proband::cancelRead() {
    touch();
    if (hasCodes()) freeCodes();
    openRecord = -1;
}

bool R_Proband::finishRead(bool ok, bool sexRequired) {
    touch();
    // A record still open at the end, or no sex where it is required, fails the read.
    if (openRecord >= 0) ok = false;
    if (sexRequired && !isSexDefined()) ok = false;
    cancelRead();
    if (!ok) clear();
    return ok;
}

// A read's events come between startRead and finishRead, which both draw a
// new stamp: no evaluation sees the proband halfway.
const char* R_Proband::process(int code, const std::string& text, const R_XMLParameters& params) {
    const char* error = processEvent(code, text, params);
    // Kept for a reader that owns the parse: R_A_SimpleDBRecord checks readFailed() when the
    // proband's element closes.
    if (error) readFailed_ = true;
    return error;
}

const char* R_Proband::processEvent(int code, const std::string& text, const R_XMLParameters& params) {
    if (code >= kWrappedOffset && code < 2 * kWrappedOffset) code -= kWrappedOffset;
    switch (code) {
        case kInfo: {
            // A sex attribute other than "male" or "female" leaves the sex that clear set, which
            // is undefined.
            if (const char* d = params.getParam("dob")) setDOB(d);
            if (const char* i = params.getParam("id")) id.setTrimmed(i);
            if (params.isParam("sex", "male")) sex.set(1);
            if (params.isParam("sex", "female")) sex.set(2);
            return nullptr;
        }
        case kAnamnesticVal: {
            // An empty "val" is skipped and is not counted as unnamed.
            if (!hasText(text)) return nullptr;
            R_String name;
            R_Number value;
            if (readValue(text, params, name, value))
                loadAnamnestic(name, value);
            else
                ++unnamedValues_;
            return nullptr;
        }
        case kRecordOpen: {
            if (openRecord >= 0) return "unfinished reading record";
            R_Number age;
            R_Date date;
            if (const char* a = params.getParam("age")) age.parseText(a);
            if (const char* d = params.getParam("date")) date.parseText(d);
            if (!age.isDefined() && !date.isDefined()) return "record must have age or date";
            // Records are added in file order without merging. Without a record array openRecord
            // becomes -1, and the record's values are then ignored.
            openRecord = addStoredRecord(age, date);
            const char* comment = params.getParam("comment");
            setRecordCommentTrimmed(openRecord, comment ? comment : "");
            return nullptr;
        }
        case kRecordClose: openRecord = -1; return nullptr;
        case kFollowedVal: {
            // A value outside any open record is ignored.
            if (openRecord < 0 || !hasText(text)) return nullptr;
            R_String name;
            R_Number value;
            if (readValue(text, params, name, value))
                loadFollowed(openRecord, readColumn(name), name, value);
            else
                ++unnamedValues_;
            return nullptr;
        }
        default: return "unexpected code in proband data";
    }
}

// The names and order are the ones processEvent reads: "info" attributes appear only when set, and
// undefined values are not written.
void R_Proband::writeXML(R_XMLTextOutput& out) const {
    out.openTag("info");
    if (!id.empty()) out.putAttribute("id", id.c_str());
    if (dob.isDefined()) out.putAttribute("dob", dob.format().c_str());
    if (sex.get() == 1) out.putAttribute("sex", "male");
    if (sex.get() == 2) out.putAttribute("sex", "female");
    out.endStandaloneTag();

    out.openTag("data");
    out.endOpenTag();
    // Listed variables come first, in list order, each with its kept value when the live value is
    // undefined. After them come the kept values whose names the knowledge base does not list.
    for (int i = 0; i < getAnamnesticCount(); ++i) {
        const R_String& name = F.getAnamnesticVars().getVariable(i);
        const R_Number& v = storedValue(anamnestic[static_cast<size_t>(i)], keptAnamnestic, name);
        if (v.isDefined()) writeValue(out, name, v);
    }
    for (const R_KeptValues::Entry& e : keptAnamnestic.entries())
        if (findAnamnesticVar(e.name.c_str()) < 0) writeValue(out, e.name, e.value);
    for (const auto& record : records) {
        out.openTag("record");
        if (record->getDate().isDefined()) out.putAttribute("date", record->getDate().format().c_str());
        if (record->getAge().isDefined()) out.putAttributeNumber("age", record->getAge());
        if (!record->getComment().empty()) out.putAttribute("comment", record->getComment().c_str());
        out.endOpenTag();
        for (int i = 0; i < record->getValueCount(); ++i) {
            const R_String& name = F.getFollowedVars().getVariable(i);
            const R_Number& v = storedValue(record->getValue(i), record->getKept(), name);
            if (v.isDefined()) writeValue(out, name, v);
        }
        for (const R_KeptValues::Entry& e : record->getKept().entries())
            if (findFollowedVar(e.name.c_str()) < 0) writeValue(out, e.name, e.value);
        out.closeTag("record");
    }
    out.closeTag("data");
}

bool R_Proband::writeXMLBuffer(char* begin, size_t* bytes, size_t capacity) const {
    R_REQUIRE(begin && bytes, "begin && bytes");
    *bytes = 0;
    // On a refusal the buffer reads as an empty string, provided capacity is not 0.
    if (capacity > 0) begin[0] = 0;
    if (!canWriteBuffer()) return false;
    R_XMLTextOutputBuffer out(begin, capacity);
    writeXML(out);
    *bytes = out.getLength();
    return out.isOk();
}

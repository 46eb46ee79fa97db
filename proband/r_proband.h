// R_Proband: one child of the database: identifier, date of birth, sex, one
// value per anamnestic variable of the knowledge base and the dated
// measurement records, each with one value per followed variable.
// Which variables exist is never stored in the proband: the knowledge base
// given at construction decides it, and every stored form (binary and XML)
// names its variables, so that data written under one knowledge base reads
// under another by name. A stored value that this knowledge base cannot
// evaluate (unknown variable, outside the valid range) is kept aside as
// stored and written back unchanged; it takes no part in evaluation.
// Invariants: records are kept in record order (R_ProbandRecord::comesBefore):
// no record comes before the one preceding it;
// stored sex is 1 (male), 2 (female) or -1 (undefined); the open record is -1
// outside readXML.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "r_date.h"
#include "r_integer.h"
#include "r_keptvalues.h"
#include "r_number.h"
#include "r_probandrecord.h"
#include "r_string.h"
#include "r_xmlrecipient.h"

class R_File;
class R_InputStream;
class R_OutputStream;
class R_XMLTextOutput;

class R_Proband : public R_XMLRecipient {
public:
    static constexpr int kTypeCode = 33;

    explicit R_Proband(const R_File& file);
    ~R_Proband() override;
    R_Proband(const R_Proband&) = delete;
    R_Proband& operator=(const R_Proband&) = delete;

    const R_File& getFile() const { return F; }

    // Deletes the records; every value, the sex, the date of birth and the id
    // become undefined or empty.
    void clear();
    // Makes this proband a copy of other, which may belong to another knowledge
    // base (values are matched by variable name). Returns isSexDefined().
    bool assign(const R_Proband& other);

    // Differs for every state that any proband takes in this run: drawn
    // afresh at construction and at every change, so results computed for
    // a proband may be kept under it.
    uint64_t stamp() const { return stamp_; }

    const R_String& getId() const { return id; }
    void setId(const char* text) {
        touch();
        id.set(text);
    }
    void setId(const R_String& text) {
        touch();
        id = text;
    }
    const R_Date& getDOB() const { return dob; }
    // Both recompute the age of every dated record.
    void setDOB(const char* text);
    void setDOB(const R_Date& date);
    // A sex code of r_sex.h.
    int getSex() const;
    void setSex(int code);
    bool isSexDefined() const { return sex.get() == 1 || sex.get() == 2; }

    // Number of anamnestic values (0 when the knowledge base was not loaded).
    int getAnamnesticCount() const;
    bool isAnamnesticVar(const char* name) const { return findAnamnesticVar(name) >= 0; }
    int findAnamnesticVar(const char* name) const;
    const R_Number& getAnamnesticValue(int index) const;
    void getAnamnesticValue(const char* name, R_Number& out) const;
    void setAnamnesticValue(const char* name, const R_Number& value);
    // Stores the value when it is defined and valid for the variable (a value
    // kept aside for the variable is then forgotten), else stores undefined.
    void setAnamnesticValueAt(int index, const R_Number& value);
    // The stored values kept aside: of the proband and of record rec_index.
    const R_KeptValues& getKeptAnamnestic() const { return keptAnamnestic; }
    const R_KeptValues& getKeptFollowed(int rec_index) const;
    // How many values are kept aside in all.
    int getKeptCount() const;

    int getRecordCount() const { return static_cast<int>(records.size()); }
    bool isFollowedVar(const char* name) const { return findFollowedVar(name) >= 0; }
    int findFollowedVar(const char* name) const;
    const R_Number& getRecordAge(int index) const;
    const R_Date& getRecordDate(int index) const;
    const R_String& getRecordComment(int rec_index) const;
    const R_Number& getFollowedValue(int rec_index, int var_index) const;
    void getFollowedValue(int rec_index, const char* name, R_Number& out) const;
    void setFollowedValue(int rec_index, const char* name, const R_Number& value);
    void setFollowedValueAt(int rec_index, int var_index, const R_Number& value);

    // The index of the record for the occasion (age, date): an existing record
    // of the same occasion, or a new one inserted in record order. Records of
    // the same occasion have ages less than 0.0027 years apart and, when both
    // are dated, the same date. -1 when the knowledge base has no followed
    // variables.
    int addRecord(const R_Number& age, const R_Date& date);
    // The existing record that addRecord (age, date) would return, or -1
    // when it would add one.
    int findOccasion(const R_Number& age, const R_Date& date) const;
    // Moves record rec_index to the occasion (age, date); returns its new index.
    int setRecordTime(int rec_index, const R_Number& age, const R_Date& date);
    void removeRecord(int index);
    // Sets nothing when index is outside the records.
    void setRecordComment(int index, const char* text);
    void setRecordCommentTrimmed(int index, const char* text);

    // Binary form (type code 33); readBinary clears the proband first and
    // follows the ok-flag rule.
    void readBinary(R_InputStream& in, bool& ok);
    void writeBinary(R_OutputStream& out) const;
    // From memory; on failure the proband is cleared. precondition "begin"
    bool readBinaryBuffer(const void* begin, size_t size);
    // Into a bounded buffer; false (written 0) when it did not fit or when the
    // proband lacks its value arrays or its sex. precondition "begin"
    bool writeBinaryBuffer(void* begin, size_t& written, size_t capacity) const;

    // XML form (the content of a "proband" element, or the element itself).
    // False for a missing or empty text and for a text that fails to read, the
    // proband then being cleared. A proband without sex fails unless sexRequired
    // is false (the database keeps children whose sex is not known yet).
    bool readXML(const char* text, bool sexRequired = true);
    // The same in pieces, for a reader that hands this proband the events of
    // a "proband" element's content in its own pass (contentReader):
    // startRead clears the proband and registers its paths; finishRead frees
    // them and applies readXML's checks to a read that was ok so far (false,
    // the proband cleared, where readXML fails); cancelRead only frees them.
    void startRead();
    bool finishRead(bool ok, bool sexRequired);
    void cancelRead();
    // An event of the read since startRead returned an error.
    bool readFailed() const { return readFailed_; }
    // How many "val" elements without "var" the read since startRead met.
    // Nothing names their variable, so they are not kept and a save leaves
    // them out: the reader's caller says so.
    int getUnnamedCount() const { return unnamedValues_; }
    void writeXML(R_XMLTextOutput& out) const;
    // Into a bounded text buffer (precondition "begin && bytes"); refuses like
    // writeBinaryBuffer, leaving an empty text.
    bool writeXMLBuffer(char* begin, size_t* bytes, size_t capacity) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

private:
    // A new stamp: called by every operation that changes the proband.
    void touch();
    const char* processEvent(int code, const std::string& text, const R_XMLParameters& params);
    // findFollowedVar through the read's table of names met (readColumns).
    int readColumn(const R_String& name);
    bool canWriteBuffer() const;
    void setTime(R_ProbandRecord& record, const R_Number& age, const R_Date& date) const;
    int insertRecord(std::unique_ptr<R_ProbandRecord> record);
    // A record read from a stored form: put in record order as it is, never
    // merged with another of the same occasion (two may share a date after
    // setRecordTime); -1 when there are no followed variables.
    int addStoredRecord(const R_Number& age, const R_Date& date);
    void checkRecordIndex(int index) const;
    bool storable(int varIndex, const R_Number& value) const;
    // A value read from a stored form or copied from another proband: set
    // when this knowledge base can take it, else kept aside.
    void loadAnamnestic(const R_String& name, const R_Number& value);
    void loadFollowed(int rec_index, const R_String& name, const R_Number& value);
    // The same with the name's position in the followed list (-1: unknown).
    void loadFollowed(int rec_index, int var_index, const R_String& name, const R_Number& value);
    // Followed-variable names kept aside in any record that this knowledge
    // base does not list, in the order first met: the extra columns of the
    // binary form.
    std::vector<R_String> extraFollowedNames() const;
    // The value a stored form holds for variable `name`: the defined value,
    // else the one kept aside for it, else undefined.
    static const R_Number& storedValue(const R_Number& value, const R_KeptValues& kept, const R_String& name);

    const R_File& F;
    uint64_t stamp_ = 0;
    R_String id;
    R_Date dob;
    R_Integer sex{-1};
    std::vector<R_Number> anamnestic;
    R_KeptValues keptAnamnestic;
    bool hasArrays = false;  // the knowledge base was loaded at construction
    bool hasRecordArray = false;
    // False while no record has had a followed value kept aside (set when
    // one is kept, cleared with the records): a save then need not look for
    // extra columns record by record.
    bool anyFollowedKept = false;
    std::vector<std::unique_ptr<R_ProbandRecord>> records;
    int openRecord = -1;
    bool readFailed_ = false;
    int unnamedValues_ = 0;
    // During an XML read: followed-variable names met and their positions
    // (findFollowedVar), so that each name is looked up once per read.
    std::vector<std::pair<std::string, int>> readColumns;
};

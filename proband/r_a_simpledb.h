// R_A_SimpleDB: the proband database held wholly in memory, sorted by name,
// kept in one file in the binary form (code 81) or the XML form ("p_database").
// The file is loaded at construction and written whole by save() (and by
// removeRecord), always through a temporary file renamed into place.
// Invariants: the record array always exists; records stay in name order
// (Czech order without case, equal names in insertion order: insertRecord);
// every record has a key unique in this database object, given by
// insertRecord when it first enters and kept through renames;
// loadComplete is false once a load met damage or an unreadable file (load),
// and then save() never writes over the file. A database of a file holds an
// exclusive lock on the file's lock file (lockFileFor, one for every name
// that leads to the file) from its construction to its destruction; when it
// cannot take it (access() says why), or the file cannot be saved (a second
// name, a folder without write access), the database is read only and
// save() never writes either. Before each save (checkWritable) the lock must
// still stand under its name and the file must be the version last read or
// written (stamp); otherwise the database turns read only for good: one
// writer per file, so that no program saves its memory over changes another
// one acknowledged.
#pragma once

#include <memory>
#include <string>

#include "r_a_database.h"
#include "r_a_filesystem.h"
#include "r_a_simpledbrecord.h"
#include "r_sortedfieldtemplate.h"
#include "r_string.h"
#include "r_xmlrecipient.h"

class R_File;
class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLParser;

class R_A_SimpleDB : public R_A_Database, public R_XMLRecipient {
public:
    static constexpr int kTypeCode = 81;
    static constexpr int kBaseSize = 256;

    // The form a file holds, told from its beginning: Binary when it starts as
    // the binary database form (code 81, the count, then a record's code 80
    // or, for no record, the end); Xml when its second line begins with the
    // document type "<!DOCTYPE p_database SYSTEM "proband.dtd">"; None for a
    // file that is missing, unreadable, empty or anything else.
    enum class Form { None, Binary, Xml };
    static Form detectForm(const std::string& fileName);

    // Record order: names in Czech order, case ignored (r_czech::compare).
    struct NameOrder {
        bool operator()(const R_A_SimpleDBRecord& a, const R_A_SimpleDBRecord& b) const;
    };
    // Below, equal to or above zero as a sorts before, with or after b.
    static int compareNames(const R_String& a, const R_String& b);

    // Stores the arguments (the security object, the knowledge base and the
    // reporter are not owned; the reporter may be nullptr) and loads the file.
    R_A_SimpleDB(const R_A_Security& security, const R_File& file, const std::string& fileName, bool binary,
                 R_XMLErrorReporter* reporter);
    ~R_A_SimpleDB() override;

    void select(const char* text) override;
    int getSelectedCount() const override;
    bool isSelected(int index) const override;
    void setSelected(int index, bool flag) override;
    int getN() const override { return records.getCount(); }
    int addRecord(int sex) override;
    void getIdText(int index, const char* key, char* buffer) const override;
    int getIndex(const char* idText, const char* key) const override;
    void setText(int& index, int typ, const char* text) override;
    const R_String& getText(int index, int typ) const override;
    bool removeRecord(int index) override;
    R_Proband* getProband(int index) override;
    // Writes the whole file through a temporary file. False, the previous
    // file untouched and the reason reported, when the load was not complete
    // or the file could not be written.
    bool save() override;
    bool isChanged() const override { return changed; }
    std::uint64_t getChangeCount() const override { return changeCount; }
    int findByName(const char* text) const override;

    const std::string& getFileName() const override { return fileName; }
    bool isBinary() const { return binary; }
    // False when the file existed but could not be read whole: damaged,
    // unreadable, or not a proband database. The records read stay, but the
    // file is never saved over.
    bool isLoadComplete() const override { return loadComplete; }
    Access access() const override { return access_; }
    bool checkWritable() override;
    // The lock file of a database file: beside the file that its links lead
    // to (every link followed, so every name of the file but a hard link
    // gives one lock file), its name with ".lock" added (the database file
    // itself is replaced by each save, so it cannot carry the lock).
    static std::string lockFileFor(const std::string& fileName);
    // How many stored values the records keep aside because the knowledge
    // base cannot evaluate them (R_KeptValues).
    int getKeptCount() const;
    // Deletes, from the last record to the first, every record whose selected
    // flag equals flag. Nothing is saved.
    void removeBySelection(bool flag);

    // The binary database form on any stream. readBinary adds the records to
    // those held and follows the ok-flag rule: on damage the records before it
    // stay, with the damaged one as far as it was read.
    void readBinary(R_InputStream& in, bool& ok);
    void writeBinary(R_OutputStream& out) const;
    // Replaces every record by those of the binary database form on the
    // stream, but only when the whole form read without damage and nothing
    // follows it; otherwise the database stays as it was and false is
    // returned. The new records get keys never given before, so no id of a
    // page shown earlier names one of them. A database restored so is whole:
    // it may be saved again. Nothing is saved here.
    bool replaceFromBinary(R_InputStream& in);

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;
    // The content of the record's "proband" element goes to the record's reader.
    R_XMLRecipient* contentReader(int code) override;

private:
    void load();
    // Reads the existing file; loadComplete false (reported) when it did not
    // read whole.
    void loadFile();
    // Takes the lock: access_ Writable, or why not.
    void takeLock();
    // Whether the lock's holder can save the file: one name only, and a new
    // file can be made beside it (the first step of a save, undone at once).
    Access savableAccess() const;
    // Whether this program still holds the file: its lock under the lock
    // file's name, the file the version last read or written, one name.
    Access heldAccess() const;
    bool loadBinary();
    bool loadXML();
    bool saveBinary();
    bool saveXML();
    int insertRecord(std::unique_ptr<R_A_SimpleDBRecord> record);
    void removeAt(int index);
    void setSelectedFlag(R_A_SimpleDBRecord& record, bool flag);
    void report(const std::string& message) const;

    const R_File& F;
    std::string fileName;
    bool binary;
    R_XMLErrorReporter* reporter;
    R_String emptyText;
    R_SortedFieldTemplate<R_A_SimpleDBRecord, NameOrder> records{kBaseSize};
    bool loadComplete = true;
    Access access_ = Access::Writable;
    std::unique_ptr<R_A_FileSystem::Lock> lock;
    // The file as this program last read or wrote it.
    R_A_FileSystem::Stamp stamp;
    // During an XML load: the "p_database" element was met; the record whose
    // element is open and whether reading it failed.
    // The parser of the load reports a refused record; recordRefused fails
    // the load.
    bool rootSeen = false;
    std::unique_ptr<R_A_SimpleDBRecord> reading;
    bool readingFailed = false;
    R_XMLParser* parsing = nullptr;
    bool recordRefused = false;
    // Something is not written yet (isChanged).
    bool changed = false;
    // Every change of the content so far (getChangeCount): insertRecord,
    // removeAt, setText, replaceFromBinary and save count one each.
    std::uint64_t changeCount = 0;
    // How many records are selected, kept by every operation that selects,
    // adds or removes records, so that neither counting nor selecting all
    // (the list without a search) has to visit every record.
    int selectedCount = 0;
    // The key of the next record put into the database (insertRecord).
    int nextKey = 0;
};

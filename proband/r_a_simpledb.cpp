// R_A_SimpleDB (see r_a_simpledb.h): loading and saving of the two file
// forms, the name order and the record operations of the database interface.
#include "r_a_simpledb.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "r_a_security.h"
#include "r_assert.h"
#include "r_bufferinputstream.h"
#include "r_czechtext.h"
#include "r_fileinputstream.h"
#include "r_fileoutputstream.h"
#include "r_integer.h"
#include "r_xmlerrorreporter.h"
#include "r_xmlparser.h"
#include "r_xmltextoutputfile.h"

namespace {
// The record's own element codes (name, comment, proband) come first, so
// that their events pass straight to the record being read.
enum XmlCode {
    kRecordName = R_A_SimpleDBRecord::kName,
    kRecordComment = R_A_SimpleDBRecord::kComment,
    kRecordProband = R_A_SimpleDBRecord::kProband,
    kRecordOpen,
    kRecordClose,
    kRoot
};
const char* const kXmlPaths[] = {"p_database:p_record:p_name",  "p_database:p_record:p_comment",
                                 "p_database:p_record:proband", "<p_database:p_record",
                                 ">p_database:p_record",        "<p_database"};

using Access = R_A_Database::Access;

// Why a database is read only, in the words of its reports.
const char* accessText(Access access) {
    switch (access) {
        case Access::Writable: break;
        case Access::OpenElsewhere: return "another program has it open";
        case Access::LockNotPermitted:
            return "its lock file cannot be used: this user may not open it "
                   "(a program of another user may have left it)";
        case Access::LockNotPlainFile: return "its lock file cannot be used: it is not a plain file";
        case Access::LockNotSupported: return "its file system takes no locks, so a second writer could not be kept out";
        case Access::NotSavable: return "no file can be written in its folder";
        case Access::SecondName:
            return "the file has a second name (a hard link) that a save would split off";
        case Access::Lost:
            return "since this program opened it, its lock file was removed or replaced, or another program "
                   "changed the file";
    }
    return "";
}

Access accessOf(R_A_FileSystem::LockRefusal refusal) {
    switch (refusal) {
        case R_A_FileSystem::LockRefusal::Held: return Access::OpenElsewhere;
        case R_A_FileSystem::LockRefusal::NotPermitted: return Access::LockNotPermitted;
        case R_A_FileSystem::LockRefusal::NotPlainFile: return Access::LockNotPlainFile;
        case R_A_FileSystem::LockRefusal::NotSupported: return Access::LockNotSupported;
        case R_A_FileSystem::LockRefusal::None:
        case R_A_FileSystem::LockRefusal::CannotCreate: break;
    }
    return Access::NotSavable;
}

// The same version of a file: the same file, not written since. The change
// time is left out: it moves with the file's attributes too (a sync client's
// tags, a second name), which change no byte.
bool sameVersion(const R_A_FileSystem::Stamp& a, const R_A_FileSystem::Stamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

const char* const kDeclaration = "xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"";
const char* const kDocType = "DOCTYPE p_database SYSTEM \"proband.dtd\"";
}  // namespace

// ---- order ----

int R_A_SimpleDB::compareNames(const R_String& a, const R_String& b) { return r_czech::compare(a.str(), b.str()); }

bool R_A_SimpleDB::NameOrder::operator()(const R_A_SimpleDBRecord& a, const R_A_SimpleDBRecord& b) const {
    return compareNames(a.getText(0), b.getText(0)) < 0;
}

// ---- construction and loading ----

R_A_SimpleDB::R_A_SimpleDB(const R_A_Security& security, const R_File& file, const std::string& fileName_,
                           bool binary_, R_XMLErrorReporter* reporter_)
    : R_A_Database(security), F(file), fileName(fileName_), binary(binary_), reporter(reporter_) {
    load();
}

R_A_SimpleDB::~R_A_SimpleDB() = default;

int R_A_SimpleDB::getKeptCount() const {
    int n = 0;
    for (int i = 0; i < getN(); ++i) n += records.get(i)->getProband().getKeptCount();
    return n;
}

void R_A_SimpleDB::report(const std::string& message) const {
    if (reporter) reporter->report(message);
}

std::string R_A_SimpleDB::lockFileFor(const std::string& fileName) {
    return R_A_FileSystem::current().linkedFile(fileName) + ".lock";
}

void R_A_SimpleDB::load() {
    records.removeAll();  // keys are not reused: nextKey goes on
    selectedCount = 0;
    loadComplete = true;
    if (fileName.empty()) return;
    takeLock();
    // Stamped before it is read: a change made meanwhile shows at the next
    // save, never one read but not stamped.
    stamp = R_A_FileSystem::current().stamp(fileName);
    loadFile();
    if (access_ == Access::Writable) access_ = savableAccess();
    if (access_ != Access::Writable)
        report("Proband database " + fileName + " is read only here: " + accessText(access_) +
               "; no change will be saved.");
}

void R_A_SimpleDB::takeLock() {
    R_A_FileSystem& fs = R_A_FileSystem::current();
    R_A_FileSystem::LockRefusal refusal = R_A_FileSystem::LockRefusal::None;
    lock = fs.lockExclusive(lockFileFor(fileName), false, fs.linkedFile(fileName), &refusal);
    access_ = lock ? Access::Writable : accessOf(refusal);
}

Access R_A_SimpleDB::savableAccess() const {
    if (stamp.links > 1) return Access::SecondName;
    R_FileOutputStream probe(fileName, R_FileOutputStream::Mode::Atomic);
    return probe.isOk() ? Access::Writable : Access::NotSavable;
}

Access R_A_SimpleDB::heldAccess() const {
    R_A_FileSystem::Stamp now = R_A_FileSystem::current().stamp(fileName);
    if (!lock->isHeld() || !sameVersion(now, stamp)) return Access::Lost;
    return now.links > 1 ? Access::SecondName : Access::Writable;
}

bool R_A_SimpleDB::checkWritable() {
    if (!isWritable()) return false;
    if (!lock) return true;  // a database of no file
    Access now = heldAccess();
    if (now == Access::Writable) return true;
    access_ = now;
    report("Proband database " + fileName + " is read only from now on: " + accessText(now) +
           "; no change will be saved, so that none that another program saved is overwritten.");
    return false;
}

void R_A_SimpleDB::loadFile() {
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(fileName, ec);
    // No file yet: a new, empty database.
    if (status.type() == std::filesystem::file_type::not_found) return;
    bool ok = status.type() == std::filesystem::file_type::regular;
    if (ok) {
        // An empty file holds nothing that a save could lose.
        std::uintmax_t size = std::filesystem::file_size(fileName, ec);
        if (ec)
            ok = false;
        else if (size == 0)
            return;
    }
    if (ok) ok = binary ? loadBinary() : loadXML();
    if (!ok) {
        loadComplete = false;
        report("Proband database " + fileName + " did not load completely; it will not be saved over.");
    }
}

bool R_A_SimpleDB::loadBinary() {
    R_FileInputStream in(fileName);
    if (!in.isOpen()) return false;
    bool ok = true;
    readBinary(in, ok);
    // Bytes after the last record would be lost by the next save.
    return ok && in.remaining() == 0;
}

bool R_A_SimpleDB::loadXML() {
    R_XMLParser parser(8192, reporter);
    rootSeen = false;
    recordRefused = false;
    parsing = &parser;
    bool ok = parser.parseFile(fileName, *this, kXmlPaths) && !recordRefused;
    parsing = nullptr;
    reading.reset();
    if (!ok) {
        parser.error("Error while processing database.");
        return false;
    }
    if (!rootSeen) {
        report(fileName + " is not a proband database (no p_database element).");
        return false;
    }
    return true;
}

const char* R_A_SimpleDB::process(int code, const std::string& text, const R_XMLParameters& params) {
    switch (code) {
        case kRoot: rootSeen = true; return nullptr;
        // A record is read in the same pass as the file, its proband too
        // (contentReader); it reads as the record's readXML would read the
        // element's content.
        case kRecordOpen:
            reading = std::make_unique<R_A_SimpleDBRecord>(F);
            readingFailed = false;
            return nullptr;
        case kRecordName:
        case kRecordComment:
        case kRecordProband: {
            if (!reading) return nullptr;
            const char* error = reading->process(code, text, params);
            if (error) readingFailed = true;
            return error;
        }
        case kRecordClose: {
            std::unique_ptr<R_A_SimpleDBRecord> record = std::move(reading);
            if (!record) return nullptr;
            if (readingFailed) {
                // The record was read in the same pass, so its end is a
                // closing event; its failure is reported in the words of a
                // record element whose text failed to read.
                report("Error while processing database record.");
                parsing->errorf("data error closing block </%s>: %s", "p_record", "error while reading record");
                recordRefused = true;
                return nullptr;
            }
            // A value that names no variable cannot be kept: said before any
            // save leaves it out.
            record->reportUnnamed(*parsing);
            if (insertRecord(std::move(record)) < 0) return "no room for record";
            return nullptr;
        }
        default: return "unrecognized code in database";
    }
}

R_XMLRecipient* R_A_SimpleDB::contentReader(int code) {
    return code == kRecordProband && reading ? reading->contentReader(code) : nullptr;
}

void R_A_SimpleDB::readBinary(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    R_Integer count(in, ok);
    for (int i = 0; i < count.get() && ok; ++i) {
        auto record = std::make_unique<R_A_SimpleDBRecord>(F);
        record->readBinary(in, ok);
        // A damaged record is kept as far as it was read, unless nothing was.
        if (!ok && record->isEmpty()) break;
        if (insertRecord(std::move(record)) < 0) ok = false;
    }
}

bool R_A_SimpleDB::replaceFromBinary(R_InputStream& in) {
    // Read into a database of no file first: this one changes only when the
    // whole form was read.
    R_A_SimpleDB read(security(), F, std::string(), binary, reporter);
    bool ok = true;
    read.readBinary(in, ok);
    if (!ok || in.remaining() > 0) return false;
    ++changeCount;
    records.removeAll();
    selectedCount = 0;
    while (read.getN() > 0) {
        std::unique_ptr<R_A_SimpleDBRecord> record = read.records.takeOut(0);
        record->setKey(-1);
        if (insertRecord(std::move(record)) < 0) return false;
    }
    loadComplete = true;
    return true;
}

R_A_SimpleDB::Form R_A_SimpleDB::detectForm(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return Form::None;
    std::string head(512, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    if (head.empty()) return Form::None;
    if (static_cast<unsigned char>(head[0]) == kTypeCode) {
        R_BufferInputStream in(head.data() + 1, head.size() - 1);
        bool ok = true;
        R_Integer count(in, ok);
        if (ok && count.get() >= 0) {
            if (count.get() == 0 && in.remaining() == 0) return Form::Binary;
            if (count.get() > 0 && in.getByte() == R_A_SimpleDBRecord::kTypeCode) return Form::Binary;
        }
    }
    size_t secondLine = head.find('\n');
    static const std::string docType = std::string("<!") + kDocType + ">";
    if (secondLine != std::string::npos && head.compare(secondLine + 1, docType.size(), docType) == 0)
        return Form::Xml;
    return Form::None;
}

// ---- saving ----

bool R_A_SimpleDB::save() {
    // The caller may have changed a proband: until a write succeeds there is
    // something to save.
    changed = true;
    ++changeCount;
    if (!loadComplete) {
        report("Proband database " + fileName + " was not saved: it did not load completely.");
        return false;
    }
    if (isReadOnly()) {
        report("Proband database " + fileName + " was not saved: " + accessText(access_) + ".");
        return false;
    }
    if (fileName.empty() || !checkWritable()) return false;
    bool written = binary ? saveBinary() : saveXML();
    // The file is this program's version now, also where only the folder's
    // sync after the rename failed.
    stamp = R_A_FileSystem::current().stamp(fileName);
    if (written) {
        changed = false;
        return true;
    }
    report("Proband database " + fileName + " could not be written; the previous file stays.");
    return false;
}

void R_A_SimpleDB::writeBinary(R_OutputStream& out) const {
    out.putByte(kTypeCode);
    R_Integer(getN()).write(out);
    for (int i = 0; i < getN(); ++i) records.get(i)->writeBinary(out);
}

bool R_A_SimpleDB::saveBinary() {
    R_FileOutputStream out(fileName, R_FileOutputStream::Mode::Atomic);
    if (!out.isOk()) return false;
    writeBinary(out);
    return out.isOk() && out.commit();
}

bool R_A_SimpleDB::saveXML() {
    R_XMLTextOutputFile out(fileName, R_FileOutputStream::Mode::Atomic);
    if (!out.isOk()) return false;
    out.putSpecialTag('?', kDeclaration);
    out.putSpecialTag('!', kDocType);
    out.openTag("p_database");
    out.endOpenTag();
    for (int i = 0; i < getN(); ++i) records.get(i)->writeXML(out);
    out.closeTag("p_database");
    return out.isOk() && out.commit();
}

// ---- records ----

int R_A_SimpleDB::insertRecord(std::unique_ptr<R_A_SimpleDBRecord> record) {
    if (record->getKey() < 0) record->setKey(nextKey++);
    ++changeCount;
    bool selected = record->isSelected();
    int index = records.insert(std::move(record));
    if (index >= 0 && selected) ++selectedCount;
    return index;
}

void R_A_SimpleDB::removeAt(int index) {
    if (records.get(index)->isSelected()) --selectedCount;
    records.remove(index);
    ++changeCount;
}

void R_A_SimpleDB::setSelectedFlag(R_A_SimpleDBRecord& record, bool flag) {
    if (record.isSelected() == flag) return;
    if (flag) {
        record.select();
        ++selectedCount;
    } else {
        record.deselect();
        --selectedCount;
    }
}

void R_A_SimpleDB::select(const char* text) {
    bool all = !text || !*text;
    if (all && selectedCount == getN()) return;  // the usual case: nothing to do
    // The needle is lower-cased once; each record keeps its texts
    // lower-cased (r_czech::findNoCase compares the same way).
    std::string needle = all ? std::string() : r_czech::lowerCase(text);
    for (int i = 0; i < getN(); ++i) {
        R_A_SimpleDBRecord& r = *records.get(i);
        setSelectedFlag(r, all || r.getSearchText(0).find(needle) != std::string::npos ||
                               r.getSearchText(1).find(needle) != std::string::npos);
    }
}

int R_A_SimpleDB::getSelectedCount() const { return selectedCount; }

bool R_A_SimpleDB::isSelected(int index) const {
    const R_A_SimpleDBRecord* r = records.get(index);
    return r && r->isSelected();
}

void R_A_SimpleDB::setSelected(int index, bool flag) {
    R_REQUIRE(index >= 0 && index < getN(), "index >= 0 && index < getN()");
    setSelectedFlag(*records.get(index), flag);
}

int R_A_SimpleDB::addRecord(int sex) {
    auto record = std::make_unique<R_A_SimpleDBRecord>(F);
    record->getProband().setSex(sex);
    int index = insertRecord(std::move(record));
    if (index >= 0) changed = true;
    return index;
}

void R_A_SimpleDB::getIdText(int index, const char* key, char* buffer) const {
    const R_A_SimpleDBRecord* r = records.get(index);
    if (r && security().isAllowed(key))
        security().idToText(r->getKey(), buffer);
    else
        buffer[0] = 0;
}

int R_A_SimpleDB::getIndex(const char* idText, const char* key) const {
    if (!security().isAllowed(key)) return -1;
    int wanted = security().textToId(idText);
    if (wanted < 0) return -1;
    for (int i = 0; i < getN(); ++i)
        if (records.get(i)->getKey() == wanted) return i;
    return -1;
}

void R_A_SimpleDB::setText(int& index, int typ, const char* text) {
    if (index < 0 || index >= getN()) return;
    changed = true;
    ++changeCount;
    if (typ != kNameText) {
        records.get(index)->setText(typ, text);
        return;
    }
    // The array keeps its room, so putting the record back cannot fail.
    std::unique_ptr<R_A_SimpleDBRecord> record = records.takeOut(index);
    record->setText(0, text);
    index = records.insert(std::move(record));
}

const R_String& R_A_SimpleDB::getText(int index, int typ) const {
    R_REQUIRE(typ >= 0 && typ < R_A_Database::_textCount, "typ >= 0 && typ < R_A_Database::_textCount");
    const R_A_SimpleDBRecord* r = records.get(index);
    return r ? r->getText(typ) : emptyText;
}

bool R_A_SimpleDB::removeRecord(int index) {
    if (index < 0 || index >= getN()) return false;
    removeAt(index);
    changed = true;
    return save();
}

R_Proband* R_A_SimpleDB::getProband(int index) {
    R_A_SimpleDBRecord* r = records.get(index);
    return r ? &r->getProband() : nullptr;
}

int R_A_SimpleDB::findByName(const char* text) const {
    std::string_view wanted = text ? text : "";
    for (int i = 0; i < getN(); ++i)
        if (records.get(i)->getText(0).str() == wanted) return i;
    return -1;
}

void R_A_SimpleDB::removeBySelection(bool flag) {
    for (int i = getN() - 1; i >= 0; --i)
        if (records.get(i)->isSelected() == flag) {
            removeAt(i);
            changed = true;
        }
}

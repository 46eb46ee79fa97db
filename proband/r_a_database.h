// R_A_Database: the proband database as the rest of the program sees it:
// records in name order, each with two texts (0 the name, 1 the comment), a
// selected flag and one proband. Pages address a record by an id text that
// the record-id codec makes from the record's key: a number that the database
// gives each record once and never gives again, so that a link made before
// records were added, renamed or deleted names the same record or none. The
// codec adds what tells one run of the program from another.
#pragma once

#include <cstdint>
#include <string>

#include "r_string.h"

class R_A_Security;
class R_Proband;

class R_A_Database {
public:
    // Record texts (typ of getText and setText): the name and the comment.
    static constexpr int kNameText = 0;
    static constexpr int kCommentText = 1;
    static constexpr int _textCount = 2;

    // The security object is not owned and outlives the database.
    explicit R_A_Database(const R_A_Security& security) : security_(security) {}
    virtual ~R_A_Database() = default;
    R_A_Database(const R_A_Database&) = delete;
    R_A_Database& operator=(const R_A_Database&) = delete;

    // Selects the records whose name or comment contains text (ASCII letters
    // without case); a missing or empty text selects every record.
    virtual void select(const char* text) = 0;
    virtual int getSelectedCount() const = 0;
    // False for an index out of range.
    virtual bool isSelected(int index) const = 0;
    // precondition "index >= 0 && index < getN()"
    virtual void setSelected(int index, bool flag) = 0;
    virtual int getN() const = 0;
    // Adds a record with empty texts whose proband has the sex code (0 male,
    // 1 female, other undefined); returns its index, -1 when there is no room.
    // Nothing is saved.
    virtual int addRecord(int sex) = 0;
    // The id text of the record at index into buffer
    // (R_A_Security::kIdTextSize bytes), or an empty text when the key is not
    // allowed or the index is out of range.
    virtual void getIdText(int index, const char* key, char* buffer) const = 0;
    // The present index of the record that an id text names, or -1 (key not
    // allowed, no id text, an id of another run, a record deleted since).
    virtual int getIndex(const char* idText, const char* key) const = 0;
    // Sets text typ of the record at index; a new name moves the record to its
    // place in name order and index receives that place. Nothing is saved;
    // an index out of range does nothing.
    virtual void setText(int& index, int typ, const char* text) = 0;
    // Text typ of the record (precondition "typ >= 0 && typ <
    // R_A_Database::_textCount"); an empty text for an index out of range.
    virtual const R_String& getText(int index, int typ) const = 0;
    // Deletes the record and saves the database; true when both happened.
    virtual bool removeRecord(int index) = 0;
    // The record's proband, nullptr for an index out of range.
    virtual R_Proband* getProband(int index) = 0;
    // Writes the whole file; false (the previous file left as it was) when it
    // could not be written or must not be (see the implementation). A caller
    // that changed a proband through getProband calls save() for it.
    virtual bool save() = 0;
    // True when a change made through this interface (a record added, renamed,
    // commented or deleted) or a save that failed has not been written since
    // the load or the last successful save.
    virtual bool isChanged() const = 0;
    // Goes up with every change of the content: a record added, renamed,
    // commented or deleted, records restored or loaded, and every save (which
    // follows a change of a proband made through getProband). Selecting is
    // no change. A command that lets go of the request lock while the user
    // decides takes it before and compares it after, under the lock again:
    // a different count means a page changed the database meanwhile.
    virtual std::uint64_t getChangeCount() const = 0;
    // The first record whose name equals text byte for byte, else -1.
    virtual int findByName(const char* text) const = 0;
    // The file that holds the database.
    virtual const std::string& getFileName() const = 0;
    // False when the file existed but did not load whole: then no change can
    // be saved, and save() refuses.
    virtual bool isLoadComplete() const = 0;
    // Whether this program may write the database file, and why not: it
    // then shows the database, but no change can be saved, and save()
    // refuses.
    enum class Access {
        Writable,
        OpenElsewhere,     // another program holds the database's lock
        LockNotPermitted,  // the lock file exists, but this user may not open it
        LockNotPlainFile,  // something other than a plain file has the lock file's name
        LockNotSupported,  // the database's file system takes no locks, so none can keep a second writer out
        NotSavable,        // no file can be made in the database's folder
        SecondName,        // the file has another name (a hard link) that a save would split off
        Lost,              // since this program opened it, its lock file was removed or replaced,
                           // or another program changed the file
    };
    virtual Access access() const = 0;
    bool isReadOnly() const { return access() != Access::Writable; }
    // False when no change may be saved: the file did not load whole or is
    // read only.
    bool isWritable() const { return isLoadComplete() && !isReadOnly(); }
    // isWritable, looked at again before a change is made: when this program
    // no longer holds the file (Access::Lost, Access::SecondName) the
    // database turns read only for good, with a report, and false is
    // returned. save() looks the same way before it writes.
    virtual bool checkWritable() = 0;

protected:
    const R_A_Security& security() const { return security_; }

private:
    const R_A_Security& security_;
};

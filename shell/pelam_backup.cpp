// Backup and restore of the proband database (see pelam_backup.h).
#include "pelam_backup.h"

#include "pelam_databasestrings.h"
#include "pelam_strings.h"
#include "r_bufferoutputstream.h"
#include "r_fileinputstream.h"
#include "r_fileoutputstream.h"
#include "r_pathutil.h"
#include "r_platformpaths.h"

std::string Pelam_Backup::filePath(const std::string& folder) {
    std::string path = folder.empty() ? getDocumentsDir() : folder;
    addBackslash(path);
    return path + kFileName;
}

bool Pelam_Backup::writeBackup(const R_A_SimpleDB& database, const std::string& path) {
    // A database that did not load whole must never replace the last good
    // backup: that is what the user will restore from.
    if (!database.isLoadComplete()) return false;
    R_BufferOutputStream form;
    database.writeBinary(form);
    if (!form.isOk()) return false;
    const std::string& bytes = form.data();
    R_FileOutputStream out(path, R_FileOutputStream::Mode::Atomic);
    // The written file must hold the form byte for byte before it replaces
    // the old backup.
    out.setCommitCheck([&bytes](const std::string& written) {
        R_FileInputStream check(written);
        if (!check.isOpen() || check.remaining() != static_cast<long long>(bytes.size())) return false;
        for (char c : bytes)
            if (check.getByte() != static_cast<unsigned char>(c)) return false;
        return true;
    });
    for (char c : bytes) out.putByte(static_cast<unsigned char>(c));
    return out.isOk() && out.commit();
}

Pelam_Backup::Restore Pelam_Backup::readBackup(R_A_SimpleDB& database, const std::string& path) {
    if (database.getN() > 0) return Restore::NotEmpty;
    // A database that cannot be saved (another program has it, or its file
    // did not load whole) takes nothing: its window would show children that
    // no file holds.
    if (!database.checkWritable()) return Restore::NotSaved;
    R_FileInputStream in(path);
    if (!in.isOpen()) return Restore::CannotOpen;
    if (!database.replaceFromBinary(in)) return Restore::Damaged;
    return database.save() ? Restore::Done : Restore::NotSaved;
}

Pelam_Backup::Pelam_Backup(R_A_SimpleDB& database, R_A_Registry& settings, R_A_UiHost& host)
    : database_(database), settings_(settings), host_(host), opened_(database.getChangeCount()) {
    settings_.getString("backup-dir", folder_);
}

void Pelam_Backup::say(std::string_view text, R_A_UiHost::Icon icon) {
    host_.messageBox(text, pelam_strings::kProgramTitle, R_A_UiHost::Buttons::Ok, icon, R_A_UiHost::Answer::Ok);
}

std::string Pelam_Backup::aboutFile(const char* text, const std::string& folder) {
    return text + std::string(pelam_strings::kBackupFileNote) + pathText(filePath(folder));
}

bool Pelam_Backup::backup(const std::string& folder) {
    storeFolder(folder);
    // An empty database would replace the last good backup.
    if (changedSinceOpened() && !canBackup()) {
        say(pelam_strings::kBackupNowEmpty, R_A_UiHost::Icon::Warning);
        return false;
    }
    if (!database_.isLoadComplete()) {
        say(pelam_strings::kBackupFromDamaged, R_A_UiHost::Icon::Error);
        return false;
    }
    bool written = writeBackup(database_, filePath(folder));
    // No folder given: the backup goes to the documents folder, and the
    // message says so.
    const bool given = !folder.empty();
    if (written)
        say(aboutFile(given ? pelam_strings::kBackupWritten : pelam_strings::kBackupWrittenToDocuments, folder),
            R_A_UiHost::Icon::Information);
    else
        say(aboutFile(given ? pelam_strings::kBackupWriteFailed : pelam_strings::kBackupWriteFailedInDocuments,
                      folder),
            R_A_UiHost::Icon::Error);
    return written;
}

Pelam_Backup::Restore Pelam_Backup::restore(const std::string& folder) {
    storeFolder(folder);
    // The records a page added meanwhile would be replaced by the backup's.
    Restore result =
        changedSinceOpened() && !canRestore() ? Restore::NotEmpty : readBackup(database_, filePath(folder));
    switch (result) {
        case Restore::Done: say(aboutFile(pelam_strings::kBackupRead, folder), R_A_UiHost::Icon::Information); break;
        case Restore::NotSaved: say(pelam_strings::kBackupNotSaved, R_A_UiHost::Icon::Error); break;
        case Restore::NotEmpty: say(pelam_strings::kBackupNoLongerEmpty, R_A_UiHost::Icon::Warning); break;
        case Restore::CannotOpen:
        case Restore::Damaged: say(aboutFile(pelam_strings::kBackupReadFailed, folder), R_A_UiHost::Icon::Error); break;
    }
    return result;
}

void Pelam_Backup::storeFolder(const std::string& folder) {
    folder_ = folder;
    settings_.setString("backup-dir", folder);
}

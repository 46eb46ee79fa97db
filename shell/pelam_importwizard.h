// Pelam_ImportWizard: the logic of the wizard that copies the predecessor
// program's (Tarn 2) probands into the user's proband database, without any
// window: its steps, messages, options, the confirmation of each candidate
// and the check for a record of the same name. The dialogs are a View that
// the window supplies (shell/gtk) and tests script.
// Road: with a conversion tool set (settings store "tarn2-import-tool"): find
// the predecessor program, check its database files and the tool, run the
// tool (argument vector: the tool, the program's path) so that it writes
// "EXPORT.XML" beside the program; when the tool fails, or when none is set,
// the user chooses an existing export file. Then the list is read (in the
// encoding it declares) and, when it declares a DOS code page or none,
// converted from the DOS code page guessed; probands and options are chosen,
// and each chosen candidate becomes a new record.
// Each record is added and saved under the request lock, and the page
// advisor's order is advanced with it (Services::databaseChanged). A
// candidate confirmed while a page changed the database is shown again when
// its record of the same name came or went meanwhile.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "r_importlist.h"

class Pelam_Log;
class R_A_Database;
class R_A_Registry;
class R_A_UiHost;
class R_File;
class R_XMLErrorReporter;

class Pelam_ImportWizard {
public:
    static constexpr const char* kDefaultProgramPath = "C:\\TARN2\\T2.EXE";
    static constexpr const char* kExportFile = "EXPORT.XML";
    static constexpr const char* kToolSetting = "tarn2-import-tool";
    // The predecessor's database files that must stand beside its program.
    static constexpr const char* kDatabaseFiles[4] = {"CHILDREN.DB", "DATA.DB", "CHILDREN.PX", "DATA.PX"};
    // The longest piece of a record's comment (each of comment, address and
    // diagnosis).
    static constexpr size_t kMaxPiece = 100;

    struct Options {
        bool confirmEvery = true;        // show every candidate before adding it
        bool confirmSuspected = false;   // show those whose name is in the database already
        bool addressToComment = true;
        bool diagnosisToComment = true;
    };
    enum class Decision { Add, Skip, End };
    // What the confirmation dialog shows of one candidate (Windows-1250).
    struct Candidate {
        std::string name, diagnosis, address, comment, sex, birth;
        bool similar = false;  // a record of the same name exists
    };

    // The five dialogs and the file choice. Each returns false when the user
    // cancelled, which ends the wizard.
    class View {
    public:
        virtual ~View() = default;
        // Finding the predecessor program: shows wizard.programPath(), lets
        // the user change it (setProgramPath) and ends only while
        // programExists().
        virtual bool findProgram(Pelam_ImportWizard& wizard) = 0;
        // Running the conversion: shows wizard.predecessorDir(); its run
        // button calls wizard.convert(*this); ends only while exportExists().
        virtual bool runConversion(Pelam_ImportWizard& wizard) = 0;
        // An existing export file, starting in folder (may be empty).
        virtual bool chooseExportFile(const std::string& folder, std::string& path) = 0;
        // The candidates' names (candidateName); ends through
        // selectCandidates with at least one candidate.
        virtual bool chooseProbands(Pelam_ImportWizard& wizard) = 0;
        virtual bool chooseOptions(Options& options) = 0;
        virtual Decision confirm(const Candidate& candidate) = 0;
    };

    struct Services {
        R_A_Database& database;
        const R_File& knowledge;
        R_XMLErrorReporter* reporter;  // the list's parse errors; may be nullptr
        R_A_UiHost& host;
        Pelam_Log& log;
        std::string tool;  // the conversion tool's program; empty: none
        // Runs its argument holding the request lock.
        std::function<void(const std::function<void()>&)> underLock;
        // Called under the lock after each record added.
        std::function<void()> databaseChanged;
    };

    explicit Pelam_ImportWizard(Services services);

    // The conversion tool of the settings store, empty when none is set.
    static std::string toolSetting(const R_A_Registry& settings);

    // Runs the wizard; returns how many probands were added (the caller then
    // shows the start page when any were). A database that did not load
    // whole takes no records: a message, and the wizard ends at once.
    int run(View& view);

    // Finding the predecessor program.
    const std::string& programPath() const { return programPath_; }
    void setProgramPath(std::string path) { programPath_ = std::move(path); }
    // The path is not empty and names a file.
    bool programExists() const;
    // The program path up to and including its last '\' or '/'.
    std::string predecessorDir() const;
    // Messages 15 (a database file missing beside the program) and 16 (the
    // tool cannot be found); true when neither was shown.
    bool checkInstallation();

    // The export file to read: "EXPORT.XML" in the predecessor's folder, or
    // the one the user chose.
    const std::string& exportPath() const { return exportPath_; }
    bool exportExists() const;
    // The run button: runs the tool and waits; when it cannot be started or
    // fails, message 17 and the choice of an existing export file. True when
    // an export file is there afterwards.
    bool convert(View& view);

    // Reads the export file and converts its texts to Windows-1250 (the DOS
    // code-page guess only for a list still in one, R_ImportList::
    // inDosCodePage); says how many candidates were skipped; message 18 and
    // false when none is left.
    bool readList();
    // Guesses the list's DOS code page (CP852 or Kamenický) from its texts and
    // converts every candidate's texts to Windows-1250; returns the code page
    // taken (R_A_CZConvert codes).
    static int convertTexts(R_ImportList& list);

    int candidateCount() const { return list_.getCount(); }
    const R_String& candidateName(int index) const;
    // Copies the selection into the candidates' flags; true when at least one
    // is selected.
    bool selectCandidates(const std::vector<int>& indexes);
    const R_ImportList& list() const { return list_; }

    // The comment of an added record: the candidate's comment, then the
    // address and the diagnosis when their options are on and they are not
    // empty, joined by "; "; each piece at most kMaxPiece characters.
    static std::string buildComment(const std::string& comment, const std::string& address,
                                    const std::string& diagnosis, const Options& options);
    // The text of a sex code: boy, girl, or not known.
    static const char* sexText(int sex);
    Candidate describe(int index, bool similar) const;

private:
    bool fileInPredecessorDir(const char* name, std::string& path) const;
    bool toolExists() const;
    void message(const char* text) const;
    int addSelected(View& view);
    // Shows candidate i for confirmation where the options ask for it and
    // adds it on the user's yes (added tells whether that worked); the
    // user's decision.
    Decision offer(View& view, int i, bool& added);
    bool addCandidate(int index);

    Services services_;
    std::string programPath_;
    std::string exportPath_;
    R_ImportList list_;
    Options options_;
    // A save of an added record failed during this import.
    bool saveFailed_ = false;
};

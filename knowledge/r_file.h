// R_File: the loaded knowledge base: the file statistics (table of contents),
// the variable definitions, the growth references, the graph reference lines
// and the two lists of measured variables. It loads from its compiled binary
// form or from its XML form and writes both, so either form can be made from
// the other.
// Invariants: one load per object; after a successful load (isOk) the file is
// read-only, exactly one variable is the age variable and both measured-
// variable lists exist. Texts are made by the text factory given at
// construction; a file made without one fails to load a base that has texts.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "r_filestatistics.h"
#include "r_knowledgetext.h"
#include "r_graphreflines.h"
#include "r_measuredvariables.h"
#include "r_sha256.h"
#include "r_xmlrecipient.h"

class R_Interval;
class R_KnowledgeTextFactory;
class R_Number;
class R_OutputStream;
class R_Reference;
class R_Variable;
class R_XMLErrorReporter;
class R_XMLParser;
class R_XYVar;

class R_File : public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 9;

    // The factory (not owned, may be null) makes the objects of the texts.
    explicit R_File(const R_KnowledgeTextFactory* textFactory = nullptr);
    ~R_File() override;
    R_File(const R_File&) = delete;
    R_File& operator=(const R_File&) = delete;

    // Loads the binary form (precondition "filename"). No message: the caller
    // reports a failure.
    bool ReadBinary(const std::string& filename);
    // Loads the XML form; every failure is reported to reporter and the last
    // message is "Error while processing file.".
    bool LoadXML(const std::string& filename, R_XMLErrorReporter* reporter);
    // Both writers need a loaded file (precondition "is_ok"); the file is
    // replaced only when everything was written.
    bool WriteBinary(const std::string& filename) const;
    bool WriteXML(const std::string& filename) const;
    // The SHA-256 of the loaded file's binary form: the same for both forms
    // of one knowledge base, another for any other. Computed at the first
    // call (precondition "is_ok").
    const R_Sha256::Digest& digest() const;

    bool isOk() const { return is_ok; }
    const R_FileStatistics& getStatistics() const { return statistics; }
    // precondition "i >= 0 && i < statistics.getVarCount()"
    const R_Variable& getVariable(int i) const;
    // Both: precondition "var_age_index >= 0".
    const R_Variable& getAgeVariable() const;
    int getAgeVariableIndex() const;
    // precondition "i >= 0 && i < statistics.getTextCount()"
    const R_KnowledgeText& getText(int i) const;
    // Index of the first text with this identifier (letter case counts), -1
    // when there is none.
    int findText(const char* identifier) const;
    // precondition "i >= 0 && i < statistics.getRefCount()"
    const R_Reference& getReference(int i) const;
    // The first reference for this sex and variables that applies at age
    // (match by age), or -1.
    int findReference(int sex, const R_Number& age, const R_XYVar& xy) const;
    // The first reference whose age range holds the whole range ages, or -1.
    int findReferenceStrict(int sex, const R_Interval& ages, const R_XYVar& xy) const;
    const R_GraphRefLines& getGraphLines() const { return graphLines; }
    const R_MeasuredVariables& getAnamnesticVars() const;
    const R_MeasuredVariables& getFollowedVars() const;

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

private:
    void allocate();
    // The check of the age variable after a load of either form; false
    // with the message in problem.
    bool checkLoaded(bool binary, const char*& problem) const;
    void finishLoad();
    // The binary form's records after the record code.
    void writeRecords(R_OutputStream& out) const;

    bool is_ok = false;
    R_FileStatistics statistics;
    std::vector<std::unique_ptr<R_Variable>> variables;
    std::vector<std::unique_ptr<R_Reference>> references;
    std::vector<std::unique_ptr<R_KnowledgeText>> texts;
    const R_KnowledgeTextFactory* textFactory = nullptr;
    R_GraphRefLines graphLines;
    int var_age_index = -1;
    std::unique_ptr<R_MeasuredVariables> followed_vars;
    std::unique_ptr<R_MeasuredVariables> anamnestic_vars;
    // Only while an XML load runs.
    int loadedVars = 0;
    int loadedRefs = 0;
    int loadedTexts = 0;
    R_XMLErrorReporter* reporter = nullptr;
    mutable std::once_flag digestOnce;
    mutable R_Sha256::Digest digestValue{};
};

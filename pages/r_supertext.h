// R_SuperText: one explanatory text of the knowledge base: an id, a title and
// a meta line for the table of contents, an optional condition and a list of
// typed blocks (R_Text), each with a condition of its own. It loads from the
// content of a "text" element or from its binary record, writes both forms,
// and renders the blocks whose conditions hold for a proband through an
// output device, resolving inserts of other texts by id.
// Block kinds are made by one table in r_supertext.cpp (element name, XML
// code, binary tag, maker); a kind whose maker is not there yet fails the load.
// Invariants: filled once (LoadXML or ReadBinary, precondition "!txt"), then
// read-only; the block list owns the blocks, those that failed included.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "r_equation.h"
#include "r_knowledgetext.h"
#include "r_number.h"
#include "r_string.h"
#include "r_text.h"
#include "r_xmlrecipient.h"

class R_A_Output;
class R_OutputInterface;
class R_Proband;

class R_SuperText : public R_KnowledgeText, public R_XMLRecipient {
public:
    static constexpr int kRecordCode = 48;  // '0'
    // Deepest insert below the page's own text.
    static constexpr int kMaxDepth = 5;

    R_SuperText();
    ~R_SuperText() override;

    // The text as page generation sees it; null when the knowledge file's
    // text is of another kind.
    static const R_SuperText* of(const R_KnowledgeText& text);

    bool LoadXML(const char* textXML, const R_File& file, R_XMLErrorReporter* reporter) override;
    // Reading fails (ok cleared) on a wrong record code, a block count that is
    // not positive or larger than the stream can hold, an unknown block tag or
    // a block that did not read completely; blocks read so far stay.
    void ReadBinary(R_InputStream& in, bool& ok) override;
    void WriteBinary(R_OutputStream& out) const override;
    void WriteXML(R_XMLTextOutput& out, const R_File& file) const override;
    const R_String& Id() const override { return id_; }
    const R_String& Title() const override { return title_; }
    const R_String& Meta() const override { return meta_; }

    // Renders the blocks whose conditions hold; depth 0 brackets the document.
    // An insert renders the text it names one level deeper, unless that text
    // is already being rendered (a cycle) or the depth would pass kMaxDepth;
    // both are reported to log when one is given. False only when depth is
    // beyond kMaxDepth.
    bool Render(const R_File& file, const R_Proband& proband, const R_Number& age, R_OutputInterface& output,
                int depth, R_A_Output* log = nullptr) const;
    // True without a condition; otherwise the condition evaluates and is true.
    bool ConditionHolds(const R_File& file, const R_Proband& proband, const R_Number& age) const;

    const R_Equation& condition() const { return condition_; }
    int blockCount() const { return static_cast<int>(blocks_.size()); }
    const R_Text& block(int i) const { return *blocks_.at(static_cast<size_t>(i)); }

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

    // A new empty block for the XML code (4 to 12) or the binary tag; null for
    // an unknown code or tag, or a kind not built into this program.
    static std::unique_ptr<R_Text> createBlockForCode(int code);
    static std::unique_ptr<R_Text> createBlockForTag(int tag);

private:
    struct Chain;
    bool RenderIn(const R_File& file, const R_Proband& proband, const R_Number& age, R_OutputInterface& output,
                  int depth, const Chain* up, R_A_Output* log) const;
    void ensureEmpty();
    const char* processBlock(int code, const std::string& text, const R_XMLParameters& params);

    R_String id_;
    R_String title_;
    R_String meta_;
    R_Equation condition_;
    std::vector<std::unique_ptr<R_Text>> blocks_;
    bool loaded_ = false;
    // Only while LoadXML runs.
    const R_File* file_ = nullptr;
    R_XMLErrorReporter* reporter_ = nullptr;
    std::string message_;
};

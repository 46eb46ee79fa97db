// R_XMLRecipient: the base of every class filled from XML. A recipient
// registers element paths under small codes right before a parse and frees
// them right after, so one object can run several parses with different
// tables. Paths are the open element names joined by ':' from the document's
// outermost element; a leading '<' names the opening event of that element,
// a leading '>' its closing event, a plain path the element's text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class R_XMLParameters;

class R_XMLRecipient {
public:
    virtual ~R_XMLRecipient() = default;

    // Called once per registered event. text is the element's collected text
    // for a plain path, empty for opening, closing and standalone events. An
    // element text without inner markup arrives with its character references
    // decoded; one with inner markup arrives raw, for a reader of its own.
    // Returns an error text (owned by the recipient, copied by the reader) or
    // nullptr for success.
    virtual const char* process(int code, const std::string& text, const R_XMLParameters& params) = 0;

    // Called when the reader starts collecting the text of an element
    // registered under code. A recipient that would read that text again with
    // a reader of its own may instead return the recipient of that second
    // read: the reader then hands it, in the same pass, the events a reader of
    // the collected text would raise (paths relative to the element's content,
    // attributes of the inner elements only), and raises no event of its own
    // inside the element. The errors those events return are not reported:
    // the content's recipient keeps them. The text event follows as always.
    virtual R_XMLRecipient* contentReader(int code);

    // Creates the table with every entry empty; preconditions "!data", "count > 0".
    void setCodeCount(int count);
    // Stores a copy of the path under index; preconditions
    // "index >= 0 && index < data_count", "data && !data[index]".
    void setCode(int index, std::string_view text);
    // The path under index; preconditions "data", "data[index]" and the range.
    const std::string& getCode(int index) const;
    // The index of the first entry equal to path, or -1 (also without a table).
    int findCode(std::string_view path) const;
    // The same for the path prefix + path (prefix '<' or '>'), without building it.
    int findCode(char prefix, std::string_view path) const;
    // Frees the table; precondition "data".
    void freeCodes();
    bool hasCodes() const { return hasTable_; }
    int getCodeCount() const { return static_cast<int>(data_.size()); }

    // The table of one parse: paths registered under codes 0, 1, ... on
    // construction (preconditions as setCodeCount), freed on destruction.
    class CodeScope {
    public:
        CodeScope(R_XMLRecipient& recipient, std::span<const char* const> paths);
        ~CodeScope() { recipient_.freeCodes(); }
        CodeScope(const CodeScope&) = delete;
        CodeScope& operator=(const CodeScope&) = delete;

    private:
        R_XMLRecipient& recipient_;
    };

private:
    std::vector<std::optional<std::string>> data_;
    bool hasTable_ = false;
};

// R_List: the items of a list variable, each an item text and a value, in
// load order. Values are unique within one list and always defined.
// Forms: XML ("item" elements with a "value" attribute and the text as
// content), binary (type code 7: count, then text and value per item).
// Invariant: the list is loaded once from XML (parseXML asserts it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "r_number.h"
#include "r_string.h"
#include "r_xmlrecipient.h"

class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_List : public R_XMLRecipient {
public:
    static constexpr int kTypeCode = 7;

    int getCount() const { return static_cast<int>(texts_.size()); }
    // Preconditions "index >= 0 && index < count.get()".
    const R_String& getText(int index) const;
    const R_Number& getValue(int index) const;

    // The text of the first item whose value equals x; otherwise, with
    // bestFit, of the item nearest to x (the earliest on a tie); else "".
    const std::string& findText(double x, bool bestFit) const;
    // "" for an undefined number.
    const std::string& findText(const R_Number& number, bool bestFit) const;

    // Loads from the content of a list element (preconditions "textXML" and
    // "!text && !value": once per list). Messages go to reporter (may be
    // nullptr). False, with no items kept, when an item is wrong or duplicate
    // or no item was found.
    bool parseXML(std::string_view textXML, R_XMLErrorReporter* reporter);
    // One element "item" per item.
    void writeXML(R_XMLTextOutput& out) const;
    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

    // Tagged encoding; read follows the ok-flag rule, replaces the items, and
    // fails on a count below 1 (below 0 where mayBeEmpty) or beyond what the
    // stream holds, and on an undefined or duplicate value.
    void read(R_InputStream& in, bool& ok, bool mayBeEmpty = false);
    void write(R_OutputStream& out) const;

private:
    // Appends the item unless its value is undefined or already present.
    bool add(const R_String& text, const R_Number& value);
    void clear();

    std::vector<R_String> texts_;
    std::vector<R_Number> values_;
    bool loaded_ = false;
};

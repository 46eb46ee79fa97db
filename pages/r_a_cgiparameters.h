// R_A_CGIParameters: the parameters of one request, parsed from the path and
// query of its URL (/htm?_page=start&_random=5), and written back into links.
// One object is reused for every request: parse clears what it held.
// Invariants: a known type keeps the first value given to it; at most 1000
// generic pairs are held, in the order given; the page is set at most once
// between clears.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "r_a_parameters.h"

class R_A_CGIParameters : public R_A_Parameters {
public:
    static constexpr int kMaxPairs = 1000;

    char* getSafe(int type, char* buffer, size_t size) const override;
    const std::string& getPage() const override;
    const char* getContext() const override { return context_; }
    bool isDefined(int type) const override;
    const std::string& get(int type) const override;
    int getCount() const override { return static_cast<int>(pairs_.size()); }
    const std::string& getName(int index) const override;
    const std::string& getValue(int index) const override;
    R_Date getToday() const override { return today_; }
    // page?name=value&... with the values percent-encoded (a blank as '+'),
    // each pair followed by '&'; "_t_id" takes textId when it is given. A link
    // that does not fit is cut after its last whole pair and false returned.
    bool buildLink(const char* textId, char* buffer, size_t size) const override;

    // Fills the set from a request's path-and-query text; the context pointer
    // is kept as given. Malformed pieces are skipped.
    void parse(std::string_view text, const char* context);
    // precondition "!page"
    void setPage(std::string_view text);
    // Stores the value only when the type has none yet; precondition
    // "ix >= 0 && ix < R_A_Parameters::_parTypeCount".
    void setValue(int type, std::string_view text);
    // Appends a pair while fewer than 1000 are held.
    void addPair(std::string_view name, std::string_view value);
    void clear();
    // Fills the set with what of request leads back to the same page and
    // child: the path, "_page", "_p_id" and "_graph_width"; on "/temp" and
    // "/xml", whose child travels in the request, also the child's name, sex,
    // birth date, comment and the generic pairs. Commands, request stamps and
    // the fields of a form are left out. The set is cleared first.
    void setNavigation(const R_A_Parameters& request);

    // The name of a known type; precondition
    // "typ >= 0 && typ < R_A_Parameters::_parTypeCount".
    static const char* getTypeName(int type);
    // The first known type whose name equals name without regard to case; -1.
    static int findType(std::string_view name);
    // The whole text percent-encoded (a blank as %20) and a zero byte, never
    // more than size bytes; false when it did not fit whole.
    static bool encodeUrl(std::string_view text, char* buffer, size_t size);

private:
    std::array<std::optional<std::string>, _parTypeCount> values_;
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::optional<std::string> page_;
    const char* context_ = nullptr;
    R_Date today_;
};

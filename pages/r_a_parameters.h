// R_A_Parameters: the parameters of one page request as the page advisor and
// the template interpreter read them: the page, 17 known parameters (names
// beginning with '_'), further name = value pairs and the date of the request.
// R_A_CGIParameters is the implementation that parses a request's query.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "r_date.h"

class R_A_Parameters {
public:
    static constexpr int _parTypeCount = 17;
    // Indices of the known parameters.
    static constexpr int kPId = 0;          // "_p_id", proband id
    static constexpr int kMId = 1;          // "_m_id", measurement id
    static constexpr int kTId = 2;          // "_t_id", text id
    static constexpr int kPName = 3;        // "_p_name"
    static constexpr int kPDob = 4;         // "_p_dob"
    static constexpr int kPSex = 5;         // "_p_sex"
    static constexpr int kPCmt = 6;         // "_p_cmt"
    static constexpr int kMDate = 7;        // "_m_date"
    static constexpr int kMAge = 8;         // "_m_age"
    static constexpr int kMCmt = 9;         // "_m_cmt"
    static constexpr int kCmd = 10;         // "_cmd", command
    static constexpr int kPage = 11;        // "_page"
    static constexpr int kSrch = 12;        // "_srch"
    static constexpr int kOrder = 13;       // "_order"
    static constexpr int kErrorPage = 14;   // "_errorpage"
    static constexpr int kTop = 15;         // "_top"
    static constexpr int kGraphWidth = 16;  // "_graph_width"

    virtual ~R_A_Parameters() = default;

    // The value of a known type made harmless for HTML (" and ' become ~,
    // < and > become ( and ), & becomes ^), at most size - 1 characters and a
    // zero byte; the result points at that zero byte. An undefined or empty
    // value gives the empty text and the buffer itself. Preconditions
    // "index >= 0 && index < R_A_Parameters::_parTypeCount" and "size > 0".
    virtual char* getSafe(int type, char* buffer, size_t size) const = 0;
    // The page text; "" when none is set.
    virtual const std::string& getPage() const = 0;
    // The context given to the last parse (may be null).
    virtual const char* getContext() const = 0;
    // True when the known type has a value; false for a type outside 0..16.
    virtual bool isDefined(int type) const = 0;
    // The value of a known type; precondition "isDefined(par)".
    virtual const std::string& get(int type) const = 0;
    // The generic pairs; preconditions "index >= 0 && index < var_count".
    virtual int getCount() const = 0;
    virtual const std::string& getName(int index) const = 0;
    virtual const std::string& getValue(int index) const = 0;
    // The date of the request.
    virtual R_Date getToday() const = 0;
    // Writes a link to the buffer (here: a copy of textId) and a zero byte,
    // never more than size bytes. False when the link did not fit whole.
    virtual bool buildLink(const char* textId, char* buffer, size_t size) const;

    // "_cmd" is defined and equals name, ASCII letters compared without case.
    bool isCommand(std::string_view name) const;
    // The type is defined and its value reads as a defined number.
    bool isNumber(int type) const;
    // The value read as a number and truncated to an integer; -1 when it is
    // not a number. Precondition "isDefined(par)".
    int getInteger(int type) const;
    // The page equals name, ASCII letters compared without case.
    bool isPage(std::string_view name) const;
};

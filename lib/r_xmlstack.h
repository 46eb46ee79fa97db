// R_XMLStack: the names of the open elements, outermost first, and the element
// path built from them ("p_database:p_record") by which recipients register.
// Invariant: joined() is always the names joined by ':' (kept on push and pop,
// so the reader never builds a path per element).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class R_XMLStack {
public:
    // An empty name is not pushed.
    void push(std::string_view item);
    // Removes the top name; nothing when empty.
    void pop();
    void clear() {
        items_.clear();
        joined_.clear();
    }
    int getCount() const { return static_cast<int>(items_.size()); }
    bool notEmpty() const { return !items_.empty(); }
    // The innermost name; an empty text when the stack is empty.
    const std::string& top() const;
    // The name at level (0 = outermost); precondition "level >= 0 && level < count".
    const std::string& at(int level) const;
    // The lowest level holding item, or -1.
    int find(std::string_view item) const;
    // The names joined by separator, preceded by prefix when it is not 0; an
    // empty text when the stack is empty.
    std::string path(char separator = ':', char prefix = 0) const;
    // path(':') without building it.
    const std::string& joined() const { return joined_; }

private:
    std::vector<std::string> items_;
    std::string joined_;
};

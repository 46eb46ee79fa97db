// R_KeptValues (see r_keptvalues.h): a short list searched by name; a
// proband rarely has more than a few such values.
#include "r_keptvalues.h"

#include <algorithm>

void R_KeptValues::keep(std::string_view name, const R_Number& value) {
    if (!value.isDefined()) return;
    for (Entry& e : entries_)
        if (e.name.str() == name) {
            e.value = value;
            return;
        }
    Entry& e = entries_.emplace_back();
    e.name.set(name);
    e.value = value;
}

void R_KeptValues::drop(std::string_view name) {
    std::erase_if(entries_, [&](const Entry& e) { return e.name.str() == name; });
}

const R_Number* R_KeptValues::find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name.str() == name) return &e.value;
    return nullptr;
}

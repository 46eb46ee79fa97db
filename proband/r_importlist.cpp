// The list of import candidates (see r_importlist.h).
#include "r_importlist.h"

#include "r_a_czconvert.h"
#include "r_assert.h"
#include "r_date.h"
#include "r_importfromtarn2.h"
#include "r_proband.h"
#include "r_sex.h"
#include "r_xmlparser.h"

bool R_ImportList::load(const R_File& file, const std::string& filename, R_XMLErrorReporter* reporter) {
    R_REQUIRE(!filename.empty(), "filename");
    // The reader only appends, so the list is emptied first and then reflects this file alone; a
    // damaged file leaves what was read before the damage.
    clear();
    R_ImportFromTarn2 reader(file, *this);
    R_XMLParser parser(8192, reporter);
    // The parser keeps the bytes of any encoding that isDosEncoding accepts, instead of converting
    // them.
    parser.setKeepAsIs(&R_A_CZConvert::isDosEncoding);
    bool ok = reader.read(parser, filename);
    const std::string& encoding = parser.fileEncoding();
    // Read after the parse, from the encoding the file declared. A file with no declaration counts
    // as DOS, while one declaring UTF-8 gives false.
    dosCodePage_ = encoding.empty() || R_A_CZConvert::isDosEncoding(encoding);
    return ok;
}

void R_ImportList::checkIndex(int index) const {
    R_REQUIRE(index >= 0 && index < getCount(), "index >= 0 && index < count");
}

R_String& R_ImportList::getText(int index, int typ) {
    checkIndex(index);
    return items_[static_cast<size_t>(index)].getText(typ);
}

const R_String& R_ImportList::getText(int index, int typ) const {
    checkIndex(index);
    return items_[static_cast<size_t>(index)].getText(typ);
}

bool R_ImportList::getProband(int index, R_Proband& proband) const {
    checkIndex(index);
    return items_[static_cast<size_t>(index)].readProband(proband);
}

// The candidate's binary form is decoded into a temporary proband over the given file. If it
// cannot be read, both outputs are set to undefined.
void R_ImportList::getSexAndBirth(const R_File& file, int index, int& sex, R_Date& date) const {
    checkIndex(index);
    R_Proband proband(file);
    if (!getProband(index, proband)) {
        sex = r_sex::kUndefined;
        date.setUndefined();
        return;
    }
    sex = proband.getSex();
    date = proband.getDOB();
}

bool R_ImportList::isSelected(int index) const {
    checkIndex(index);
    return items_[static_cast<size_t>(index)].isSelected();
}

void R_ImportList::setSelected(int index, bool flag) {
    checkIndex(index);
    items_[static_cast<size_t>(index)].setSelected(flag);
}

// dosCodePage_ is left as it is; load sets it again after each parse.
void R_ImportList::clear() {
    items_.clear();
    info_.clear();
    skipped_ = 0;
}

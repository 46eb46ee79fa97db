// R_PictureKey: everything on the drawing side that determines the bytes of
// a graph or auxogram picture, as one SHA-256 digest: the kind of block, the
// knowledge base it comes from (its digest), the block's own stored form, the
// child's stored form (sex, date of birth, every value and date) and the age
// at which the child is evaluated. The output device adds the settings that
// shape the picture (R_OutputInterface::ReusePicture), so that equal names
// mean equal pictures.
#pragma once

#include <string>

class R_File;
class R_Number;
class R_Proband;
class R_Text;

class R_PictureKey {
public:
    // The digest's 32 bytes; empty when the knowledge base is not loaded.
    static std::string of(const R_Text& block, const R_File& file, const R_Proband& proband, const R_Number& age);
};

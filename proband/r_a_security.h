// R_A_Security: the record-id codec and access test that the proband
// database and the pages use: a record's index in the database becomes the
// text id that pages carry, and back.
#pragma once

class R_A_Security {
public:
    // Room for any id text and its zero byte.
    static constexpr int kIdTextSize = 32;

    virtual ~R_A_Security() = default;
    // True when access to the key is allowed.
    virtual bool isAllowed(const char* key) const = 0;
    // Writes the id text of index into buffer (kIdTextSize bytes at least);
    // returns its length.
    virtual int idToText(int index, char* buffer) const = 0;
    // The index of an id text, or -1 when the text is no id.
    virtual int textToId(const char* text) const = 0;
};

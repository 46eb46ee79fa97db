// R_A_Security: the record-id codec and access test that the proband
// database and the pages use: a record's key in the database (a number given
// once and never again, see R_A_Database) becomes the text id that pages
// carry, and back. An implementation may mark its ids with what tells one run
// of the program from another, so that an id of another run is no id.
#pragma once

class R_A_Security {
public:
    // Room for any id text and its zero byte.
    static constexpr int kIdTextSize = 32;

    virtual ~R_A_Security() = default;
    // True when access to the key is allowed.
    virtual bool isAllowed(const char* key) const = 0;
    // Writes the id text of a key into buffer (kIdTextSize bytes at least);
    // returns its length.
    virtual int idToText(int index, char* buffer) const = 0;
    // The key of an id text, or -1 when the text is no id (of this run).
    virtual int textToId(const char* text) const = 0;
};

// R_XMLInput: the character source of the XML reader. The reader asks canRead
// before each character and takes the line number before reading it, so that
// a message names the line on which its character stood.
#pragma once

class R_XMLInput {
public:
    virtual ~R_XMLInput() = default;
    // True while another character can be taken.
    virtual bool canRead() const = 0;
    // The next character (precondition "canRead()" where the source checks it).
    virtual char getChar() = 0;
    // The line of the next character; 0 when the source has no lines.
    virtual int getLine() const = 0;
};

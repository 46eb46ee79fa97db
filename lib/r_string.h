// R_String: an owned 8-bit text (Windows-1250 bytes). An empty text is the
// only empty state; c_str() never returns a missing pointer.
// Binary form: type code 1, uint16 length, the bytes.
#pragma once

#include <string>
#include <string_view>

class R_InputStream;
class R_OutputStream;

class R_String {
public:
    static constexpr int kTypeCode = 1;
    static constexpr size_t kMaxEncodedLength = 65535;

    R_String() = default;
    R_String(const char* text) { set(text); }
    R_String(std::string_view text) : text_(text) {}
    R_String(R_InputStream& in, bool& ok) { read(in, ok); }

    // A missing or empty text empties the string and returns result;
    // otherwise copies it and returns true.
    bool set(const char* text, bool result = false);
    bool set(std::string_view text, bool result = false);
    // set, then white-space normalisation; true when something is left,
    // otherwise the string is empty and result is returned.
    bool setTrimmed(std::string_view text, bool result = false);

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }

    void toUpper();
    void toLower();

    bool operator==(const R_String& other) const { return text_ == other.text_; }
    bool operator!=(const R_String& other) const { return text_ != other.text_; }

    // The byte at i; 0 when i is outside the text.
    char charAt(int i) const;
    // Stores c when 0 <= i < length, else does nothing.
    void setCharAt(int i, char c);
    // False on an empty string; true for an empty needle; otherwise whether the
    // needle occurs, the letters of the code page compared without case.
    bool containsNoCase(std::string_view needle) const;

    // Tagged encoding. read follows the ok-flag rule; write marks the stream
    // failed for a text longer than 65535 bytes.
    void read(R_InputStream& in, bool& ok);
    void write(R_OutputStream& out) const;

private:
    std::string text_;
};

// The encoding of an XML file, as its declaration (or a byte order mark)
// tells it, and the conversion of the file's bytes, once, to the system's
// Windows-1250 texts before the reader sees them. A file without a
// declaration is read as its bytes stand, as files always were; what cannot
// be read in the declared encoding, or has no Windows-1250 form, fails with
// a message rather than reaching a page garbled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace r_xml {

// The value of the "encoding" pseudo-attribute (in single or double quotes)
// of the XML declaration that opens the document, after an optional UTF-8
// byte order mark; empty when the document opens with no declaration or
// the declaration names no encoding.
std::string declaredEncoding(std::string_view document);

// The outcome of toWindows1250.
struct Decoding {
    // The encoding as declared, "UTF-8" for a byte order mark without a
    // declaration; empty when the file declares none.
    std::string encoding;
    // Empty when the document is now Windows-1250 (or kept as it stands);
    // otherwise why it is not, and the offset of the byte concerned in the
    // document as it was given.
    std::string error;
    size_t errorAt = 0;
};

// Converts the bytes of an XML file, in place, to Windows-1250 as the file
// declares: UTF-8 (also told by a byte order mark, which is dropped),
// ISO-8859-2 or US-ASCII. A file that declares Windows-1250 or nothing is
// left as it stands, and so is one whose declared encoding keepAsIs accepts
// (the caller converts it; keepAsIs may be nullptr). Fails, the document
// left as it was given, on any other encoding, on a UTF-16 byte order mark,
// on bytes that are not of the declared encoding and on a character that
// Windows-1250 lacks.
Decoding toWindows1250(std::string& document, bool (*keepAsIs)(std::string_view encoding) = nullptr);

}  // namespace r_xml

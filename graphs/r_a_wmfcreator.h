// R_A_WMFCreator: writes a placeable Windows metafile: the 22-byte placeable
// header, the 18-byte metafile header and a stream of records, closed by the
// end-of-file record (function 0).
// State: the records written so far, the file size in words (the metafile
// header's 9 plus every record) and the largest record (at least 8), both
// raised by writeRecord. The file receives everything in close(), which the
// destructor calls when nobody did. A file that could not be created leaves
// the creator not ok: records are still counted, nothing is written, and
// close() reports false.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "r_bufferoutputstream.h"

class R_OutputStream;
class R_FileOutputStream;

class R_A_WMFCreator {
public:
    // Creates fileName and starts the picture of width x height pixels: the
    // records SETMAPMODE (text), SETWINDOWORG (0, 0) and SETWINDOWEXT.
    R_A_WMFCreator(const std::string& fileName, int width, int height);
    // The same into out, which must outlive the creator.
    R_A_WMFCreator(R_OutputStream& out, int width, int height);
    ~R_A_WMFCreator();
    R_A_WMFCreator(const R_A_WMFCreator&) = delete;
    R_A_WMFCreator& operator=(const R_A_WMFCreator&) = delete;

    // False when the file could not be created or a write failed.
    bool isOk() const;
    // Appends a record of one or two 16-bit parameters (each taken modulo 2^16).
    void writeRecord(int function, int p1);
    void writeRecord(int function, int p1, int p2);
    // Writes both headers with the final sizes, the records and the end
    // record; false when anything could not be written. Later calls do nothing
    // and return the first result.
    bool close();

    uint32_t fileSizeWords() const { return fileSizeWords_; }
    uint32_t largestRecordWords() const { return largestRecord_; }

private:
    void start();
    void appendRecord(int function, std::initializer_list<int> params);
    void writeHeaders();

    std::unique_ptr<R_FileOutputStream> file_;
    R_OutputStream* out_ = nullptr;
    int width_;
    int height_;
    R_BufferOutputStream records_;  // the records after the headers
    uint32_t fileSizeWords_ = 9;
    uint32_t largestRecord_ = 8;
    bool closed_ = false;
    bool closeResult_ = false;
};

// The metafile writer: headers, records and the end record.
#include "r_a_wmfcreator.h"

#include "r_bufferoutputstream.h"
#include "r_fileoutputstream.h"
#include "r_outputstream.h"

namespace {
// Written as its low 16-bit word followed by its high word.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kUnitsPerInch = 300;
constexpr int kMetaHeaderWords = 9;
constexpr int kMetaVersion = 0x0300;
constexpr int kSetMapMode = 0x0103;
constexpr int kSetWindowOrg = 0x020B;
constexpr int kSetWindowExt = 0x020C;
constexpr int kMapModeText = 1;
constexpr int kEndOfFile = 0;
}  // namespace

// With an empty fileName, out_ stays null. isOk is then false and close returns false, but the
// records are still counted.
R_A_WMFCreator::R_A_WMFCreator(const std::string& fileName, int width, int height)
    : width_(width), height_(height) {
    if (!fileName.empty()) {
        file_ = std::make_unique<R_FileOutputStream>(fileName, R_FileOutputStream::Mode::Scratch);
        out_ = file_.get();
    }
    // Runs even without a sink, because its records only go into the records_ buffer.
    start();
}

R_A_WMFCreator::R_A_WMFCreator(R_OutputStream& out, int width, int height)
    : out_(&out), width_(width), height_(height) {
    start();
}

R_A_WMFCreator::~R_A_WMFCreator() { close(); }

void R_A_WMFCreator::start() {
    writeRecord(kSetMapMode, kMapModeText);
    // Window records take y before x.
    writeRecord(kSetWindowOrg, 0, 0);                // y, x
    writeRecord(kSetWindowExt, height_, width_);     // y extent first
}

// Once closed, the creator is ok only if close itself succeeded.
bool R_A_WMFCreator::isOk() const { return out_ && out_->isOk() && (!closed_ || closeResult_); }

void R_A_WMFCreator::writeRecord(int function, int p1) { appendRecord(function, {p1}); }

void R_A_WMFCreator::writeRecord(int function, int p1, int p2) { appendRecord(function, {p1, p2}); }

// Records that arrive after close are dropped without changing the counts. A record's size in
// words is 3 (a two-word size plus the function) plus one word per parameter, so SETWINDOWEXT
// takes 5.
void R_A_WMFCreator::appendRecord(int function, std::initializer_list<int> params) {
    if (closed_) return;
    uint32_t size = 3 + static_cast<uint32_t>(params.size());
    fileSizeWords_ += size;
    if (size > largestRecord_) largestRecord_ = size;
    // The 32-bit size is stored as its low word, then its high word.
    records_.writeUInt16(size & 0xFFFF);
    records_.writeUInt16(size >> 16);
    records_.writeUInt16(static_cast<unsigned>(function));
    for (int p : params) records_.writeUInt16(static_cast<unsigned>(p));
}

void R_A_WMFCreator::writeHeaders() {
    // Placeable header: ten 16-bit words and their checksum.
    const unsigned words[10] = {
        kPlaceableKey & 0xFFFF, kPlaceableKey >> 16,   // key
        0,                                            // handle
        0, 0,                                         // bounding box left, top
        static_cast<unsigned>(width_) & 0xFFFF,       // right
        static_cast<unsigned>(height_) & 0xFFFF,      // bottom
        kUnitsPerInch,                                // units per inch
        0, 0,                                         // reserved
    };
    // The checksum is the XOR of the ten preceding words.
    unsigned checksum = 0;
    for (unsigned w : words) {
        out_->writeUInt16(w);
        checksum ^= w;
    }
    out_->writeUInt16(checksum);
    // Metafile header.
    out_->writeUInt16(1);                                           // type: on disk
    out_->writeUInt16(kMetaHeaderWords);                            // header size in words
    out_->writeUInt16(kMetaVersion);                                // version
    // The size covers the 9 metafile header words plus the records, but not the placeable header.
    // The three start records (4 + 5 + 5) and the 3-word end record give 9 + 17 = 26.
    out_->writeInt32(static_cast<int32_t>(fileSizeWords_));        // file size in words
    out_->writeUInt16(0);                                           // number of objects
    out_->writeInt32(static_cast<int32_t>(largestRecord_));        // largest record in words
    out_->writeUInt16(0);                                           // number of parameters
}

bool R_A_WMFCreator::close() {
    if (closed_) return closeResult_;
    // Appended before closed_ is set, since appendRecord ignores calls once it is set.
    appendRecord(kEndOfFile, {});
    closed_ = true;
    // closed_ is set before the sink is checked, so a failed close also returns false on every
    // later call.
    if (!out_ || !out_->isOk()) return closeResult_ = false;
    // The headers need the final size and largest record, so they can only be written now, ahead
    // of the buffered records.
    writeHeaders();
    out_->writeBlock(records_.data());
    closeResult_ = out_->isOk();
    // commit() is evaluated first, so it runs even when writing failed. The result is true only if
    // both the writing and the commit succeed.
    if (file_) closeResult_ = file_->commit() && closeResult_;
    return closeResult_;
}

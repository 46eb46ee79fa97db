// R_XYVar (see r_xyvar.h).
#include "r_xyvar.h"

#include "r_inputstream.h"
#include "r_outputstream.h"

void R_XYVar::assign(const R_XYVar& other) { set(other.getX(), other.getY(), other.getA()); }

void R_XYVar::set(int x, int y, int a) {
    x_.set(x);
    y_.set(y);
    a_.set(a);
}

void R_XYVar::ReadBinary(R_InputStream& in, bool& ok) {
    if (!ok) return;
    if (!in.expectCode(kRecordCode)) {
        ok = false;
        return;
    }
    a_.read(in, ok);
    x_.read(in, ok);
    y_.read(in, ok);
}

void R_XYVar::WriteBinary(R_OutputStream& out) const {
    out.putByte(kRecordCode);
    a_.write(out);
    x_.write(out);
    y_.write(out);
}

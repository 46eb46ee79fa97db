// Test helper: file statistics that know a given list of variable identifiers,
// made by reading their binary record.
#pragma once

#include <initializer_list>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_filestatistics.h"

class TestStatistics : public R_FileStatistics {
public:
    TestStatistics(std::initializer_list<const char*> ids) {
        R_BufferOutputStream out;
        out.putByte(R_FileStatistics::kRecordCode);
        R_Integer(static_cast<int>(ids.size())).write(out);
        R_Integer(0).write(out);
        R_Integer(0).write(out);
        R_String("test.xml").write(out);
        R_String("test").write(out);
        for (const char* id : ids) R_String(id).write(out);
        R_BufferInputStream in(out.data().data(), out.data().size());
        bool ok = true;
        ReadBinary(in, ok);
    }
};

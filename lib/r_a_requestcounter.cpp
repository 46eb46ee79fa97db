// R_A_RequestCounter (see r_a_requestcounter.h).
#include "r_a_requestcounter.h"

#include "r_a_clock.h"
#include "r_crc16.h"

R_A_RequestCounter::R_A_RequestCounter() : R_A_RequestCounter(R_A_Clock::current().localNow()) {}

R_A_RequestCounter::R_A_RequestCounter(const std::tm& now) {
    // The order of the fields is part of the id scheme.
    const int fields[6] = {now.tm_hour, now.tm_mday, now.tm_min, now.tm_mon, now.tm_sec, now.tm_year};
    R_CRC16 crc;
    for (int f : fields) crc.add(static_cast<unsigned char>(f & 0xFF));
    start_ = static_cast<int32_t>(crc.get() & 0xFFFF);
}

bool R_A_RequestCounter::matches(int32_t id) const {
    if (id < 0) return false;
    // The whole low 12 bits: ids with bits 10 and 11 set were never handed out.
    return id / 4096 == start_ && id % 4096 == counter_;
}

// Throughput of the tagged binary encoding, the base of every load and save.
#include <benchmark/benchmark.h>

#include "r_bufferinputstream.h"
#include "r_bufferoutputstream.h"
#include "r_date.h"
#include "r_number.h"
#include "r_string.h"

// Writes 1000 name, number and date triples into one buffer, then reads them back in the same
// order, since each constructor takes the next value from the stream; one ok flag serves all 3000
// reads.
static void BM_EncodeDecodeValues(benchmark::State& state) {
    R_String text("Nov\xe1k Jan");
    R_Number number(123.456);
    R_Date date(5, 3, 2004);
    for (auto _ : state) {
        R_BufferOutputStream out;
        for (int i = 0; i < 1000; ++i) {
            text.write(out);
            number.write(out);
            date.write(out);
        }
        R_BufferInputStream in(out.data().data(), out.data().size());
        bool ok = true;
        for (int i = 0; i < 1000; ++i) {
            R_String s(in, ok);
            R_Number n(in, ok);
            R_Date d(in, ok);
            benchmark::DoNotOptimize(n);
        }
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_EncodeDecodeValues);

static void BM_ParseNumber(benchmark::State& state) {
    for (auto _ : state) {
        R_Number n;
        // The input has spaces at both ends and a comma, so the timing includes whatever trimming
        // and separator handling parseText does.
        benchmark::DoNotOptimize(n.parseText(" 123,456 "));
    }
}
BENCHMARK(BM_ParseNumber);

// Drawing and saving a graph-sized raster picture: 512 x 300 pixels with a
// grid, 10 polylines of 100 points, 7 dashed lines, 20 circles and 300
// characters of text, saved as BMP and as PCX into memory (goal: under 1 ms each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "r_a_bitmapcanvas.h"
#include "r_a_bitmapfont.h"
#include "r_a_bitmapsavebmp.h"
#include "r_a_bitmapsavepcx.h"
#include "r_bufferoutputstream.h"

namespace {
constexpr int kWidth = 512;
constexpr int kHeight = 300;

// Fills the whole canvas with colour 0 first, so every call starts from the same picture, then
// draws the grid, ten polylines, seven long lines, twenty circles and ten rows of text.
void drawGraph(R_A_BitmapCanvas& c) {
    c.fillRect(0, 0, kWidth - 1, kHeight - 1, 0);
    // Vertical grid lines lie 16 pixels apart from x = 20; every fifth one (x = 20, 100, 180, ...)
    // takes 0xFFFF, the rest 0xCCCC.
    for (int x = 20; x < kWidth; x += 16) c.line(x, 10, x, kHeight - 20, 4, x % 80 == 20 ? 0xFFFF : 0xCCCC, 1);
    for (int y = 10; y < kHeight - 20; y += 12) c.line(20, y, kWidth - 10, y, 4, 0xCCCC, 1);
    for (int p = 0; p < 10; ++p) {
        int px = 20, py = 40 + p * 20;
        for (int i = 1; i < 100; ++i) {
            // Integer steps of 4.8 pixels: i = 99 gives 20 + 4752 / 10 = 495, so each polyline
            // stays inside the 512-pixel width.
            int x = 20 + i * 48 / 10;
            int y = 40 + p * 20 + static_cast<int>(15 * std::sin(i * 0.1 + p));
            c.line(px, py, x, y, 2 + p % 2, 0xFFFF, p < 5 ? 1 : 2);
            px = x;
            py = y;
        }
    }
    for (int d = 0; d < 7; ++d) c.line(20, 30 + d * 35, kWidth - 10, 250 - d * 30, 5, 0x7777, 1);
    // Centres run from x = 40 to 477 and from y = 60 to 259, since (k * 37) % 200 stays below 200.
    for (int k = 0; k < 20; ++k) c.circle(40 + k * 23, 60 + (k * 37) % 200, 4, 8);
    std::string text(30, 'x');
    for (int t = 0; t < 10; ++t) {
        // Row t starts at letter t and wraps after Z: for t = 1 the 26th character is 'A' again.
        for (int i = 0; i < 30; ++i) text[static_cast<size_t>(i)] = static_cast<char>('A' + (t + i) % 26);
        c.text(24, 14 + t * 26, 1, R_A_BitmapFont::face(R_A_BitmapFont::kRegular), 0, text);
    }
}

template <class Saver>
void savePicture(const R_A_BitmapCanvas& c, benchmark::State& state) {
    // A new saver and buffer in each call, so their setup is timed with the save; the bytes
    // counter keeps the size of the last save.
    Saver saver;
    saver.setColorByCode(0, "white");
    saver.setColorByCode(1, "black");
    R_BufferOutputStream out;
    if (!c.save(out, saver)) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(out.data().data());
    state.counters["bytes"] = static_cast<double>(out.getLength());
}
}  // namespace

static void BM_DrawGraphPicture(benchmark::State& state) {
    for (auto _ : state) {
        R_A_BitmapCanvas canvas(kWidth, kHeight);
        drawGraph(canvas);
        benchmark::DoNotOptimize(canvas.row(0));
    }
}
BENCHMARK(BM_DrawGraphPicture)->Unit(benchmark::kMicrosecond);

static void BM_SaveBMP(benchmark::State& state) {
    // Drawn once before the loop, so only saving is timed.
    R_A_BitmapCanvas canvas(kWidth, kHeight);
    drawGraph(canvas);
    for (auto _ : state) savePicture<R_A_BitmapSaveBMP>(canvas, state);
}
BENCHMARK(BM_SaveBMP)->Unit(benchmark::kMicrosecond);

static void BM_SavePCX(benchmark::State& state) {
    R_A_BitmapCanvas canvas(kWidth, kHeight);
    drawGraph(canvas);
    for (auto _ : state) savePicture<R_A_BitmapSavePCX>(canvas, state);
}
BENCHMARK(BM_SavePCX)->Unit(benchmark::kMicrosecond);

// UTF-8 of a large text as the page writer makes it, a piece of 64K units at a time into one
// buffer: markup that is all ASCII, and texts with a letter beyond ASCII every few words.
#include <benchmark/benchmark.h>

#include "Afx.h"

#include <string>

namespace {

std::u16string Text(bool bAscii)
{
    // Lines of a deep menu: mostly indentation, then a tag and a short text.
    std::u16string line(150, u' ');
    line += bAscii ? u"<li><a href=\"./p1.html\">Item 12345</a></li>\r\n" : u"<li><a href=\"./p1.html\">Caf\u00E9 \u20AC \U0001F600</a></li>\r\n";
    std::u16string text;
    while (text.size() < (size_t(64) << 20))
        text += line;
    return text;
}

void BM_AppendUtf8(benchmark::State& state)
{
    const std::u16string text = Text(state.range(0) != 0);
    constexpr size_t kPiece = size_t(1) << 16;
    std::string out;
    out.reserve(4 * kPiece);
    for (auto _ : state) {
        for (size_t at = 0; at < text.size(); at += kPiece) {
            out.clear();
            CString::AppendUtf8(text.data() + at, std::min(kPiece, text.size() - at), out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}

} // namespace

// range(0): 1 all ASCII, 0 a few letters beyond it on every line.
BENCHMARK(BM_AppendUtf8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

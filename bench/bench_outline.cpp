// A menu imported from an outline, as `menu --import` does it: the outline read, then the
// object's stored data rewritten with the new item list and loaded. Three levels, 1,000 to
// 100,000 entries: time per entry should not grow with the menu (see the fitted complexity).
#include <benchmark/benchmark.h>

#include "MenuOutline.h"

#include <string>

extern "C" CExtensionObject* CreateExtensionObject();
extern "C" void DeleteExtensionObject(CExtensionObject* pObject);

namespace {

std::string MakeOutline(int entries)
{
    std::string s;
    for (int i = 0; i < entries; ++i)
        s += std::string(static_cast<size_t>(i % 3), '\t') + "Entry " + std::to_string(i) + "\t./page" +
             std::to_string(i) + ".html\n";
    return s;
}

void BM_ImportOutline(benchmark::State& state)
{
    const std::string text = MakeOutline(static_cast<int>(state.range(0)));
    CExtensionObject* o = CreateExtensionObject();
    for (auto _ : state)
        ReplaceObjectMenu(*o, ReadOutline(text));
    DeleteExtensionObject(o);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportOutline)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

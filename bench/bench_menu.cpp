// Markup and store-and-load of menus of growing size; compare time per item across sizes.
// Reading every link by index runs beside the markup of the same menu, shallow and in chains
// 100 deep: compare the two times.
#include <benchmark/benchmark.h>

#include "SitewrightExtension.h"

namespace {

// A menu of n items: top-level entries of ten children, each child with nine leaves.
void FillMenu(CSitewrightExtension& o, int n)
{
    o.m_arrMenuItems.RemoveAll();
    int made = 0;
    while (made < n) {
        CMenuItem& top = o.m_arrMenuItems.AddNew();
        top.m_strText.Format(u"Section %d", made);
        top.m_strUrl = u"https://example.org/section";
        ++made;
        for (int c = 0; c < 10 && made < n; ++c) {
            CMenuItem& child = top.m_arrChildren.AddNew();
            child.m_strText = u"Caf\u00E9 & more";
            child.m_strUrl = u"file:///home/user/docs/page.pdf";
            ++made;
            for (int l = 0; l < 9 && made < n; ++l) {
                CMenuItem& leaf = child.m_arrChildren.AddNew();
                leaf.m_strText = u"Leaf item";
                ++made;
            }
        }
    }
}

// Chains of 100 items, each the only sub-item of the one before.
void FillChains(CSitewrightExtension& o, int n)
{
    o.m_arrMenuItems.RemoveAll();
    CMenuItemArray* list = nullptr;
    for (int made = 0; made < n; ++made) {
        if (made % 100 == 0)
            list = &o.m_arrMenuItems;
        CMenuItem& item = list->AddNew();
        item.m_strText.Format(u"Item %d", made);
        item.m_strUrl = u"https://example.org/item";
        list = &item.m_arrChildren;
    }
}

// range(1): 0 the three-level menu, 1 chains 100 deep.
void Fill(CSitewrightExtension& o, const benchmark::State& state)
{
    if (state.range(1))
        FillChains(o, static_cast<int>(state.range(0)));
    else
        FillMenu(o, static_cast<int>(state.range(0)));
}

void BM_GetHtml(benchmark::State& state)
{
    CSitewrightExtension o;
    Fill(o, state);
    for (auto _ : state) {
        CString html = o.GetHtml(u"");
        benchmark::DoNotOptimize(html.GetLength());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every link read and written back by index, in order, as a host that rewrites links does.
void BM_Links(benchmark::State& state)
{
    CSitewrightExtension o;
    Fill(o, state);
    for (auto _ : state) {
        const int n = o.GetURLCount();
        for (int i = 0; i < n; ++i) {
            CString url = o.GetURL(i);
            o.SetURL(i, url);
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StoreAndLoad(benchmark::State& state)
{
    CSitewrightExtension o;
    Fill(o, state);
    CSitewrightExtension target;
    for (auto _ : state) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            o.Serialize(ar);
            ar.Close();
        }
        file.Seek(0, CFile::begin);
        CArchive ar(&file, CArchive::load);
        target.Serialize(ar);
        benchmark::DoNotOptimize(target.m_arrMenuItems.GetSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_GetHtml)->ArgsProduct({{1000, 10000, 100000}, {0}})->Args({100000, 1})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Links)->Args({100000, 0})->Args({100000, 1})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreAndLoad)->ArgsProduct({{1000, 10000, 100000}, {0}})->Unit(benchmark::kMillisecond);

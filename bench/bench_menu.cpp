// Markup and store-and-load of menus of growing size; compare time per item across sizes.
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

void BM_GetHtml(benchmark::State& state)
{
    CSitewrightExtension o;
    FillMenu(o, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CString html = o.GetHtml(u"");
        benchmark::DoNotOptimize(html.GetLength());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StoreAndLoad(benchmark::State& state)
{
    CSitewrightExtension o;
    FillMenu(o, static_cast<int>(state.range(0)));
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

BENCHMARK(BM_GetHtml)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreAndLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The General page in its sheet on big menus, on Qt's offscreen platform: the time to open
// the sheet (the tree filled), then to close it with OK (the tree read back into the menu,
// then destroyed) or with Escape (destroyed only). Menus are flat or three levels deep;
// "edited" moves the first entry to the end before OK, so that every row after it shifts.
// Compare close_per_open within a run, and open_ms between builds. BM_GeneralPageMove presses
// Down once on the first entry of a three-level menu, a branch of 101 items: move_per_1000 is
// the move against the same move on 1,000 items in the same run, and should stay near 1.
#include <benchmark/benchmark.h>

#include "AfxWin.h"
#include "31782-general.h"
#include "GeneralPage.h"
#include "PropertySheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>

namespace {

enum Shape { kFlat, kDeep };
enum Close { kOk, kOkEdited, kEscape };

CMenuItemArray MakeMenu(int n, Shape shape)
{
    CMenuItemArray items;
    for (int made = 0; made < n;) {
        CMenuItem& top = items.AddNew();
        top.m_strText.Format(u"Section %d", made);
        top.m_strUrl = u"./section.html";
        ++made;
        // Deep: ten children under each entry, nine leaves under each child.
        for (int c = 0; shape == kDeep && c < 10 && made < n; ++c) {
            CMenuItem& child = top.m_arrChildren.AddNew();
            child.m_strText.Format(u"Child %d", made);
            child.m_strUrl = u"./child.html";
            child.m_bExpanded = c % 2;
            ++made;
            for (int l = 0; l < 9 && made < n; ++l) {
                CMenuItem& leaf = child.m_arrChildren.AddNew();
                leaf.m_strText.Format(u"Leaf %d", made);
                ++made;
            }
        }
    }
    return items;
}

void EnsureApplication()
{
    static CWinApp* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        TdEnsureGuiApplication();
        return new CWinApp(u"TierdropHost", u"tierdrop-host");
    }();
    (void)app;
}

// Runs one sheet: returns the seconds to open it and to close it; a step given runs once the
// page is open, before the close, and its seconds go to *pStep.
std::pair<double, double> RunSheet(const CMenuItemArray& menu, Close close,
                                   const std::function<void(CGeneralPage&)>& step = {}, double* pStep = nullptr)
{
    CGeneralPage page;
    page.m_arrItems = menu;
    CPropertySheet sheet(u"Bench");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&page);
    QElapsedTimer clock;
    double open = 0;
    std::function<void()> whenOpen = [&] {
        // The sheet's own loop runs once the page is made and shown.
        if (!page.GetSafeHwnd() || !QApplication::activeModalWidget()) {
            QTimer::singleShot(0, whenOpen);
            return;
        }
        open = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (close == kOkEdited) {
            HTREEITEM first = page.m_tree.GetChildItem(page.m_hRoot);
            page.MoveItem(first, page.m_hRoot, TVI_LAST, FALSE);
        }
        if (step) {
            clock.restart();
            step(page);
            QApplication::processEvents(); // the view laid out and painted again
            *pStep = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        }
        clock.restart();
        sheet.PressButton(close == kEscape ? PSBTN_CANCEL : PSBTN_OK);
    };
    QTimer::singleShot(0, whenOpen);
    clock.start();
    sheet.DoModal();
    const double closed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (close != kEscape && page.m_arrItems.GetSize() != menu.GetSize())
        return {-1, -1};
    return {open, closed};
}

// open_ms and what_ms, the means over the runs of the seconds summed, and what_per_open.
void SetCounters(benchmark::State& state, double open, const std::string& what, double seconds)
{
    const double runs = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open / runs * 1e3;
    state.counters[what + "_ms"] = seconds / runs * 1e3;
    state.counters[what + "_per_open"] = seconds / open;
}

void BM_GeneralPage(benchmark::State& state, Shape shape, Close close)
{
    EnsureApplication();
    const CMenuItemArray menu = MakeMenu(static_cast<int>(state.range(0)), shape);
    double open = 0, closed = 0;
    for (auto _ : state) {
        const auto [o, c] = RunSheet(menu, close);
        if (o < 0) {
            state.SkipWithError("the page did not store the menu");
            return;
        }
        state.SetIterationTime(o + c);
        open += o;
        closed += c;
    }
    SetCounters(state, open, "close", closed);
}

// The Down button on the first entry, as a user presses it.
void PressDownOnFirst(CGeneralPage& page)
{
    page.m_tree.SelectItem(page.m_tree.GetChildItem(page.m_hRoot));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MOVE_DOWN, BN_CLICKED), 0);
}

double SecondsToMove(const CMenuItemArray& menu, double* pOpen = nullptr)
{
    double move = 0;
    const auto [open, closed] = RunSheet(menu, kEscape, PressDownOnFirst, &move);
    (void)closed;
    if (pOpen)
        *pOpen = open;
    return move;
}

void BM_GeneralPageMove(benchmark::State& state)
{
    EnsureApplication();
    static const double reference = [] {
        const CMenuItemArray small = MakeMenu(1000, kDeep);
        double sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += SecondsToMove(small);
        return sum / 5;
    }();
    const CMenuItemArray menu = MakeMenu(static_cast<int>(state.range(0)), kDeep);
    double open = 0, moved = 0;
    for (auto _ : state) {
        double o = 0;
        const double m = SecondsToMove(menu, &o);
        state.SetIterationTime(m);
        open += o;
        moved += m;
    }
    SetCounters(state, open, "move", moved);
    state.counters["move_per_1000"] = moved / static_cast<double>(state.iterations()) / reference;
}

const bool kRegistered = [] {
    const std::pair<const char*, Shape> shapes[] = {{"flat", kFlat}, {"deep", kDeep}};
    const std::pair<const char*, Close> closes[] = {{"ok", kOk}, {"ok_edited", kOkEdited}, {"escape", kEscape}};
    for (const auto& [shapeName, shape] : shapes)
        for (const auto& [closeName, close] : closes)
            benchmark::RegisterBenchmark((std::string("BM_GeneralPage/") + shapeName + "/" + closeName).c_str(),
                                         BM_GeneralPage, shape, close)
                ->Arg(1000)
                ->Arg(10000)
                ->Arg(100000)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GeneralPageMove/deep/down", BM_GeneralPageMove)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

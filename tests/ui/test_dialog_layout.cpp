// The dialogs as a person reads them, from their pictures: group box titles on the frame line
// with the controls clear below, labels level with the text of the field they name, one-line
// labels that stay on one line, and only the window buttons a template asks for.
#include "31781-style.h"
#include "31782-general.h"
#include "31784-menu-item.h"
#include "MenuItemDialog.h"
#include "SelectPageDialog.h"
#include "SitewrightExtension.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTabBar>

#include <optional>
#include <string>

using namespace tdtest;

namespace {

// A window's picture, read in the window's own (logical) coordinates.
struct Picture {
    QImage image;
    qreal scale = 1;

    explicit Picture(QWidget* window)
    {
        QApplication::processEvents();
        image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        scale = image.devicePixelRatio();
    }
    QRect Pixels(const QRect& r) const
    {
        return QRect(qRound(r.left() * scale), qRound(r.top() * scale), qRound(r.width() * scale),
                     qRound(r.height() * scale)) &
               image.rect();
    }
    // Text ink: dark and without colour (the frames are lighter, the colour swatches coloured).
    bool Ink(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        const int lo = std::min({qRed(c), qGreen(c), qBlue(c)}), hi = std::max({qRed(c), qGreen(c), qBlue(c)});
        return hi < 110 && hi - lo < 40;
    }
    // The rows of ink inside r (logical), in picture rows; nullopt when there is none.
    std::optional<std::pair<int, int>> InkRows(const QRect& r) const
    {
        const QRect p = Pixels(r);
        int top = -1, bottom = -1;
        for (int y = p.top(); y <= p.bottom(); ++y)
            for (int x = p.left(); x <= p.right(); ++x)
                if (Ink(x, y)) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        if (top < 0)
            return std::nullopt;
        return std::make_pair(top, bottom);
    }
    int InkRight(const QRect& r) const
    {
        const QRect p = Pixels(r);
        int right = -1;
        for (int y = p.top(); y <= p.bottom(); ++y)
            for (int x = p.left(); x <= p.right(); ++x)
                if (Ink(x, y))
                    right = std::max(right, x);
        return right;
    }
};

QWidget* LabelOf(QWidget* window, const QString& text)
{
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->text() == text && l->parentWidget() == window && !l->isHidden())
            return l;
    ADD_FAILURE() << "no label " << text.toStdString();
    return nullptr;
}

// Each visible group box: the frame's top line runs through the middle of the title, and no
// other control reaches into the title's row.
void ExpectGroupBoxesDrawnOnTheirTitle(QWidget* window, int groups)
{
    const Picture pic(window);
    int seen = 0;
    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (g->parentWidget() != window || !g->isVisible())
            continue;
        ++seen;
        SCOPED_TRACE(g->title().toStdString());
        const QRect box = g->geometry();
        const int line = g->fontMetrics().height();
        const QRect band(box.left(), box.top(), box.width(), line);
        const auto title = pic.InkRows(band);
        ASSERT_TRUE(title) << "no title in the group's top row";
        // The frame: the first row right of the title that differs from the background there.
        const QRect right = pic.Pixels(QRect(0, box.top(), box.right() - 4, box.height()));
        const int from = pic.InkRight(band) + qRound(6 * pic.scale);
        ASSERT_LT(from, right.right());
        const QRgb background = pic.image.pixel((from + right.right()) / 2, right.top());
        int frame = -1;
        for (int y = right.top(); y < right.top() + qRound(line * pic.scale) && frame < 0; ++y) {
            int differ = 0;
            for (int x = from; x <= right.right(); ++x)
                differ += std::abs(qGray(pic.image.pixel(x, y)) - qGray(background)) > 20;
            if (differ * 10 >= (right.right() - from + 1) * 9)
                frame = y;
        }
        ASSERT_GE(frame, 0) << "no frame line in the title's row";
        EXPECT_GT(frame, title->first);
        EXPECT_LT(frame, title->second);
        EXPECT_LE(std::abs(2 * frame - title->first - title->second), qRound(4 * pic.scale))
            << "frame row " << frame << ", title rows " << title->first << " to " << title->second;
        for (QObject* o : window->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (!c || c == g || c->isWindow() || !c->isVisible() || qobject_cast<QGroupBox*>(c))
                continue;
            const QRect r = c->geometry();
            if (box.contains(r.center())) {
                EXPECT_FALSE(r.intersects(band)) << "control " << c->property(TD_CONTROL_ID_PROPERTY).toInt();
            }
        }
    }
    EXPECT_EQ(seen, groups);
}

struct Level {
    const char* label;
    int field; // 0: the label alone, which must stay on one line
};

// A label's text sits level with its field's text (cap tops within a pixel or two), and a
// label that is one line of text is drawn on one line.
void ExpectLabelsLevel(QWidget* window, std::initializer_list<Level> levels)
{
    const Picture pic(window);
    for (const Level& l : levels) {
        SCOPED_TRACE(l.label);
        QWidget* label = LabelOf(window, QString::fromUtf8(l.label));
        if (!label)
            continue;
        const auto text = pic.InkRows(label->geometry());
        ASSERT_TRUE(text);
        const int lineHeight = qRound(label->fontMetrics().height() * pic.scale);
        EXPECT_LT(text->second - text->first, lineHeight) << "the label wraps";
        if (!l.field)
            continue;
        QWidget* field = Control(window, l.field);
        ASSERT_NE(field, nullptr);
        // The field's text, left of a combo box's arrow and inside its frame.
        const QRect f = field->geometry();
        const auto fieldText = pic.InkRows(QRect(f.left() + 3, f.top() + 2, f.width() * 2 / 3, f.height() - 4));
        ASSERT_TRUE(fieldText);
        EXPECT_LE(std::abs(text->first - fieldText->first), qRound(2 * pic.scale))
            << "label text from row " << text->first << ", field text from row " << fieldText->first;
    }
}

// The page of a sheet that holds the control, once it is made.
QWidget* PageWith(QWidget* sheet, int id)
{
    for (QWidget* w : sheet->findChildren<QWidget*>())
        if (w->property(TD_CONTROL_ID_PROPERTY).toInt() == id && w->parentWidget() != sheet)
            return w->parentWidget();
    return nullptr;
}

} // namespace

TEST(DialogLayout, GroupBoxesAndLabelsGeometry)
{
    {
        CMenuItemDialog dlg;
        dlg.m_strText = u"Item1";
        OnNextModal([](QWidget* w) {
            ExpectGroupBoxesDrawnOnTheirTitle(w, 3);
            ExpectLabelsLevel(w, {{"Te&xt:", IDC_TEXT}, {"&Link To:", IDC_LINK_TYPE}, {"&Page:", IDC_PAGE}, {"&Target:", IDC_TARGET}});
            Key(w, Qt::Key_Escape);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    CSitewrightExtension object;
    OnNextModal([](QWidget* sheet) {
        ExpectGroupBoxesDrawnOnTheirTitle(PageWith(sheet, IDC_TREE), 1);
        sheet->findChild<QTabBar*>()->setCurrentIndex(1);
        QWidget* style = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (style = PageWith(sheet, IDC_FONT_NAME)) && style->isVisible(); }));
        ExpectGroupBoxesDrawnOnTheirTitle(style, 2); // the trigger button's group is hidden
        ExpectLabelsLevel(style, {{"Font:", IDC_FONT_NAME},
                                  {"Size:", IDC_FONT_SIZE},
                                  {"Style:", IDC_FONT_STYLE},
                                  {"Padding Left:", IDC_PADDING_LEFT},
                                  {"Padding Right:", IDC_PADDING_RIGHT},
                                  {"Padding Top:", IDC_PADDING_TOP},
                                  {"Padding Bottom:", IDC_PADDING_BOTTOM},
                                  {"Animation:", IDC_ANIMATION},
                                  {"Background:", 0},
                                  {"Text:", 0},
                                  {"Background hover:", 0},
                                  {"Text Hover:", 0}});
        Key(sheet, Qt::Key_Escape);
    });
    object.Properties(nullptr);
}

// The title bar offers what the template's style asks for: the link dialog closes only, the
// page picker can also be maximised (it is resizable), neither minimised.
TEST(DialogLayout, WindowButtonsFollowTheTemplate)
{
    const auto flagsOf = [](CDialog& dlg) {
        Qt::WindowFlags flags;
        OnNextModal([&](QWidget* w) {
            flags = w->windowFlags();
            Key(w, Qt::Key_Escape);
        });
        dlg.DoModal();
        return flags;
    };
    CMenuItemDialog link;
    const Qt::WindowFlags linkFlags = flagsOf(link);
    EXPECT_TRUE(linkFlags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(linkFlags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(linkFlags & Qt::WindowMaximizeButtonHint);
    CXmlDocument site;
    CSelectPageDialog picker;
    picker.m_pSiteTree = &site;
    const Qt::WindowFlags pickerFlags = flagsOf(picker);
    EXPECT_TRUE(pickerFlags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(pickerFlags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(pickerFlags & Qt::WindowMaximizeButtonHint);
}

// The General page where its template puts each control, inside the sheet, and its picture.
#include "GeneralPage.h"
#include "PropertySheet.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace tdtest;

TEST(GeneralPage, GeometryAndPicture)
{
    CGeneralPage page;
    for (const char16_t* text : {u"Home", u"Products", u"Contact"}) {
        CMenuItem item;
        item.m_strText = item.m_strTextCopy = text;
        page.m_arrItems.Add(item);
    }
    CPropertySheet sheet(u"Menu Properties");
    sheet.AddPage(&page);
    OnNextModal([&](QWidget* w) {
        ExpectTemplateGeometry(WidgetOf(page), CGeneralPage::IDD);
        SavePicture(w, QStringLiteral("general-page"));
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

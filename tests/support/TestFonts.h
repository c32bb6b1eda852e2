#pragma once
// Fonts made for the tests, so that what a test lists does not depend on the machine's fonts.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TdTest {

// A minimal outline font: every glyph is a filled square. A symbol font maps its characters
// in the private-use range U+F020..F0FF through the symbol encoding, as symbol fonts do, and
// marks the symbol code page. The vendor (four letters) is the font's foundry.
QByteArray MakeOutlineFont(const QString& family, bool symbol = false, const char* vendor = "TDTS");
// A bitmap (BDF) font of one size, 8 x 13 pixels per character, covering Latin-1.
QByteArray MakeBitmapFont(const QString& family);
// Adds the font to the application's fonts; returns the families Qt found in it.
QStringList AddFont(const QByteArray& data);

} // namespace TdTest

#pragma once
// Text between the platform's CString (UTF-16) and Qt's QString; for the platform's sources only.
#include "CString.h"

#include <QString>

inline QString TdToQString(const CString& s)
{
    return QString::fromUtf16(s.GetString(), s.GetLength());
}

inline QString TdToQString(const WCHAR* psz)
{
    return psz ? QString::fromUtf16(psz) : QString();
}

inline CString TdFromQString(const QString& s)
{
    return CString(std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())));
}

/*
 * Builds expected archive bytes by hand and runs callbacks against an in-memory archive, so that a
 * test can compare what Store returns with the Put functions' output and feed the same bytes to
 * Load.
 */
#pragma once
// Byte forms written by hand, for comparing what the archive writes.
#include "Afx.h"

#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

inline void PutLe(Bytes& b, unsigned long long v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

inline void PutInt(Bytes& b, long long v) { PutLe(b, static_cast<unsigned long long>(v), 4); }
inline void PutCount(Bytes& b, unsigned long n)
{
    // 0xFFFF marks the long form, so that value itself already needs it: FF FF, then FF FF 00 00.
    if (n < 0xFFFF) {
        PutLe(b, n, 2);
    } else {
        PutLe(b, 0xFFFF, 2);
        PutLe(b, n, 4);
    }
}
// Unicode marker form: FF, FFFE, then the length, then UTF-16LE units.
inline void PutString(Bytes& b, std::u16string_view s)
{
    b.push_back(0xFF);
    PutLe(b, 0xFFFE, 2);
    if (s.size() < 255) {
        // Lengths stop at 254 here, since 0xFF announces a wider length.
        b.push_back(static_cast<BYTE>(s.size()));
    } else if (s.size() < 0xFFFE) {
        b.push_back(0xFF);
        PutLe(b, s.size(), 2);
    } else {
        b.push_back(0xFF);
        PutLe(b, 0xFFFF, 2);
        PutLe(b, s.size(), 4);
    }
    for (char16_t u : s)
        PutLe(b, u, 2);
}

inline Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        write(ar);
        // Closing flushes the archive's buffer into the file before Data() is read.
        ar.Close();
    }
    return f.Data();
}

inline void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile f(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&f, CArchive::load);
    read(ar);
}

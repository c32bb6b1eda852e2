#pragma once
// Basic types of the platform the module is written against.
#include <cstddef>
#include <cstdint>

// What libtdplatform.so exports. The module is built with hidden symbols, so its declarations
// of the platform's functions and classes must say that they come from outside: the same
// attribute serves the library that defines them and the code that calls them.
#define TDAPI __attribute__((visibility("default")))

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using COLORREF = DWORD;
using UINT_PTR = std::uintptr_t;
using LPARAM = std::intptr_t;
using WPARAM = std::uintptr_t;

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
    LONG x;
    LONG y;
};

using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};

// Handles are opaque pointers, shared between host and module through libtdplatform.
struct TdModule;
struct TdGdiObject;
struct TdDeviceContext;
struct TdWindow;
struct TdResourceEntry;
using HMODULE = TdModule*;
using HINSTANCE = HMODULE;
using HGDIOBJ = TdGdiObject*;
using HBITMAP = TdGdiObject*;
using HFONT = TdGdiObject*;
using HDC = TdDeviceContext*;
using HWND = TdWindow*;
using HRSRC = const TdResourceEntry*;
using HGLOBAL = const void*;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Integer resource identifiers travel in the pointer, as on the original platform.
inline LPCWSTR MAKEINTRESOURCEW(UINT id) { return reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(id & 0xFFFF)); }
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<UINT_PTR>(p) >> 16) == 0; }

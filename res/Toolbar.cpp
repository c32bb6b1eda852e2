#include "Resources.h"

#include <array>

namespace {

// The toolbar picture, top row first: three bars over a block with a downward notch.
constexpr const char* kPicture[16] = {
    "................",
    "................",
    ".#############..",
    "................",
    ".#############..",
    "................",
    ".#############..",
    "................",
    "..###########...",
    "..###########...",
    "..###.....###...",
    "..####...####...",
    "..#####.#####...",
    "..###########...",
    "................",
    "................",
};

constexpr DWORD kHeader = 40;
constexpr DWORD kPixels = 16 * 16 * 3;

constexpr void PutDword(std::array<BYTE, kHeader + kPixels>& b, size_t at, DWORD v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
    b[at + 2] = static_cast<BYTE>(v >> 16);
    b[at + 3] = static_cast<BYTE>(v >> 24);
}

constexpr std::array<BYTE, kHeader + kPixels> MakeBitmap()
{
    std::array<BYTE, kHeader + kPixels> b{};
    PutDword(b, 0, kHeader); // biSize
    PutDword(b, 4, 16);      // biWidth
    PutDword(b, 8, 16);      // biHeight: positive, rows stored bottom-up
    b[12] = 1;               // biPlanes
    b[14] = 24;              // biBitCount
    // biCompression BI_RGB, biSizeImage 0, resolution 0, no colour table
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            BYTE v = kPicture[row][col] == '#' ? 0x4C : 0xFF;
            size_t at = kHeader + static_cast<size_t>((15 - row) * 16 + col) * 3;
            b[at] = b[at + 1] = b[at + 2] = v; // blue, green, red
        }
    return b;
}

constexpr auto kBitmap = MakeBitmap();

} // namespace

const BYTE* const g_resToolbar = kBitmap.data();
const DWORD g_resToolbarSize = kHeader + kPixels;

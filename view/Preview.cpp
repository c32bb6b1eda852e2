#include "SitewrightExtension.h"

void CSitewrightExtension::Draw(HDC, const RECT*) {}

void CSitewrightExtension::GetMinimumSize(int& nWidth, int& nHeight)
{
    nWidth = 10;
    nHeight = 10;
}

int CSitewrightExtension::ScaleTo96(int nValue, int nDpi)
{
    return nDpi == 96 ? nValue : MulDiv(nValue, 96, nDpi);
}

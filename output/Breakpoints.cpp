#include "SitewrightExtension.h"

void CSitewrightExtension::LoadBreakpointData(int, int) {}

CString CSitewrightExtension::GetBreakPointCSS(int, int, int, int)
{
    return CString();
}

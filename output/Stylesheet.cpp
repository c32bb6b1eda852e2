#include "SitewrightExtension.h"

CString CSitewrightExtension::GetCSS()
{
    return CString();
}

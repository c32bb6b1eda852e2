#include "SitewrightExtension.h"

CString CSitewrightExtension::GetHeaderHtml()
{
    return CString();
}

CString CSitewrightExtension::GetDocumentReadyScript()
{
    return CString();
}

void CSitewrightExtension::IncludeResource(CStringArray&) {}

void CSitewrightExtension::IncludeFonts(CStringArray&) {}

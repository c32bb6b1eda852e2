#include "SitewrightExtension.h"

// The property sheet is not built yet; the object stays as it is.
void CSitewrightExtension::Properties(HWND) {}

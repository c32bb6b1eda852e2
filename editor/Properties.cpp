#include "Properties.h"

// The property sheet is not built yet; the object stays as it is.
BOOL EditProperties(HWND, CMenuItemArray&, CMenuStyle&, CXmlDocument&)
{
    return FALSE;
}

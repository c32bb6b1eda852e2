/*
 * Lists the module's embedded resources, keyed by number or by string, with their bytes and sizes.
 */
#include "Resources.h"
#include "ResourceFiles.h"

const TdResourceEntry g_resourceTable[] = {
    {RESOURCE_TYPE_BITMAP, nullptr, IDB_TOOLBAR, nullptr, g_resToolbar, g_resToolbarSize},
    {0, u"JS", 0, u"JQUERY.DLMENU.JS", g_resDlmenu, g_resDlmenuSize},
    {0, u"JS", 0, u"MODERNIZR.CUSTOM.JS", g_resModernizr, g_resModernizrSize},
    TD_RESOURCE_FILES
};
// Taken from the array itself, so rows from TD_RESOURCE_FILES count too.
const size_t g_resourceCount = sizeof g_resourceTable / sizeof g_resourceTable[0];

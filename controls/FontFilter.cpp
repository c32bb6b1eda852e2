/*
 * Screens one enumerated font per call; a null record is refused.
 */
#include "FontFilter.h"

BOOL IsListedFont(const LOGFONTW* lplf, DWORD dwFontType)
{
    if (!lplf || dwFontType != TRUETYPE_FONTTYPE || lplf->lfCharSet == SYMBOL_CHARSET)
        return FALSE;
    return lplf->lfFaceName[0] != u'@';
}

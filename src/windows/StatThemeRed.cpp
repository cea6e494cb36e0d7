/*
 * Builds the red statistics look; a hue of 360 degrees equals 0.
 */
#include "windows/StatThemeRed.h"

StatThemeRed::StatThemeRed()
    : StatTheme({"StatThemeRed", {360, 14, 100}, {360, 34, 50}, "red-divider"})
{
}

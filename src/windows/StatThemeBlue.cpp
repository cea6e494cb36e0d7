/*
 * Builds the blue statistics look from its hue, saturation and brightness.
 */
#include "windows/StatThemeBlue.h"

StatThemeBlue::StatThemeBlue()
    : StatTheme({"StatThemeBlue", {200, 20, 98}, {199, 62, 50}, "blue-divider"})
{
}

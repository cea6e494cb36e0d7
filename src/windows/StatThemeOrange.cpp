/*
 * Builds the orange statistics look from its hue, saturation and brightness.
 */
#include "windows/StatThemeOrange.h"

StatThemeOrange::StatThemeOrange()
    : StatTheme({"StatThemeOrange", {33, 30, 98}, {24, 42, 46}, "orange-divider"})
{
}

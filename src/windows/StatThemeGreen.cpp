/*
 * Builds the green statistics look from its hue, saturation and brightness.
 */
#include "windows/StatThemeGreen.h"

StatThemeGreen::StatThemeGreen()
    : StatTheme({"StatThemeGreen", {137, 14, 98}, {130, 27, 44}, "green-divider"})
{
}

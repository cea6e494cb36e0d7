/*
 * Builds the default statistics look, with barely saturated near-grey colours.
 */
#include "windows/StatThemeDefault.h"

StatThemeDefault::StatThemeDefault()
    : StatTheme({"StatThemeDefault", {223, 6, 97}, {231, 23, 50}, "default-divider"})
{
}

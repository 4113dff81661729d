/*
 * Holds the settings dialog's layout as one constant table and its length, with no logic of its
 * own. The ids tie the interactive rows to the dialog procedure, which fills, enables and answers
 * them by id.
 */
#include "dialog/dialog_template.h"

#include "dialog/settings_dialog.h"
#include "platform/dialog_controls.h"

namespace {
using K = DialogControlKind;
}  // namespace

// A row gives id, kind and text, then left, top, width and height: OK spans x 113 to 163 and y 230
// to 244. Labels share the id -1 because the dialog procedure never addresses them. The folder
// button's "Button1" is replaced by Settings.BGPath when the dialog opens.
const DialogTemplateControl DialogTemplate[] = {
    {IdOk, K::DefaultButton, "OK", 113, 230, 50, 14, true},
    {IdCancel, K::Button, "Cancel", 167, 230, 50, 14, true},
    {IdHelp, K::Button, "Help", 219, 230, 50, 14, true},
    {IdWebButton, K::Button, GossamireWebAddress, 113, 208, 156, 14, true},
    {IdShadowCheck, K::CheckBox, "Butterflies Cast Shadows On Background", 206, 184, 146, 10, true},
    {IdCountScroll, K::ScrollBar, nullptr, 206, 103, 156, 11, false},
    {-1, K::Text, "Number Of Butterflies", 250, 93, 68, 8, false},
    {-1, K::Text, "Five", 206, 114, 14, 8, false},
    {-1, K::Text, "Too Many", 329, 114, 33, 8, false},
    {IdSizeScroll, K::ScrollBar, nullptr, 206, 132, 156, 11, false},
    {-1, K::Text, "Average Butterfly Size", 249, 121, 70, 8, false},
    {-1, K::Text, "Small", 206, 143, 18, 8, false},
    {-1, K::Text, "Big", 351, 143, 13, 8, false},
    {IdPicture, K::Picture, nullptr, 7, 7, 183, 268, false},
    {-1, K::Text, "Download additional butterflies from the website:", 116, 198, 152, 8, false},
    {IdMixList, K::DropDown, nullptr, 276, 53, 86, 62, true},
    {IdSpeciesList, K::DropDown, nullptr, 206, 78, 157, 93, true},
    {-1, K::Text, "Butterflies To Display:", 206, 55, 69, 8, false},
    {-1, K::Text, "Specific Butterfly To Display:", 206, 68, 91, 8, false},
    {IdBackdropList, K::DropDown, nullptr, 270, 9, 93, 116, true},
    {-1, K::Text, "Background Image:", 206, 11, 63, 8, false},
    {IdFolderButton, K::Button, "Button1", 206, 33, 157, 14, true},
    {-1, K::Text, "Path To Load Random Background Images From:", 206, 24, 158, 8, false},
    {IdSpeedScroll, K::ScrollBar, nullptr, 206, 161, 156, 11, false},
    {-1, K::Text, "Butterfly Flight Speed", 250, 150, 68, 8, false},
    {-1, K::Text, "Slow", 206, 172, 16, 8, false},
    {-1, K::Text, "Realistic", 335, 172, 30, 8, false},
};

// Taken here, where the array's bound is known; the header declares it without one, so sizeof
// cannot be used on it elsewhere.
const size_t DialogTemplateCount = sizeof DialogTemplate / sizeof DialogTemplate[0];

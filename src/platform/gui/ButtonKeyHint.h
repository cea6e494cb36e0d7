#pragma once

class QAbstractButton;

// Adds the key that presses the button (its shortcut, else the Alt key of its underlined
// letter) to its tip and its description, so that the mouse's tip and a screen reader both
// tell it. Call once, after the button's text, tip and description are set.
void rq_announceButtonKey(QAbstractButton &button);

#pragma once

class QLineEdit;

// Names the clear button of a field that shows one: Qt draws it as an icon and leaves it without
// a name, so that assistive technologies would read a nameless button.
void rq_nameClearButton(QLineEdit &field);

#pragma once

class QComboBox;
class QLabel;
class QString;
class QWidget;

// What a screen reader is told of the settings dialog's controls where Qt's own accessible
// objects fall short on Linux: Qt names an editable combo box by its text and shows a label with
// a link as plain text.
namespace murivo {

// The combo box is named by its accessible name (its label's text), its text is its value. Before
// the widget is first shown.
void NameComboByLabel(QComboBox& combo);

// The label with one link is a link: named by its text, pressing it activates the link.
void PresentAsLink(QLabel& label);

// The widget's accessible name and description; a null string leaves that one as it is.
void SetAccessibleTexts(QWidget& widget, const QString& name, const QString& description);

} // namespace murivo

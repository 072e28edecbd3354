#include "ui/AccessibleControls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QtGui/qtguiglobal.h>
#include <QtWidgets/qtwidgetsglobal.h>

// The Qt built for Windows here has no accessibility: there the controls keep Qt's defaults.
#if QT_CONFIG(accessibility)
#include <QAccessible>
#include <QAccessibleWidget>
#endif

namespace murivo {

#if QT_CONFIG(accessibility)
namespace {

// An editable combo box: its list and its field as children, as Qt's own object has them.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QObject*> children = Children();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child == nullptr ? -1 : static_cast<int>(Children().indexOf(child->object()));
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    QList<QObject*> Children() const {
        QList<QObject*> children{Combo()->view()};
        if (Combo()->lineEdit() != nullptr)
            children << Combo()->lineEdit();
        return children;
    }
};

// QAccessibleWidget is also the action interface: pressing is the one action here.
class LinkLabel : public QAccessibleWidget {
public:
    explicit LinkLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QTextDocumentFragment::fromHtml(Label()->text()).toPlainText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction())
            return;
        const QString text = Label()->text();
        const int start = text.indexOf(QStringLiteral("href=\"")) + 6;
        const QString href =
            QTextDocumentFragment::fromHtml(text.mid(start, text.indexOf(u'"', start) - start))
                .toPlainText();
        Q_EMIT Label()->linkActivated(href);
    }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

// Puts `presentation` in place of the object Qt made (or would make) for its widget; the widget
// is not shown yet, so no screen reader has seen the old one.
void Present(QWidget& widget, QAccessibleInterface* presentation) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QAccessible::registerAccessibleInterface(presentation);
}

} // namespace

void NameComboByLabel(QComboBox& combo) {
    Present(combo, new NamedComboBox(&combo));
}

void PresentAsLink(QLabel& label) {
    Present(label, new LinkLabel(&label));
}

void SetAccessibleTexts(QWidget& widget, const QString& name, const QString& description) {
    if (!name.isNull())
        widget.setAccessibleName(name);
    if (!description.isNull())
        widget.setAccessibleDescription(description);
}
#else
void NameComboByLabel(QComboBox&) {}
void PresentAsLink(QLabel&) {}
void SetAccessibleTexts(QWidget&, const QString&, const QString&) {}
#endif

} // namespace murivo

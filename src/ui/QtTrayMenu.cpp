#include "ui/QtTrayMenu.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include "text/TranslatedText.h"

namespace murivo {

namespace {

bool Shown(const TrayMenuItem& row) {
    return row.flags == TrayMenuItem::kMfString || row.flags == TrayMenuItem::kMfSeparator;
}

// The menu's texts carry no mnemonics: an ampersand is shown as it is. The rows hold the
// program's own texts, shown in the user's language.
QString Label(const TrayMenuItem& row) {
    return TranslatedSource(row.text.c_str()).replace(QLatin1Char('&'), QLatin1String("&&"));
}

bool SameShape(const QList<QAction*>& actions, const std::vector<const TrayMenuItem*>& rows) {
    if (actions.size() != static_cast<qsizetype>(rows.size()))
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QAction* action = actions[static_cast<qsizetype>(i)];
        const bool separator = rows[i]->flags == TrayMenuItem::kMfSeparator;
        if (action->isSeparator() != separator || CommandIdOf(action) != rows[i]->cmdId)
            return false;
    }
    return true;
}

} // namespace

void FillQtMenu(QMenu& menu, const std::vector<TrayMenuItem>& rows) {
    std::vector<const TrayMenuItem*> shown;
    for (const TrayMenuItem& row : rows) {
        if (Shown(row))
            shown.push_back(&row);
    }
    const QList<QAction*> actions = menu.actions();
    if (SameShape(actions, shown)) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            QAction* action = actions[static_cast<qsizetype>(i)];
            const QString label =
                shown[i]->flags == TrayMenuItem::kMfString ? Label(*shown[i]) : QString();
            // An unchanged label is left alone: setting it makes the menu lay itself out anew.
            if (!action->isSeparator() && action->text() != label)
                action->setText(label);
        }
        return;
    }
    menu.clear();
    for (const TrayMenuItem* row : shown) {
        QAction* action = row->flags == TrayMenuItem::kMfSeparator ? menu.addSeparator()
                                                                   : menu.addAction(Label(*row));
        action->setData(QVariant::fromValue(row->cmdId));
    }
}

std::uint32_t CommandIdOf(const QAction* action) {
    return action == nullptr ? 0 : action->data().value<std::uint32_t>();
}

} // namespace murivo

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "settings/DataStore.h"

namespace murivo {

// The settings dialog's logic apart from its widgets: the folder list in its sorted order, the
// test for a folder listed twice, what OK stores and what became of the autostart record.
// CSetWallPaperDlg shows the list and the messages and drives this on its own store.
class SettingsEditor {
public:
    // Whether folder `a` goes before folder `b` in the list (both as the store keeps them).
    using FolderOrder = std::function<bool(const std::string& a, const std::string& b)>;
    // The record that starts the program at log-on: add (true when it was written) and remove
    // (true when none is left), RegisterAutoStart and UnregisterAutoStart in the program.
    struct AutoStartRecord {
        std::function<bool()> add;
        std::function<bool()> remove;
    };

    enum class AddOutcome { kAdded, kNameRefused, kAlreadyListed };
    struct AddResult {
        AddOutcome outcome = AddOutcome::kAdded;
        FolderNameProblem problem = FolderNameProblem::kNone; // why a name was refused
        std::size_t row = 0;                                  // where an added folder went
    };

    // What the dialog's controls hold when OK is pressed.
    struct Choices {
        std::string intervalLabel; // a label of the interval table, or the text typed
        bool random = false;
        bool setupOnStart = false;
        bool startOnBooting = false;
    };
    enum class AutoStartOutcome {
        kAsChosen,
        kNotSet,     // the record could not be written: stored as off
        kNotCleared, // the record could not be removed: stored as on
    };

    SettingsEditor(CDataStore& store, FolderOrder order, AutoStartRecord autoStart);

    // Reads the store afresh and lists its folders in order.
    void Load();
    const std::vector<std::string>& Folders() const { return m_folders; }
    // Lists a folder at its sorted place, unless the settings file cannot keep its name or the
    // list already holds it.
    AddResult AddFolder(const std::string& folder);
    // A row out of range does nothing.
    void RemoveFolder(std::size_t row);
    // One folder reached by two names counts as listed: equal canonical paths, or (on a file
    // system that ignores letter case, or through a bind mount) the same directory on disk.
    bool IsFolderListed(const std::string& folder) const;

    // OK's first step: the list and the choices go into the store, and the autostart record is
    // made or removed; the stored switch says what really is.
    AutoStartOutcome Apply(const Choices& choices);
    // OK's second step: writes the store; false when it could not (its m_saveError says why).
    bool Save();

private:
    std::size_t InsertSorted(const std::string& folder);

    CDataStore& m_store;
    FolderOrder m_order;
    AutoStartRecord m_autoStart;
    std::vector<std::string> m_folders;
};

} // namespace murivo

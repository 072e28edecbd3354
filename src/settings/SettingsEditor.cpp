#include "settings/SettingsEditor.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace murivo {

namespace {

std::filesystem::path Canonical(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::weakly_canonical(FolderPath(folder), ec);
    return ec ? FolderPath(folder).lexically_normal() : path;
}

bool SameFolder(const std::string& a, const std::string& b) {
    const std::filesystem::path ca = Canonical(a);
    const std::filesystem::path cb = Canonical(b);
    if (ca == cb)
        return true;
    std::error_code ec;
    return std::filesystem::equivalent(ca, cb, ec) && !ec;
}

} // namespace

SettingsEditor::SettingsEditor(CDataStore& store, FolderOrder order, AutoStartRecord autoStart)
    : m_store(store), m_order(std::move(order)), m_autoStart(std::move(autoStart)) {}

void SettingsEditor::Load() {
    m_store.Load();
    m_folders.clear();
    std::string folder;
    for (int i = 0; i < m_store.m_nFolderCount; ++i) {
        if (m_store.GetFolder(i, folder))
            InsertSorted(folder);
    }
}

std::size_t SettingsEditor::InsertSorted(const std::string& folder) {
    std::size_t row = 0;
    while (row < m_folders.size() && !m_order(folder, m_folders[row]))
        ++row;
    m_folders.insert(m_folders.begin() + static_cast<std::ptrdiff_t>(row), folder);
    return row;
}

SettingsEditor::AddResult SettingsEditor::AddFolder(const std::string& folder) {
    AddResult result;
    result.problem = CheckFolderName(folder);
    if (result.problem != FolderNameProblem::kNone) {
        result.outcome = AddOutcome::kNameRefused;
        return result;
    }
    if (IsFolderListed(folder)) {
        result.outcome = AddOutcome::kAlreadyListed;
        return result;
    }
    result.row = InsertSorted(folder);
    return result;
}

void SettingsEditor::RemoveFolder(std::size_t row) {
    if (row < m_folders.size())
        m_folders.erase(m_folders.begin() + static_cast<std::ptrdiff_t>(row));
}

bool SettingsEditor::IsFolderListed(const std::string& folder) const {
    for (const std::string& listed : m_folders) {
        if (SameFolder(listed, folder))
            return true;
    }
    return false;
}

SettingsEditor::AutoStartOutcome SettingsEditor::Apply(const Choices& choices) {
    m_store.m_folders = m_folders;
    m_store.m_nFolderCount = static_cast<int>(m_folders.size());
    m_store.SetIntervalTypeByLabel(choices.intervalLabel);
    m_store.m_bRandom = choices.random;
    m_store.m_bSetupOnStart = choices.setupOnStart;
    if (choices.startOnBooting) {
        m_store.m_bStartOnBooting = m_autoStart.add();
        return m_store.m_bStartOnBooting ? AutoStartOutcome::kAsChosen : AutoStartOutcome::kNotSet;
    }
    m_store.m_bStartOnBooting = !m_autoStart.remove();
    return m_store.m_bStartOnBooting ? AutoStartOutcome::kNotCleared : AutoStartOutcome::kAsChosen;
}

bool SettingsEditor::Save() {
    return m_store.Save();
}

} // namespace murivo

#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace murivo {

// Every text the program shows, but the interval labels (settings/IntervalTable.h).
enum class TextId {
    // The tray icon's menu, in menu order; the first row is one of the two.
    kTrayPause,
    kTrayResume,
    kTraySettings,
    kTrayNext,
    kTrayPrevious,
    kTrayNavigate,
    kTrayUpdate,
    kTrayExit,
    // The tray icon's tip; also the menu entry's comment and the executable's description.
    kTrayTip,
    kTrayScanProgress, // the tip while a scan runs; %1: the pictures found so far
    // Shown when no notification area takes the icon.
    kNoTraySummary,
    kNoTrayBody,
    // Shown at a start without the settings dialog when there are no folders, or no pictures in
    // them; the action opens the settings dialog.
    kNoFoldersSummary,
    kNoFoldersBody,
    kNoPicturesSummary,
    kNoPicturesBody, // %1: the folders, %2: the file types
    kOpenSettingsAction,
    // The settings dialog (IDD_SETWALLPAPER_DIALOG), its folder chooser and its messages.
    kSettingsTitle,
    kSettingsOk,
    kSettingsCancel,
    kSettingsFolders,
    kSettingsAddFolder,
    kSettingsDeleteFolder,
    kSettingsStartOnBooting,
    kSettingsInterval,
    kSettingsOptions,
    kSettingsRandom,
    kSettingsSetupOnStart,
    kBrowseTitle,
    kFolderAlreadyListed,
    kFolderNameLineBreak,
    kFolderNameEdgeBlank,
    kFolderNameNul,
    kAutoStartNotSet,
    kAutoStartNotCleared,
    kSettingsNotSaved, // %1: the file, %2: one of the reasons below
    kSaveWriteFailed,
    kSaveNotAFile,
    kSaveUnreadable,
    kSaveTooLarge,
    kSaveReadOnly,
    kSaveBadValue,
    // The navigation window (IDD_WALLNAVI_DIALOG).
    kNaviTitle,
    kNaviNext,
    kNaviPrevious,
    kNaviNextNote,
    kNaviPreviousNote,
    // The strings of res/murivo.rc's STRINGTABLE, shown as they stand in every language: the
    // start-up failure comes before any translation is loaded, the others are the program's name.
    kStartupFailure,
    kFrameTitle,
    kAppTitle,
};

struct TextRow {
    TextId id;
    const char* source; // Korean (or the program's name), UTF-8
    // Its string in res/murivo.rc's STRINGTABLE (res/MurivoResource.h), not translated; 0 for
    // a text that is shown translated.
    std::uint32_t resourceId = 0;
};

// The translation context of every text of the table (res/translations/murivo_en.ts).
inline constexpr const char* kTextContext = "Texts";

// The rows in the order of TextId.
std::span<const TextRow> TextRows();

// The text in Korean, UTF-8.
const char* SourceText(TextId id);

// The text in Korean as UTF-16, for the interfaces that take wide text.
std::u16string Utf16Text(TextId id);

} // namespace murivo

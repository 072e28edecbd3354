/*
 * Drives a SettingsEditor the way a settings dialog would: load, change the folder list, apply the
 * choices, save. The fixture joins a real settings file, a CDataStore and an editor whose two
 * autostart callbacks are counted and can be told to fail. One test follows the folder list
 * through a chain of edits; the other checks that the stored autostart flag matches what the
 * callbacks achieved, not merely what was asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "TestFolder.h"
#include "settings/DataStore.h"
#include "settings/SettingsEditor.h"

namespace {

using murivo::SettingsEditor;
using Folders = std::vector<std::string>;
using Add = SettingsEditor::AddOutcome;

// The editor must keep the order it is given: here the reverse of the bytes' order.
bool Descending(const std::string& a, const std::string& b) {
    // The folders share one parent path, so their last letter decides: c, b, a.
    return a > b;
}

// The settings file names folders a and c; the disk also has b.
class SettingsEditorTest : public ::testing::Test {
protected:
    // Members are built in this order and each needs earlier ones: ini uses dir, store uses ini,
    // editor uses store. Keep the order when adding fields.
    TestFolder dir;
    std::filesystem::path ini = dir / "murivo.ini";
    std::string a = dir.Mkdir("a").string();
    std::string b = dir.Mkdir("b").string();
    std::string c = dir.Mkdir("c").string();
    CDataStore store{ini};
    int adds = 0;
    int removes = 0;
    bool addSucceeds = true;
    bool removeSucceeds = true;
    // The callbacks capture the fixture and read the flags when called, so a test can change the
    // outcome after the editor is built.
    SettingsEditor editor{store,
                          &Descending,
                          {[this] {
                               ++adds;
                               return addSucceeds;
                           },
                           [this] {
                               ++removes;
                               return removeSucceeds;
                           }}};

    void SetUp() override {
        dir.Write("murivo.ini", "[WallPaper]\nFOLDER CNT=2\nFolder 00=" + a + "\nFolder 01=" + c +
                                    "\nIntervalType=1\nRandom=0\nStartOnBooting=0\n"
                                    "SetupOnStart=0\n");
        // The editor was built before this file was written, so the content gets in only here.
        editor.Load();
    }
};

TEST_F(SettingsEditorTest, FoldersGoToTheirPlaceAndOneFolderIsListedOnce) {
    // The file lists a before c; the given order turns them round.
    ASSERT_EQ(editor.Folders(), (Folders{c, a}));
    struct Step {
        std::string folder;
        Add outcome;
        murivo::FolderNameProblem problem;
        Folders listed;
    };
    // The steps share one editor, so each expected list builds on the one before it.
    std::vector<Step> steps = {
        {b, Add::kAdded, murivo::FolderNameProblem::kNone, {c, b, a}},
        {b, Add::kAlreadyListed, murivo::FolderNameProblem::kNone, {c, b, a}},
        {(dir / "b" / ".." / "b").string(),
         Add::kAlreadyListed,
         murivo::FolderNameProblem::kNone,
         {c, b, a}},
        {b + "\nx", Add::kNameRefused, murivo::FolderNameProblem::kLineBreak, {c, b, a}},
        {" " + b, Add::kNameRefused, murivo::FolderNameProblem::kEdgeBlank, {c, b, a}},
        // A folder that is gone now may still be listed: the scan skips it.
        {(dir / "gone").string(),
         Add::kAdded,
         murivo::FolderNameProblem::kNone,
         {(dir / "gone").string(), c, b, a}},
        {(dir / "gone" / ".." / "gone").string(),
         Add::kAlreadyListed,
         murivo::FolderNameProblem::kNone,
         {(dir / "gone").string(), c, b, a}},
    };
    // A link to a listed folder names that folder (where the system lets a user make links).
    std::error_code ec;
    // The error_code form does not throw when the system refuses the link; the step is then left
    // out.
    std::filesystem::create_directory_symlink(dir / "a", dir / "link to a", ec);
    if (!ec)
        steps.push_back({(dir / "link to a").string(), Add::kAlreadyListed,
                         murivo::FolderNameProblem::kNone, steps.back().listed});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.folder);
        const SettingsEditor::AddResult result = editor.AddFolder(step.folder);
        EXPECT_EQ(result.outcome, step.outcome);
        EXPECT_EQ(result.problem, step.problem);
        EXPECT_EQ(editor.Folders(), step.listed);
        if (step.outcome == Add::kAdded) {
            EXPECT_EQ(editor.Folders().at(result.row), step.folder);
        }
    }

    // The list is gone, c, b, a: removing row 1 drops c and leaves rows 0 to 2, so row 3 must
    // change nothing.
    editor.RemoveFolder(1);
    editor.RemoveFolder(3); // past the end
    EXPECT_EQ(editor.Folders(), (Folders{(dir / "gone").string(), b, a}));
    // Loading again, as the dialog does when it opens, shows what the file holds.
    editor.Load();
    // Nothing was saved, so the edits above are gone.
    EXPECT_EQ(editor.Folders(), (Folders{c, a}));
}

TEST_F(SettingsEditorTest, OkStoresTheChoicesAndTheAutostartRecordAsItReallyIs) {
    using Outcome = SettingsEditor::AutoStartOutcome;
    // When adding fails the flag is stored as false though true was wanted; when removing fails it
    // stays true, because the record is still there.
    const struct {
        bool wanted, addSucceeds, removeSucceeds;
        Outcome outcome;
        bool stored;
        int adds, removes;
    } cases[] = {
        {true, true, true, Outcome::kAsChosen, true, 1, 0},
        {true, false, true, Outcome::kNotSet, false, 1, 0},
        {false, true, true, Outcome::kAsChosen, false, 0, 1},
        {false, true, false, Outcome::kNotCleared, true, 0, 1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.wanted << t.addSucceeds << t.removeSucceeds);
        // Called again by hand because the previous case saved its own folders: this rewrites the
        // file and reloads the editor.
        SetUp();
        adds = removes = 0;
        addSucceeds = t.addSucceeds;
        removeSucceeds = t.removeSucceeds;
        // Row 0 is c, so the list goes from c, a to b, a.
        editor.RemoveFolder(0);
        editor.AddFolder(b);
        EXPECT_EQ(editor.Apply({"10분", true, true, t.wanted}), t.outcome);
        EXPECT_EQ(adds, t.adds);
        EXPECT_EQ(removes, t.removes);
        ASSERT_TRUE(editor.Save());

        // A second store reads the file afresh, so the checks see what was saved and not what the
        // editor holds in memory.
        CDataStore saved(ini);
        saved.Load();
        EXPECT_EQ(saved.m_folders, (Folders{b, a}));
        EXPECT_EQ(saved.m_nFolderCount, 2);
        EXPECT_EQ(saved.m_nIntervalType, 3);
        EXPECT_TRUE(saved.m_bRandom);
        EXPECT_TRUE(saved.m_bSetupOnStart);
        EXPECT_EQ(saved.m_bStartOnBooting, t.stored);
    }
}

} // namespace

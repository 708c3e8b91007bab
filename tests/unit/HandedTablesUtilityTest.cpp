/*
 * Both folders get the same two callers at RecNos 3 and 8, and SetUp frees each module's Meibo
 * object so a run has to make and free its own. Utility::DataPath points at an empty temporary
 * folder while a test runs. TearDown requires that folder to stay empty, both modules to stay out
 * of global reach and MeiboTable to stay null. Each test also requires that the box recorder saw
 * no boxes.
 */
#include "BoxRecorder.h"
#include "tests/support/OwnTables.h"
#include "tests/support/SqlRows.h"
#include "utility/start/UtilFolders.h"
#include "utility/tables/Maintenance.h"
#include "utility/tables/TableSafety.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// The utility's optimisation and repair work on the folder of the data module they are handed, not
// on the program-wide tables or the utility's data folder.

namespace {

class HandedTablesUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The utility's own data folder is elsewhere: nothing may land there.
        Utility::DataPath = Elsewhere.path() + QStringLiteral("/");
        for (TOwnTables* Tables : {&Mine, &Other}) {
            Tables->AddEntry(3, QStringLiteral("03-1111-1111"), QStringLiteral("三"));
            Tables->AddEntry(8, QStringLiteral("03-2222-2222"), QStringLiteral("八"));
            Tables->Module.FreeMeiboTable(); // a run makes its own table object
        }
    }
    void TearDown() override
    {
        Utility::DataPath.clear();
        // Any file landing here would mean a run wrote to the utility's data folder instead of its
        // module's.
        EXPECT_TRUE(QDir(Elsewhere.path()).isEmpty());
        EXPECT_TRUE(Mine.OutOfGlobalReach() && Other.OutOfGlobalReach());
        EXPECT_EQ(MeiboTable, nullptr);
    }
    static QStringList Entries(const TOwnTables& Tables)
    {
        return SqlRows(Tables.Folder + MeiboFileName, "SELECT RecNo, NameKanji FROM Meibo ORDER BY RecNo");
    }

    QTemporaryDir Elsewhere;
    TOwnTables Mine;
    TOwnTables Other;
    TBoxRecorder Boxes;
};

} // namespace

TEST_F(HandedTablesUtilityTest, TheOptimisationRenumbersTheTableOfItsModuleOnly)
{
    // Optimising Mine renumbers 3 and 8 to 0 and 1 while Other keeps 3 and 8. The Meibo object the
    // run made is freed again.
    EXPECT_EQ(Utility::OptimizeTable(Mine.Module, TDataTable::Meibo, true), Utility::TOptimizeResult::Done);
    EXPECT_EQ(Entries(Mine), (QStringList{QStringLiteral("0|三"), QStringLiteral("1|八")}));
    EXPECT_EQ(Entries(Other), (QStringList{QStringLiteral("3|三"), QStringLiteral("8|八")}));
    EXPECT_EQ(Mine.Module.Meibo(), nullptr) << "the run frees the table object it made";
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(HandedTablesUtilityTest, TheRepairKeepsItsCopyInTheFolderOfItsModule)
{
    TTable::TSalvageCount Rows;
    // The repair salvages both rows of Other and keeps its backup under Other's folder, with no
    // backup folder appearing in Mine's. It leaves the numbering as it was.
    EXPECT_EQ(Utility::RepairTable(Other.Module, TDataTable::Meibo, {}, &Rows), Utility::TRepairResult::Done);
    EXPECT_EQ(Rows.Saved, 2);
    EXPECT_TRUE(QFileInfo::exists(Other.Folder + RepairBackupFolder + MeiboFileName));
    EXPECT_FALSE(QFileInfo::exists(Mine.Folder + RepairBackupFolder));
    EXPECT_EQ(Entries(Other), (QStringList{QStringLiteral("3|三"), QStringLiteral("8|八")}));
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

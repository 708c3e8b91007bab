/*
 * Runs the export window twice, once over an empty set of its own tables and once over a set with
 * one call, each handed in as the module. Over the empty set, the no-data box appears and the hook
 * never runs. Over the other, the hook runs once and the list reports one row.
 */
#include "main/settings/Settings.h"
#include "tests/support/OwnTables.h"
#include "tests/support/ScriptedBoxes.h"
#include "transfer/export/FExport.h"
#include "transfer/export/RHFELst.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// "テキストファイル出力" looks for rows in the tables of the module it is handed, and so does the list
// it opens.

TEST(FExportTablesTest, TheListOpensOnlyOverATableOfTheHandedModuleThatHasRows)
{
    TOwnTables Mine;
    TOwnTables Empty;
    Mine.AddCall(0, QStringLiteral("03-1111-1111"));
    Settings = TSettings();
    SettingsPath = Mine.Folder;
    {
        QFile Ini(SettingsFileName());
        ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
        // Source 0 with one layout item enables btnList.
        Ini.write("[FILE EXPORT]\nSource=0\nRecvHisLayout1=2\n");
    }
    QList<int> Opened;
    // Records the source and the list's row count each time a list is opened.
    FileExportHooks().ShowList = [&](QWidget*, int Source, const TExportLayout&, const QStringList&) {
        TRecvHisFileExportList List({Mine.Module, ::Settings, Mine.Folder});
        List.show();
        Opened << Source << List.Pages().TotalRows;
    };

    for (TOwnTables* Tables : {&Empty, &Mine}) {
        TScriptedBoxes Boxes;
        TFileExport Window(Tables->Module, ::Settings);
        Window.show();
        ASSERT_TRUE(Window.btnList->isEnabled());
        QTest::mouseClick(Window.btnList, Qt::LeftButton);
        EXPECT_EQ(Boxes.Texts(),
                  Tables == &Empty ? QStringList{QStringLiteral("着信対応履歴ファイルにはデータが登録されていません  ")}
                                   : QStringList());
        // Neither run leaves the module's history table open.
        EXPECT_EQ(Tables->Module.RecvHisOpenCount(), 0);
    }
    EXPECT_EQ(Opened, (QList<int>{ExportSourceHistory, 1})) << "once, over the table with the call, which it lists";
    EXPECT_TRUE(Mine.OutOfGlobalReach() && Empty.OutOfGlobalReach());

    FileExportHooks() = {};
    Settings = TSettings();
    SettingsPath.clear();
}

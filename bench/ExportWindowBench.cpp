// The directory's text export of 100,000 entries as the export list window runs it: "出力(&E)" of
// TAddMeiboFileExportList with every item, the header and quotes on, numbers hyphenated through the
// hyphenation library of the program folder, the file prompt and the boxes answered from a script.
#include "DirectoryRows.h"
#include "WindowBenchMain.h"
#include "directory/Dashrule.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/msg/CoreMessage.h"
#include "platform/ui/FilePrompt.h"
#include "platform/ui/MessageBox.h"
#include "transfer/export/AMFELst.h"
#include "transfer/export/ExportItems.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Directory rows written once before timing; the check after each click expects at least 100 bytes
// of output per row.
constexpr int Rows = 100000;

void BM_DirectoryExportThroughTheWindow(benchmark::State& State)
{
    QTemporaryDir Dir;
    const QString Folder = Dir.path() + QStringLiteral("/");
    // The window reads these globals, and all of them point at the temporary folder. DMVxRelvo16
    // is cleared at the end so it is not left pointing at the destroyed module.
    Settings = TSettings();
    Settings.DataPath = Folder;
    SettingsPath = Folder;
    TDMVxRelvo16 Module(Folder, Folder);
    DMVxRelvo16 = &Module;
    Module.CreateRecvHisTable();
    Module.CreateMeiboTable();
    (void)Module.OpenMeibo();
    {
        TTableTransaction Transaction(*MeiboTable);
        for (int RecNo = 0; RecNo < Rows; ++RecNo)
            AppendDirectoryRow(*MeiboTable, RecNo, RecNo, Rows);
        Transaction.Commit();
    }
    TExportSettings& Export = ExportSettings();
    Export = {};
    Export.Source = ExportSourceMeibo;
    Export.Range = 2;
    Export.Type = 1;
    Export.OutHeader = true;
    Export.BindDblQuote = true;
    Export.EditTelHyphen = true;
    TExportLayout Layout;
    for (int I = 0; I < ExportItemCount; ++I)
        Layout.append({I + 1, I});
    const QString Target = Folder + QStringLiteral("Meibo.txt");
    for (auto _ : State) {
        State.PauseTiming();
        // The previous iteration's file is removed, so the size check sees only this run's output.
        QFile::remove(Target);
        // "Export all?", then the summary takes its default.
        qputenv("VX_MSGBOX_ANSWERS", "Yes");
        qputenv("VX_FILEDIALOG_ANSWERS", QFile::encodeName(Target));
        // The answer queues are reset after the variables change, so each iteration's window reads
        // its answers afresh.
        ResetMessageBoxAnswers();
        ResetFilePromptAnswers();
        TAddMeiboFileExportList Window(TListData{*DMVxRelvo16, ::Settings, SettingsPath});
        Window.SetLayout(Layout, ExportItemNames(ExportSourceMeibo, {}));
        Window.show();
        State.ResumeTiming();
        // Only the click is timed; building and showing the window happen while the timer is
        // paused.
        Window.btnExport->click();
        State.PauseTiming();
        // For 100,000 rows the file must reach 10,000,000 bytes, or the run is marked as failed.
        if (QFileInfo(Target).size() < Rows * 100LL)
            State.SkipWithError("the file was not written whole");
        State.ResumeTiming();
    }
    // The rate is the rows of all three iterations divided by their total real time.
    State.counters["rows/s"] =
        benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
    Module.CloseMeibo();
    Module.FreeRecvHisTable();
    Module.FreeMeiboTable();
    DMVxRelvo16 = nullptr;
}
BENCHMARK(BM_DirectoryExportThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}

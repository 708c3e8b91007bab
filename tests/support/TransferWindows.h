#pragma once

// The menu roads of the running program to the text import and export, as a person takes them.
#include "platform/text/Cp932.h"
#include "tests/support/ProgramHarness.h"

#include <QFile>
#include <gtest/gtest.h>

// A history import file of Count calls in CP932: dates, times, numbers "0320000000" on, companies.
inline void WriteImportCalls(const QString& Name, int Count)
{
    QByteArray Text = Cp932Encode(QStringLiteral("着信日付,着信時刻,電話番号,会社名\r\n"));
    for (int I = 0; I < Count; ++I)
        Text += Cp932Encode(QStringLiteral("2026/11/%1,%2:%3:00,03%4,会社%5\r\n")
                                .arg(1 + I % 28, 2, 10, QLatin1Char('0'))
                                .arg(8 + I % 10, 2, 10, QLatin1Char('0'))
                                .arg(I % 60, 2, 10, QLatin1Char('0'))
                                .arg(20000000 + I)
                                .arg(I % 500));
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Text);
}

// The import window from the menu, the file from the prompt, the automatic mapping and "取り込み(&I)";
// the boxes on the way are answered from the program's VX_MSGBOX_ANSWERS.
inline void RunImportWindow(TProgramHarness& Program, const QString& Dest = {})
{
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmImportFile"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("FileImport")));
    if (!Dest.isEmpty())
        Program.AnswerDialog(QStringLiteral("FileImport"), {}, Dest);
    Program.AnswerDialog(QStringLiteral("FileImport"), {}, QStringLiteral("bbtnBrowseFile"));
    Program.AnswerDialog(QStringLiteral("FileImport"), {}, QStringLiteral("bbtnAllSet"));
    Program.AnswerDialog(QStringLiteral("FileImport"), {}, QStringLiteral("btnImport"));
}

// The export window from the menu, plain text of every item, and the history's export list; Range,
// when given, is the radio button of the rows to export ("rbAll", "rbRange").
inline void OpenHistoryExportList(TProgramHarness& Program, const QString& Range = {})
{
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmExportFile"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("FileExport")));
    Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("rbNormal"));
    if (!Range.isEmpty())
        Program.AnswerDialog(QStringLiteral("FileExport"), {}, Range);
    Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("bbtnAllSet"));
    Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("btnList"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("RecvHisFileExportList")));
}

/*
 * Fills the call pipeline's links with lambdas that reach the history list only through the global
 * HistoryList, so the pipeline never holds the window itself. Each lambda checks HistoryList first
 * and does nothing, or answers false, when there is no list. The receive-view links also check
 * that the list's own ReceiveViewLink function is set before they call it.
 */
#include "calls/CallLinks.h"

#include "calls/HisList.h"
#include "main/pipeline/CallPipeline.h"
#include "main/tables/DBInfo.h"

void LinkCallPipelineToHistoryList(TCallPipelineLinks& Links)
{
    // The call road starts each call here.
    Links.ShowToday = [] {
        if (!HistoryList)
            return;
        HistoryList->ShowToday();
        HistoryList->DeferReloadsInPlace();
    };
    Links.HistoryListShowing = [] { return HistoryList && HistoryList->isVisible(); };
    Links.ReloadHistoryList = [] {
        if (!HistoryList)
            return;
        // Quiet is scoped to the lambda, so it covers the whole LoadPage call.
        TQuietWhenBusy Quiet;
        HistoryList->LoadPage(0, 1);
    };
    Links.ShowHistoryList = [] {
        if (!HistoryList)
            return;
        HistoryList->show();
        HistoryList->BringForward();
    };
    Links.OpenReceiveView = [](const TCallerRecord& Record) {
        if (HistoryList)
            HistoryList->OpenReceiveView(Record);
    };
    Links.CallRowWritten = [](double RecvDateTime, int HisRecNo) {
        if (HistoryList && HistoryList->ReceiveViewLink.RowWritten)
            HistoryList->ReceiveViewLink.RowWritten(RecvDateTime, HisRecNo);
    };
    Links.ReceiveViewExists = [] {
        // False when there is no list, when the Exists link is unset, or when it answers false;
        // the same chain guards RefillGuard below.
        return HistoryList && HistoryList->ReceiveViewLink.Exists && HistoryList->ReceiveViewLink.Exists();
    };
    Links.ReceiveViewLocked = [] {
        return HistoryList && HistoryList->ReceiveViewLink.RefillGuard && HistoryList->ReceiveViewLink.RefillGuard();
    };
}

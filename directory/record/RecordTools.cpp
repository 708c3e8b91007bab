/*
 * Runs the pick-list editor modally, centred on Owner and opened on list Tag. It returns the
 * changed-list bits, or 0 when the dialog does not end with result 1.
 */
#include "directory/record/RecordTools.h"

#include "directory/picklist/InputLst.h"
#include "main/common/CommonForms.h"

int RunPickListEditor(TDMVxRelvo16* Data, const TSettings& Settings, QWidget* Owner, int Tag)
{
    TInputList Editor(Data, Settings, Owner);
    CenterForm(&Editor, Owner);
    Editor.Prepare(false);
    Editor.SelectList(Tag);
    int Changed = 0;
    if (Editor.exec() == 1)
        Editor.GetChangedLists(Changed);
    return Changed;
}

#pragma once

class QWidget;
class TDMVxRelvo16;
struct TSettings;

// The pick-list editor over Owner, opened on list Tag (0 rank, 1..3 select items), as the list
// buttons of the incoming-call window open it, on the pick lists of Data; answers the bits of the
// lists that changed.
[[nodiscard]] int RunPickListEditor(TDMVxRelvo16* Data, const TSettings& Settings, QWidget* Owner, int Tag);

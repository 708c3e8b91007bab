/*
 * Fills the incoming-call window's tool hooks. These are a dictionary search bound to a given
 * lookup run, the pick-list editor and the dial dialog. A map hook sends the window's numbers,
 * address and position to the map and stores any place picked there.
 */
#include "apps/VxRelvo16/ReceiveViewWiring.h"

#include "calls/CallTel.h"
#include "calls/RecvView.h"
#include "directory/maps/MapButtons.h"
#include "directory/record/RecordTools.h"
#include "main/settings/Settings.h"

#include <QLineEdit>

void InstallReceiveViewTools(const TDicLookupRun& Run)
{
    // The search is cleared first, so an empty run leaves no search from an earlier install
    // behind.
    ReceiveViewTools.DicSearch = nullptr;
    if (Run)
        ReceiveViewTools.DicSearch = [Run](TReceiveView& View, int Tag) {
            View.DicSearch(Tag, View.DicSearchText(Tag), Run);
        };
    ReceiveViewTools.EditLists = [](TReceiveView& View, int Tag) {
        return RunPickListEditor(View.Data(), View.Settings(), &View, Tag);
    };
    ReceiveViewTools.Dial = [](TReceiveView& View, const QStringList& Numbers) {
        RunCallsTelephone(View.Settings(), &View, Numbers);
    };
}

void InstallReceiveViewMap()
{
    ReceiveViewTools.Map = [](TReceiveView& View) {
        TCallerMapRequest Request;
        Request.Opener = {&View, View.edtTel1};
        Request.Fields = {View.edtTel1->text(), View.edtTel2->text(), View.edtTdfkn->text(), View.edtAdrs1->text(),
                          View.edtAdrs2->text()};
        Request.Existing = View.IsExisting();
        Request.Latitude = View.CurLatitude();
        Request.Longitude = View.CurLongitude();
        Request.Map = View.Settings().Map;
        Request.MapSearchKind = View.Settings().MapSearchKind;
        // When no place comes back, the window's position is left as it was.
        if (const std::optional<TMapPlace> Picked = CallerMapClick(Request))
            View.SetCurPosition(Picked->Latitude, Picked->Longitude);
    };
}

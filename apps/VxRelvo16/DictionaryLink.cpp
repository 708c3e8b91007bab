/*
 * Hands the dictionary dialog a caller lookup built on the incoming-call identification, and a
 * folder to load its libraries from: the program path, or the program folder when that path is
 * empty.
 */
#include "apps/VxRelvo16/DictionaryLink.h"

#include "directory/dicdialog/DicProgram.h"
#include "main/identify/AppSub.h"
#include "main/identify/DBInfoFb.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/sys/Folders.h"

void InstallDictionaryLink()
{
    InstallDicProgram({[](bool EarlierSearch, const QString& Number, TCallerRecord& Record) {
                           const int Result =
                               IdentifyCaller({DMVxRelvo16, DMFbarea, ::Settings}, EarlierSearch, true, Number, Record);
                           if (Result == IdentifyFound)
                               return TDicCallerAnswer::Found;
                           // Any result other than found becomes Unknown when NeedsAreaCodeSearch
                           // asks for an area-code search, and Stopped otherwise.
                           return NeedsAreaCodeSearch(Result) ? TDicCallerAnswer::Unknown : TDicCallerAnswer::Stopped;
                       },
                       [] { return ProgramPath.isEmpty() ? GetProgramFolder() : ProgramPath; }});
}

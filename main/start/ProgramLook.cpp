/*
 * Applies application-wide look and input behaviour in two calls. SetUpProgramLook runs a fixed
 * series of installers. SetUpHintDelays replaces the application style with a proxy that changes
 * only the two tool-tip delays.
 */
#include "main/start/ProgramLook.h"

#include "main/start/MainIcons.h"
#include "platform/ui/AltChords.h"
#include "platform/ui/ButtonEnter.h"
#include "platform/ui/ClosedInput.h"
#include "platform/ui/DialogHints.h"
#include "platform/ui/JapaneseUi.h"
#include "platform/ui/TabPageKeys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProxyStyle>

void SetUpProgramLook()
{
    // Without Qt's translation the English texts remain; the program works as before.
    (void)InstallJapaneseUi();
    QGuiApplication::setWindowIcon(ProgramIcon());
    InstallButtonEnter();
    InstallAltChords();
    CloseInputMethodOfNumberFields();
    InstallDialogHints();
    InstallTabPageKeys();
}

namespace {

class TProgramStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* ReturnData) const override
    {
        // Every other hint falls through to the wrapped base style, so the rest of the look is
        // unchanged.
        if (Hint == SH_ToolTip_WakeUpDelay)
            return 300;
        if (Hint == SH_ToolTip_FallAsleepDelay)
            return 30;
        return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
    }
};

} // namespace

void SetUpHintDelays()
{
    // QApplication takes ownership of the style object, so it is not deleted here.
    QApplication::setStyle(new TProgramStyle);
}

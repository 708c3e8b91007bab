/*
 * A single application-wide filter rewrites each top-level dialog's flags when it is polished,
 * before its native window exists. The result is a title bar, a system menu and a close box, with
 * minimise, maximise and help buttons removed. KeepContentSize is a separate helper that pins a
 * layout's window to its size hint.
 */
#include "platform/ui/DialogHints.h"

#include "platform/ui/ApplicationFilter.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>

namespace {

class TDialogHints : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Polished before it is first shown, while the window system has not been told its flags.
        if (Event->type() != QEvent::Polish)
            return false;
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Dialog == nullptr || !Dialog->isWindow() || Dialog->testAttribute(Qt::WA_WState_Created))
            return false;
        const Qt::WindowFlags Flags = Dialog->windowFlags();
        // Flags that already carry CustomizeWindowHint are kept. The rewrite below adds that hint,
        // so a second Polish stops here too.
        if (Flags & Qt::CustomizeWindowHint)
            return false;
        Dialog->setWindowFlags((Flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint) &
                               ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
        return false;
    }
};

} // namespace

void InstallDialogHints()
{
    InstallApplicationFilterOnce<TDialogHints>();
}

void KeepContentSize(QLayout* Layout)
{
    Layout->setSizeConstraint(QLayout::SetFixedSize);
}

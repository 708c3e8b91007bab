/*
 * Shows one centred line of text in a dialog with a title bar but no system buttons. Each
 * SetMessage call resizes the dialog to fit the new text.
 */
#include "main/start/MessageView.h"

#include "platform/ui/DialogHints.h"

#include <QVBoxLayout>

TMessageView::TMessageView(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), lblMsg(new QLabel(this))
{
    setObjectName(QStringLiteral("MessageView"));
    setWindowTitle(QStringLiteral("処理中"));
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    auto* Layout = new QVBoxLayout(this);
    KeepContentSize(Layout);
    Layout->setContentsMargins(24, 18, 24, 18);
    Layout->addWidget(lblMsg);
}

void TMessageView::SetMessage(const QString& Text)
{
    lblMsg->setText(Text);
    // The dialog shrinks or grows to the label's new size hint, so a longer message is never cut
    // off.
    adjustSize();
}

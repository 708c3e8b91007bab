#include "main/help/VerInfo.h"

#include "main/common/ProductInfo.h"
#include "main/settings/Settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>

namespace {

// Object names match the member names, so children can be looked up with findChild.
QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text = {})
{
    auto* Label = new QLabel(Text, Parent);
    Label->setObjectName(QLatin1String(Name));
    return Label;
}

QFrame* NewLine(QWidget* Parent, const char* Name)
{
    auto* Line = new QFrame(Parent);
    Line->setObjectName(QLatin1String(Name));
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Sunken);
    return Line;
}

} // namespace

TVersionInfo::TVersionInfo(QWidget* Owner, const TVersionInfoParams& Params)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      imgIcon(NewLabel(this, "imgIcon")), lblTitle(NewLabel(this, "lblTitle")),
      lblCopyright(NewLabel(this, "lblCopyright")), lblURL(NewLabel(this, "lblURL")),
      lblVxComm3(NewLabel(this, "lblVxComm3", QStringLiteral("VxComm3.so Version"))),
      lblAdapter(NewLabel(this, "lblAdapter", QStringLiteral("Support Adapters"))),
      lblVxCommVersion(NewLabel(this, "lblVxCommVersion")), lblSupportAdapters(NewLabel(this, "lblSupportAdapters")),
      lblVxComm3ip(NewLabel(this, "lblVxComm3ip", QStringLiteral("VxComm3ip.so Version"))),
      lblIPAdapter(NewLabel(this, "lblIPAdapter", QStringLiteral("Support Adapters"))),
      lblVxCommIPVersion(NewLabel(this, "lblVxCommIPVersion")),
      lblIPSupportAdapters(NewLabel(this, "lblIPSupportAdapters")), lblOSVersion(NewLabel(this, "lblOSVersion")),
      lblMemoryAvailable(NewLabel(this, "lblMemoryAvailable")), pgbarMemoryAvailable(new QProgressBar(this)),
      lblMemoryAvailablePer(NewLabel(this, "lblMemoryAvailablePer")), tmrMemory(new QTimer(this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)), bvlLine1(NewLine(this, "bvlLine1")),
      bvlLine2(NewLine(this, "bvlLine2"))
{
    setObjectName(QStringLiteral("VersionInfo"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    // The HelpContext property is 999, the context that PDFHelp turns into page 0.
    setProperty("HelpContext", 999);
    pgbarMemoryAvailable->setObjectName(QStringLiteral("pgbarMemoryAvailable"));
    pgbarMemoryAvailable->setTextVisible(false);
    tmrMemory->setObjectName(QStringLiteral("tmrMemory"));
    // One-second refresh; the timer is started in FormCreate, after the first reading.
    tmrMemory->setInterval(1000);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(81);

    auto* Head = new QGridLayout;
    // The icon spans the three text rows of the header and stays at the top.
    Head->addWidget(imgIcon, 0, 0, 3, 1, Qt::AlignTop);
    Head->addWidget(lblTitle, 0, 1);
    Head->addWidget(lblCopyright, 1, 1);
    Head->addWidget(lblURL, 2, 1);
    Head->setColumnStretch(1, 1);
    Head->setHorizontalSpacing(16);

    auto* Libraries = new QGridLayout;
    Libraries->addWidget(lblVxComm3, 0, 0);
    Libraries->addWidget(lblVxCommVersion, 0, 1);
    Libraries->addWidget(lblAdapter, 1, 0);
    Libraries->addWidget(lblSupportAdapters, 1, 1);
    Libraries->addWidget(lblVxComm3ip, 2, 0);
    Libraries->addWidget(lblVxCommIPVersion, 2, 1);
    Libraries->addWidget(lblIPAdapter, 3, 0);
    Libraries->addWidget(lblIPSupportAdapters, 3, 1);
    Libraries->setColumnStretch(1, 1);
    // The left margin of 48 indents the library, system and memory sections under the title, past
    // the icon column.
    Libraries->setContentsMargins(48, 0, 0, 0);

    auto* Memory = new QGridLayout;
    Memory->addWidget(lblMemoryAvailable, 0, 0, 1, 2);
    Memory->addWidget(pgbarMemoryAvailable, 1, 0);
    Memory->addWidget(lblMemoryAvailablePer, 1, 1);
    Memory->setContentsMargins(48, 0, 0, 0);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnOK);

    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Head);
    Layout->addWidget(bvlLine1);
    Layout->addLayout(Libraries);
    Layout->addWidget(bvlLine2);
    auto* Os = new QHBoxLayout;
    Os->setContentsMargins(48, 0, 0, 0);
    Os->addWidget(lblOSVersion);
    Layout->addLayout(Os);
    Layout->addLayout(Memory);
    Layout->addLayout(Buttons);
    // SetFixedSize keeps the dialog at its layout's size hint, so it cannot be resized.
    Layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(tmrMemory, &QTimer::timeout, this, &TVersionInfo::tmrMemoryTimer);
    // FormCreate fills the labels before adjustSize, so the fixed size and the centring use the
    // final texts.
    FormCreate(Params);
    adjustSize();
    // The dialog is centred on the primary screen's available area, not on Owner; with no primary
    // screen, the position is left to the window system.
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
}


void TVersionInfo::FormCreate(const TVersionInfoParams& Params)
{
    // Without an application icon, the style's computer icon stands in, drawn at 32 by 32.
    QIcon Icon = QApplication::windowIcon();
    if (Icon.isNull())
        Icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    imgIcon->setPixmap(Icon.pixmap(32, 32));

    lblTitle->setText(QStringLiteral("Mirelo　Tolvane") + QStringLiteral("  ") +
                      ProductVersionText());
    QFont Bold = lblTitle->font();
    Bold.setBold(true);
    lblTitle->setFont(Bold);
    lblCopyright->setText(QStringLiteral("Copyright (C) Pelmarco. All rights reserved."));
    lblURL->setText(MakerUrl);
    lblURL->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));

    // A library that could not be loaded shows no figures; the dialog is still of use for the rest.
    const auto Fill = [&Params](const TDeviceLibraryInfo& Info, QLabel* Version, QLabel* Count) {
        Version->setText(Info.Loaded ? DeviceVersionText(Info.Version) : QStringLiteral(":  -"));
        Count->setText(Info.Loaded ? AdapterCountText(Info.KindCount, Params.AdapterExtend) : QStringLiteral(":  -"));
    };
    Fill(Params.Serial, lblVxCommVersion, lblSupportAdapters);
    Fill(Params.IP, lblVxCommIPVersion, lblIPSupportAdapters);

    lblOSVersion->setText(SystemNameText());
    // One reading now, so the memory row is filled before the first tick a second later.
    tmrMemoryTimer();
    imgIcon->setToolTip(QStringLiteral("Tolvaneの商品紹介サイトを開きます"));
    tmrMemory->start();
    imgIcon->setCursor(Qt::PointingHandCursor);
    lblURL->setCursor(Qt::PointingHandCursor);
    // Labels give no click signal, so the filter on the icon and on the link label supplies it.
    imgIcon->installEventFilter(this);
    lblURL->installEventFilter(this);
}

void TVersionInfo::tmrMemoryTimer()
{
    const TMemoryStatus Status = ReadMemoryStatus(MemInfoFile);
    // An unreadable status shows dashes and an empty bar instead of stale figures.
    if (!Status.Valid) {
        lblMemoryAvailable->setText(QStringLiteral("利用可能なメモリ:  -"));
        lblMemoryAvailablePer->clear();
        pgbarMemoryAvailable->setValue(0);
        return;
    }
    lblMemoryAvailable->setText(MemoryAvailableText(Status));
    lblMemoryAvailablePer->setText(MemoryPercentText(Status));
    // The bar counts in units that fit its integer range.
    qint64 Scale = 1;
    // For example, 3,000,000,000 KB exceeds 2,147,483,647, so Scale becomes 1024 and the range
    // becomes 2,929,687. The available amount is divided by the same Scale, so the bar keeps its
    // proportion.
    while (Status.TotalKB / Scale > std::numeric_limits<int>::max())
        Scale *= 1024;
    pgbarMemoryAvailable->setRange(0, static_cast<int>(Status.TotalKB / Scale));
    pgbarMemoryAvailable->setValue(static_cast<int>(Status.AvailableKB / Scale));
}

bool TVersionInfo::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only a left-button release counts as a click; other buttons and presses do nothing here.
    if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        if (Watched == lblURL)
            lblURLClick();
        else if (Watched == imgIcon)
            imgIconClick();
    }
    // The event is passed on, never consumed, so the labels still receive it.
    return QDialog::eventFilter(Watched, Event);
}

void TVersionInfo::lblURLClick()
{
    // The label's own text is the address opened, so it must stay a plain URL.
    QDesktopServices::openUrl(QUrl(lblURL->text()));
}

void TVersionInfo::imgIconClick()
{
    // The icon opens the product page rather than the maker address shown in the link label.
    QDesktopServices::openUrl(QUrl(ProductPageUrl));
}

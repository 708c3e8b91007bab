/*
 * A fixed-size dial dialog: the user picks or types a number, then an analog port or, on an IP
 * PBX, a read-only extension taken from the PBX settings, and Dial hands both to the device
 * library. The constructor lays out the controls by hand and then calls FormCreate, which chooses
 * port or extension and fills the port list from the current adapter's dial ports.
 * RunCallsTelephone centres the dialog, fills the numbers with SetNumbers and runs it modally. The
 * chosen port index is read from, and written back to, the settings file's CALL TELEPHONE section
 * whenever that file is known.
 */
#include "calls/CallTel.h"

#include "calls/DialPorts.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonText.h"
#include "main/common/FormParts.h"
#include "main/common/HelpContext.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/device/VxComm.h"
#include "main/settings/IPPBXIni.h"
#include "main/settings/Settings.h"
#include "main/settings/SettingsSave.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/FieldKinds.h"
#include "platform/ui/WindowScript.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Section = QStringLiteral("CALL TELEPHONE");
const QString PortKey = QStringLiteral("AnalogPort");
constexpr int HelpContext = 52;

} // namespace

TCallsTelephone::TCallsTelephone(const TSettings& Settings, QWidget* Owner) : QDialog(Owner), FSettings(Settings)
{
    setObjectName(QStringLiteral("CallsTelephone"));
    setWindowTitle(QStringLiteral("発信"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(EntryFormFont());
    // Every box height is derived from the edit row height, e.g. a group is H + 34 and its combo H
    // + 2.
    const int H = EditRowHeight(this);

    gbxTel = NewNamed<QGroupBox>(this, "gbxTel", QStringLiteral("相手先電話番号"));
    gbxTel->setGeometry(8, 8, 264, H + 34);
    cbxTel = NewCombo(gbxTel, "cbxTel", true, 13, QRect(12, 22, 240, H + 2));
    MakeField(cbxTel, TFieldKind::Telephone);

    // The port and the extension share one place: only one of them is shown.
    const int Y = gbxTel->geometry().bottom() + 8;
    gbxPort = NewNamed<QGroupBox>(this, "gbxPort", QStringLiteral("アナログポート"));
    gbxPort->setGeometry(8, Y, 264, H + 34);
    cbxPort = NewCombo(gbxPort, "cbxPort", false, 0, QRect(12, 22, 120, H + 2));
    gbxExtention = NewNamed<QGroupBox>(this, "gbxExtention", QStringLiteral("発信内線番号"));
    gbxExtention->setGeometry(8, Y, 264, H + 34);
    edtextention = NewEdit(gbxExtention, "edtextention", 0, QRect(12, 22, 120, H), true);
    edtextention->setMaxLength(50);
    edtextention->setReadOnly(true);
    // The read-only extension is shaded with the dialog's button colour so that it does not look
    // editable.
    QPalette Grey = edtextention->palette();
    Grey.setColor(QPalette::Base, palette().color(QPalette::Button));
    edtextention->setPalette(Grey);

    const int B = gbxPort->geometry().bottom() + 12;
    btnDial = NewNamed<QPushButton>(this, "btnDial", QStringLiteral("発信(&D)"));
    btnDial->setGeometry(60, B, 100, 28);
    btnCancel = NewNamed<QPushButton>(this, "btnCancel", QStringLiteral("キャンセル"));
    btnCancel->setGeometry(168, B, 100, 28);
    // With auto-default off, Enter never clicks a button by itself; eventFilter turns Enter into a
    // focus move instead.
    for (QPushButton* Button : {btnDial, btnCancel})
        Button->setAutoDefault(false);
    setFixedSize(280, B + 36);

    connect(btnDial, &QPushButton::clicked, this, &TCallsTelephone::btnDialClick);
    connect(btnCancel, &QPushButton::clicked, this, &TCallsTelephone::btnCancelClick);
    // The editable combo's line edit is filtered as well, because it, not the combo, receives key
    // presses while typing.
    for (QWidget* Control : std::initializer_list<QWidget*>{cbxTel, cbxTel->lineEdit(), cbxPort, edtextention})
        Control->installEventFilter(this);
    FormCreate();
    ScriptWindow(this);
}

void TCallsTelephone::FormCreate()
{
    SetHelpContext(this, HelpContext);
    FIPPBX = FSettings.IPPBX;
    gbxPort->setVisible(!FIPPBX);
    gbxExtention->setVisible(FIPPBX);
    if (FIPPBX) {
        FExtension = LoadIPPBXSettings(IPPBXIniFileName()).From;
        edtextention->setText(FExtension);
        return;
    }
    // With no known settings file, FPortIndex keeps its earlier value.
    if (SettingsFileKnown())
        FPortIndex = TMemIniFile(SettingsFileName()).ReadInteger(Section, PortKey, 0);
    if (VxCommDLL) {
        for (const TAdapterKind& Kind : VxCommDLL->Kinds()) {
            if (Kind.Kind == FSettings.Adapter) {
                FPorts = DialPortNumbers(Kind.DialPorts);
                break;
            }
        }
    }
    for (const int Port : FPorts)
        cbxPort->addItem(DialPortCaption(Port));
    // The stored index goes through DialPortIndex with the port count before use; with no ports
    // the combo selects nothing (-1).
    FPortIndex = DialPortIndex(FPortIndex, static_cast<int>(FPorts.size()));
    cbxPort->setCurrentIndex(FPorts.isEmpty() ? -1 : FPortIndex);
}

void TCallsTelephone::SetNumbers(const QStringList& Numbers)
{
    cbxTel->clear();
    cbxTel->addItems(DialNumbers(Numbers));
    cbxTel->setCurrentIndex(cbxTel->count() > 0 ? 0 : -1);
}

void TCallsTelephone::btnDialClick()
{
    // On an IP PBX without an extension only a notice is shown and nothing is dialled.
    if (FIPPBX && FExtension.isEmpty()) {
        (void)MessageBoxPos(this, NoExtensionText, ProductName, MB_OK | MB_ICONINFORMATION, 2);
        return;
    }
    const QString Number = TrimBlanks(cbxTel->currentText());
    if (MessageBoxPos(this, DialConfirmText(Number), ProductName, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) != IDYES)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int Line = 1;
    if (FIPPBX) {
        FPortIndex = 0;
    } else {
        // currentIndex is -1 for an empty combo; max makes that 0.
        FPortIndex = std::max(cbxPort->currentIndex(), 0);
        if (SettingsFileKnown()) {
            (void)SaveSettingsFile(TSettingsSave::Kept,
                                   [this](TMemIniFile& Ini) { Ini.WriteInteger(Section, PortKey, FPortIndex); });
        }
        // The adapter numbers its lines by port, so a gap in its dial ports must not shift the line.
        if (FPortIndex < FPorts.size())
            Line = FPorts.at(FPortIndex);
    }
    btnCancel->setFocus();
    if (VxCommDLL)
        VxCommDLL->Dial(Line, DigitsOnly(cbxTel->currentText()));
    QApplication::restoreOverrideCursor();
}

void TCallsTelephone::btnCancelClick()
{
    // exec returns 2 for Cancel.
    done(2);
}

bool TCallsTelephone::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // Enter in the number moves to the port (or to Dial on an IP PBX); anywhere else it
            // moves to Dial. Returning true consumes the key.
            if (Watched == cbxTel || Watched == cbxTel->lineEdit())
                (FIPPBX ? static_cast<QWidget*>(btnDial) : cbxPort)->setFocus();
            else
                btnDial->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void RunCallsTelephone(const TSettings& Settings, QWidget* Owner, const QStringList& Numbers)
{
    TCallsTelephone Dialog(Settings, Owner);
    CenterForm(&Dialog, Owner);
    Dialog.SetNumbers(Numbers);
    Dialog.exec();
}

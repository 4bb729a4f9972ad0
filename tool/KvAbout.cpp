/*
 * Shows the About dialog: a fixed-size window laid out with absolute geometry. A raised panel
 * holds the program icon, the product name, the version and the read-only release notes. The
 * version label is filled each time the dialog is shown, and Close accepts the dialog.
 */
#include "KvAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ToolPictures.h"

namespace zkt {

namespace {

// Shown verbatim in the memo; its heading repeats the version text that FormShow sets.
const char* const kReleaseNotes =
    "Version 1.2\n"
    "- Connection over USB or a serial port, chosen under Options\n"
    "- Live display of suspension travel, wheel speed, acceleration, battery and logger memory, "
    "in the units you choose\n"
    "- Live values are recorded from start-up and shown in ZKTView with one click\n"
    "- Hardware configuration, input/output tests, log download and firmware update under "
    "Hardware\n";

// Both labels use an italic serif at an exact pixel size, so their text fits the fixed geometries
// below.
QFont SerifFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(pixels);
    font.setItalic(true);
    font.setBold(bold);
    return font;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Tolvan Trelwin - About"));
    // Every child uses fixed coordinates inside this size: the panel spans 8 to 346 of 354, and
    // the button's x of 133 centres its 88 pixels, (354 - 88) / 2.
    setFixedSize(354, 304);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 338, 248);
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(ProgramIconPicture(48));
    ProgramIcon->setGeometry(12, 12, 48, 48);
    ProductName = new QLabel(QStringLiteral("Trelwin"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(SerifFont(24, true));
    ProductName->setGeometry(76, 10, 240, 32);
    Version = new QLabel(Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setFont(SerifFont(14, false));
    Version->setGeometry(76, 42, 240, 22);
    memoHistory = new QPlainTextEdit(Panel1);
    memoHistory->setObjectName(QStringLiteral("memoHistory"));
    memoHistory->setReadOnly(true);
    memoHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoHistory->setPlainText(QString::fromUtf8(kReleaseNotes));
    memoHistory->setGeometry(12, 72, 314, 164);
    OKButton = new QPushButton(QStringLiteral("Close"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry(133, 264, 88, 30);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // The label is set before the base class shows the dialog, so the text is in place on every
    // showing.
    FormShow();
    QDialog::showEvent(event);
}

void TAboutBox::FormShow() { Version->setText(QStringLiteral("Version 1.2")); }

}  // namespace zkt

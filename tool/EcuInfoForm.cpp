/*
 * Builds the device information dialog. A static text builder combines the logger's id, its port
 * and, when set, the configuration time. The constructor fills a read-only memo from the program's
 * controller. resizeEvent places the memo and the Close button by hand.
 */
#include "EcuInfoForm.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "DateTimeText.h"
#include "ECUClassesLink.h"
#include "KvGlobals.h"

namespace zkt {

QString FormatConfigTime(TDateTime time)
{
    const TDateTimeParts p = DecodeDateTime(time);
    // All four parts must be zero, so 00:00:00.001 still shows its time.
    const bool midnight = p.Hour == 0 && p.Minute == 0 && p.Second == 0 && p.Millisecond == 0;
    return midnight ? DateText(time) : DateTimeText(time);
}

QString TfrmEcuInfo::InfoText(TController& controller)
{
    // With no transport the port name is empty and the first line ends in " on ".
    const ICommChannelPtr comm = LinkOf(controller).Comm;
    QString text = QString::fromStdString(Cp1252ToUtf8(controller.IdString)) + QStringLiteral(" on ")
                   + QString::fromStdString(comm ? comm->GetPortName() : std::string()) + QStringLiteral("\r\r");
    // A zero time stamp leaves out both configuration lines.
    if (controller.ConfigTime != 0)
        text += QStringLiteral("Ecu configuration/adjustments were last loaded on\r")
                + FormatConfigTime(controller.ConfigTime) + QStringLiteral("\r");
    return text + QStringLiteral("\r");
}

TfrmEcuInfo::TfrmEcuInfo(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmEcuInfo"));
    setWindowTitle(QStringLiteral("Trelwin - Ecu info"));
    resize(406, 309);
    memoInfo = new QPlainTextEdit(this);
    memoInfo->setObjectName(QStringLiteral("memoInfo"));
    memoInfo->setReadOnly(true);
    memoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = memoInfo->palette();
    palette.setColor(QPalette::Base, Qt::white);
    memoInfo->setPalette(palette);
    OKButton = new QPushButton(QStringLiteral("Close"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // GlobalController is dereferenced without a check, so it must exist before this dialog is
    // built.
    QString text = InfoText(*GlobalController);
    // The memo breaks lines only at "\n", so the "\r" endings are converted first.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memoInfo->setPlainText(text);
}

void TfrmEcuInfo::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The memo follows every edge; the button keeps to the bottom right corner.
    const QSize button(88, 30);
    // At the initial 406 by 309 size, the memo is 390 by 255 and the button sits at (310, 271).
    memoInfo->setGeometry(8, 8, width() - 16, height() - button.height() - 24);
    OKButton->setGeometry(width() - button.width() - 8, height() - button.height() - 8, button.width(),
                          button.height());
}

}  // namespace zkt

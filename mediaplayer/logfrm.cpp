#include "logfrm.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zkt {

TfrmLog::TfrmLog() : TAuxForm(QStringLiteral("Log player"), QSize(300, 200))
{
    setObjectName(QStringLiteral("frmLog"));
    resize(480, 320);
    mm = new QPlainTextEdit(this);
    mm->setObjectName(QStringLiteral("mm"));
    mm->setReadOnly(true);
    mm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnl = new QWidget(this);
    pnl->setObjectName(QStringLiteral("pnl"));
    btnClear = new QPushButton(QStringLiteral("C&lear"), pnl);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("&Close"), pnl);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout(pnl);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(btnClear);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mm);
    layout->addWidget(pnl);

    connect(btnClear, &QPushButton::clicked, this, &TfrmLog::DoClearClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmLog::close);
}

void TfrmLog::AddLine(const QString& Line)
{
    mm->appendPlainText(Line);
    btnClear->setEnabled(true);
}

QString TfrmLog::Text() const
{
    return mm->toPlainText();
}

void TfrmLog::DoClearClick()
{
    mm->clear();
    btnClear->setEnabled(false);
}

}  // namespace zkt

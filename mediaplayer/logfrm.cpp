/*
 * Keeps the player's log in a read-only text box that only grows by appended lines, with a Clear
 * button enabled just while the box holds something.
 */
#include "logfrm.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace zkt {

TfrmLog::TfrmLog() : TAuxForm(QStringLiteral("Log player"), QSize(300, 200))
{
    setObjectName(QStringLiteral("frmLog"));
    resize(480, 320);
    mm = new QPlainTextEdit(this);
    mm->setObjectName(QStringLiteral("mm"));
    mm->setReadOnly(true);
    mm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnClear = new QPushButton(QStringLiteral("C&lear"));
    btnClear->setObjectName(QStringLiteral("btnClear"));
    // Disabled until AddLine appends the first line; DoClearClick disables it again after emptying
    // the box.
    btnClear->setEnabled(false);
    Arrange(mm, {btnClear});
    connect(btnClear, &QPushButton::clicked, this, &TfrmLog::DoClearClick);
}

void TfrmLog::AddLine(const QString& Line)
{
    mm->appendPlainText(Line);
    btnClear->setEnabled(true);
}

void TfrmLog::DoClearClick()
{
    mm->clear();
    btnClear->setEnabled(false);
}

}  // namespace zkt

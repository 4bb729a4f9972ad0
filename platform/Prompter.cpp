#include "Prompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace zkt {

namespace {

TPrompter defaultPrompter;
IPrompter* currentPrompter = &defaultPrompter;

// Message texts carry "\r" as their line break.
QString WithLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A file dialog gives an empty name when cancelled.
std::optional<QString> Chosen(const QString& fileName)
{
    if (fileName.isEmpty())
        return std::nullopt;
    return fileName;
}

}  // namespace

IPrompter& Prompter()
{
    return *currentPrompter;
}

TPrompterOverride::TPrompterOverride(IPrompter& prompter) : Previous(currentPrompter)
{
    currentPrompter = &prompter;
}

TPrompterOverride::~TPrompterOverride()
{
    currentPrompter = Previous;
}

QMessageBox::StandardButton TPrompter::Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, WithLineBreaks(text), buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> TPrompter::OpenFileName(QWidget* parent, const QString& caption, const QString& fileName,
    const QString& filter)
{
    return Chosen(QFileDialog::getOpenFileName(parent, caption, fileName, filter));
}

std::optional<QString> TPrompter::SaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
    const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, caption, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // A platform's own dialog asks about replacing the name as typed and gets the suffix only
    // afterwards, so "ride" would replace "ride.ZKTog" unasked: Qt's dialog asks about the whole name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Chosen(dialog.selectedFiles().value(0));
}

std::optional<QString> TPrompter::InputText(QWidget* parent, const QString& caption, const QString& prompt,
    const QString& value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, WithLineBreaks(prompt), QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

int TPrompter::ShowModal(QDialog& dialog)
{
    return dialog.exec();
}

std::vector<QString> TScriptedPrompter::Messages() const
{
    std::vector<QString> texts;
    for (const TPromptRecord& record : Log)
        if (record.Kind == TPromptKind::Message)
            texts.push_back(record.Text);
    return texts;
}

QMessageBox::StandardButton TScriptedPrompter::Message(QWidget*, QMessageBox::Icon, const QString& caption,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    Log.push_back({TPromptKind::Message, caption, text, buttons});
    if (Buttons.empty())
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    const QMessageBox::StandardButton answer = Buttons.front();
    Buttons.pop_front();
    return answer;
}

std::optional<QString> TScriptedPrompter::NextFile(TPromptKind kind, const QString& caption, const QString& fileName)
{
    Log.push_back({kind, caption, fileName, {}});
    return Take(Files);
}

std::optional<QString> TScriptedPrompter::Take(std::deque<QString>& answers)
{
    if (answers.empty())
        return std::nullopt;
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isNull())
        return std::nullopt;
    return answer;
}

std::optional<QString> TScriptedPrompter::OpenFileName(QWidget*, const QString& caption, const QString& fileName,
    const QString&)
{
    return NextFile(TPromptKind::OpenFile, caption, fileName);
}

std::optional<QString> TScriptedPrompter::SaveFileName(QWidget* parent, const QString& caption,
    const QString& fileName, const QString&, const QString& defaultSuffix)
{
    for (;;) {
        std::optional<QString> typed = NextFile(TPromptKind::SaveFile, caption, fileName);
        if (!typed)
            return std::nullopt;
        // Qt's rule: a file name without any dot gets the suffix.
        if (!defaultSuffix.isEmpty() && !QFileInfo(*typed).fileName().contains(QLatin1Char('.')))
            *typed += QLatin1Char('.') + defaultSuffix;
        const QFileInfo file(*typed);
        if (!file.exists())
            return typed;
        const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file.fileName());
        if (Message(parent, QMessageBox::Warning, caption, question, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) == QMessageBox::Yes)
            return typed;
    }
}

std::optional<QString> TScriptedPrompter::InputText(QWidget*, const QString& caption, const QString& prompt,
    const QString&)
{
    Log.push_back({TPromptKind::Input, caption, prompt, {}});
    return Take(Inputs);
}

int TScriptedPrompter::ShowModal(QDialog& dialog)
{
    Log.push_back({TPromptKind::Dialog, dialog.windowTitle(), dialog.objectName(), {}});
    if (Dialogs.empty())
        return QDialog::Rejected;
    TDialogAnswer answer = std::move(Dialogs.front());
    Dialogs.pop_front();
    dialog.show();
    const int result = answer(dialog);
    dialog.hide();
    dialog.setResult(result);
    return result;
}

}  // namespace zkt

/*
 * The prompter in use sits in a file-level pointer that starts at a static TPrompter and that
 * TPrompterOverride swaps and restores. TPrompter builds the real Qt dialogs and remembers the
 * folder of the last chosen file for the next dialog that has no start. TScriptedPrompter first
 * appends each prompt to its log, then pops the next answer from the queue for that prompt's kind,
 * falling back to a fixed default when that queue is empty. Its save prompt replays the real
 * dialog's suffix rule and replace question using those same queues.
 */
#include "Prompter.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QSpacerItem>

namespace zkt {

namespace {

TPrompter defaultPrompter;
// An override only ever installs the address of a reference, so Prompter() always has an object to
// return.
IPrompter* currentPrompter = &defaultPrompter;

// Message texts carry "\r" as their line break.
QString WithLineBreaks(QString text)
{
    // "\r\n" is handled before a lone "\r": in the other order "a\r\nb" would become "a\n\nb", two
    // breaks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A file dialog gives an empty name when cancelled.
std::optional<QString> Chosen(const QString& fileName)
{
    // An empty name counts as cancelled, not only a null one.
    if (fileName.isEmpty())
        return std::nullopt;
    return fileName;
}

}  // namespace

IPrompter& Prompter() { return *currentPrompter; }

// Each override restores the prompter it replaced, so overrides restore correctly only when they
// are destroyed in reverse order of construction, as scoped objects are.
TPrompterOverride::TPrompterOverride(IPrompter& prompter) : Previous(currentPrompter) { currentPrompter = &prompter; }

TPrompterOverride::~TPrompterOverride() { currentPrompter = Previous; }

QMessageBox::StandardButton TPrompter::Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                               const QString& text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, WithLineBreaks(text), buttons, parent);
    // NoButton leaves Qt's own choice of default button in place.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // A short text makes a narrow box: the window's title, with the title bar's icon and
    // buttons beside it, must still be read whole.
    constexpr int kTitleBarExtras = 140;
    // The spacer is added only when the layout is a QGridLayout; any other layout gets no minimum
    // width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A caption 200 pixels wide gives a spacer 340 wide, in a new bottom row that spans every
        // column, so the box cannot shrink below it.
        const int titleWidth = box.fontMetrics().horizontalAdvance(caption) + kTitleBarExtras;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> TPrompter::FileName(QWidget* parent, const QString& caption, const QString& fileName,
                                           const QString& filter, bool save, const QString& defaultSuffix)
{
    // The given name comes first, then the last chosen folder, then the home folder, so the
    // process's current folder is never the start.
    const QString start = !fileName.isEmpty() ? fileName : !LastFolder.isEmpty() ? LastFolder : QDir::homePath();
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save accepts a name that does not exist yet; an open accepts only an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A platform's own save dialog asks about replacing the name as typed and gets the suffix only
    // afterwards, so "ride" would replace "ride.ZKTog" unasked: Qt's dialog asks about the whole name.
    if (save)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QFileInfo place(start);
    // A folder is opened as it is; a file opens its folder with the file selected, so
    // "/data/ride.ZKTog" starts in "/data" with "ride.ZKTog" selected.
    if (place.isDir()) {
        dialog.setDirectory(start);
    } else {
        dialog.setDirectory(place.absolutePath());
        dialog.selectFile(place.fileName());
    }
    // A rejected dialog and an accepted one with no selection both give nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const std::optional<QString> chosen = Chosen(dialog.selectedFiles().first());
    // LastFolder changes only on a real choice, so cancelling keeps the previous start folder.
    if (chosen)
        LastFolder = QFileInfo(*chosen).absolutePath();
    return chosen;
}

std::optional<QString> TPrompter::OpenFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                               const QString& filter, const QString& defaultSuffix)
{
    return FileName(parent, caption, fileName, filter, false, defaultSuffix);
}

std::optional<QString> TPrompter::SaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                               const QString& filter, const QString& defaultSuffix)
{
    return FileName(parent, caption, fileName, filter, true, defaultSuffix);
}

std::optional<QString> TPrompter::InputText(QWidget* parent, const QString& caption, const QString& prompt,
                                            const QString& value)
{
    bool ok = false;
    // The prompt gets the same "\r" line breaks as messages; ok is false on cancel, even when the
    // text was edited.
    const QString text = QInputDialog::getText(parent, caption, WithLineBreaks(prompt), QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

// Returns whatever exec() gives: Accepted, Rejected or the value passed to done().
int TPrompter::ShowModal(QDialog& dialog) { return dialog.exec(); }

std::vector<QString> TScriptedPrompter::Messages() const
{
    // Filters the log by kind, so file, input and dialog prompts between message boxes are
    // skipped.
    std::vector<QString> texts;
    for (const TPromptRecord& record : Log)
        if (record.Kind == TPromptKind::Message)
            texts.push_back(record.Text);
    return texts;
}

QMessageBox::StandardButton TScriptedPrompter::Message(QWidget*, QMessageBox::Icon, const QString& caption,
                                                       const QString& text, QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    // The prompt is logged before the answer is looked up, so an unanswered box still appears in
    // Asked().
    Log.push_back({TPromptKind::Message, caption, text, buttons, {}});
    // With an empty queue the answer is the default button, or Ok when NoButton was passed.
    if (Buttons.empty())
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    const QMessageBox::StandardButton answer = Buttons.front();
    Buttons.pop_front();
    return answer;
}

std::optional<QString> TScriptedPrompter::NextFile(TPromptRecord record)
{
    // Open and save prompts share the one Files queue, so file answers must be queued in the order
    // those prompts come.
    Log.push_back(std::move(record));
    return Take(Files);
}

std::optional<QString> TScriptedPrompter::Take(std::deque<QString>& answers)
{
    // An empty queue and a queued null QString both cancel; an empty but non-null string is
    // returned as an answer.
    if (answers.empty())
        return std::nullopt;
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isNull())
        return std::nullopt;
    return answer;
}

std::optional<QString> TScriptedPrompter::OpenFileName(QWidget*, const QString& caption, const QString& fileName,
                                                       const QString&, const QString& defaultSuffix)
{
    return NextFile({TPromptKind::OpenFile, caption, fileName, {}, defaultSuffix});
}

std::optional<QString> TScriptedPrompter::SaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                                       const QString&, const QString& defaultSuffix)
{
    for (;;) {
        // Each pass logs a new SaveFile prompt, as reopening the real dialog would, and takes the
        // next file answer.
        std::optional<QString> typed = NextFile({TPromptKind::SaveFile, caption, fileName, {}, defaultSuffix});
        if (!typed)
            return std::nullopt;
        // Qt's rule: a file name without any dot gets the suffix.
        if (!defaultSuffix.isEmpty() && !QFileInfo(*typed).fileName().contains(QLatin1Char('.')))
            *typed += QLatin1Char('.') + defaultSuffix;
        // The existence test uses the completed name: "ride" with suffix "ZKTog" is checked as
        // "ride.ZKTog", while "ride.txt" keeps its own ending.
        const QFileInfo file(*typed);
        if (!file.exists())
            return typed;
        // The question is an ordinary message prompt, so it is logged and takes the next message
        // answer. With none queued the answer is the default No, and the loop asks for another
        // file, which cancels once the file queue is empty too.
        const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file.fileName());
        if (Message(parent, QMessageBox::Warning, caption, question, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No)
            == QMessageBox::Yes)
            return typed;
    }
}

std::optional<QString> TScriptedPrompter::InputText(QWidget*, const QString& caption, const QString& prompt,
                                                    const QString&)
{
    // Only the prompt text is logged; the offered value is neither recorded nor returned when the
    // prompt goes unanswered.
    Log.push_back({TPromptKind::Input, caption, prompt, {}, {}});
    return Take(Inputs);
}

int TScriptedPrompter::ShowModal(QDialog& dialog)
{
    // The window title goes in Caption and the object name in Text, and both are logged before the
    // queue is checked.
    Log.push_back({TPromptKind::Dialog, dialog.windowTitle(), dialog.objectName(), {}, {}});
    // Without a queued answer the dialog is rejected without ever being shown.
    if (Dialogs.empty())
        return QDialog::Rejected;
    // The answer is moved out and popped before it runs, so a modal dialog that the answer itself
    // opens takes the next queued answer.
    TDialogAnswer answer = std::move(Dialogs.front());
    Dialogs.pop_front();
    dialog.show();
    const int result = answer(dialog);
    dialog.hide();
    // setResult stores the answer's value in the dialog, so a later result() reads it as it would
    // after exec().
    dialog.setResult(result);
    return result;
}

}  // namespace zkt

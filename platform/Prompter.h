#pragma once
// The one seam for modal prompts: message boxes, file dialogs, input boxes and the program's own
// modal dialogs all go through the current prompter, so that tests answer them without a blocking
// exec(). TPrompter shows the real dialogs; TScriptedPrompter answers from a script and records
// what was asked.

#include <QMessageBox>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace zkt {

enum class TPromptKind { Message, OpenFile, SaveFile, Input, Dialog };

class IPrompter {
public:
    virtual ~IPrompter() = default;

    // A message box; returns the button chosen (Escape gives the escape button, like a close).
    // "\r" in the text breaks the line.
    virtual QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;

    // File dialogs; nothing when cancelled. filter uses Qt's "Logs (*.ZKTog);;All files (*)" form.
    // fileName is a file or folder to start at; empty starts in the folder a file was last chosen
    // in. defaultSuffix ("ZKTog", no dot; empty for none) is added to a name typed without one.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                                const QString& filter, const QString& defaultSuffix = QString()) = 0;
    // The save dialog adds the suffix before it asks whether an existing file may be replaced, so
    // the name returned is the file's whole name and was confirmed when it exists.
    virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                                const QString& filter, const QString& defaultSuffix) = 0;

    // A one-line input box; nothing when cancelled.
    virtual std::optional<QString> InputText(QWidget* parent, const QString& caption, const QString& prompt,
                                             const QString& value) = 0;

    // Shows one of the program's own dialogs modally; returns its result (QDialog::Accepted or
    // QDialog::Rejected, or what done() was given).
    virtual int ShowModal(QDialog& dialog) = 0;
};

// The prompter in use; TPrompter unless replaced.
IPrompter& Prompter();

// Replaces the prompter in use while it lives (tests); restores the previous one afterwards.
class TPrompterOverride {
public:
    explicit TPrompterOverride(IPrompter& prompter);
    ~TPrompterOverride();
    TPrompterOverride(const TPrompterOverride&) = delete;
    TPrompterOverride& operator=(const TPrompterOverride&) = delete;

private:
    IPrompter* Previous;
};

// The real dialogs. A message box is at least as wide as its title needs; a file dialog without a
// place to start starts in the folder of the file last chosen (the home folder before any),
// never in the process's current folder.
class TPrompter : public IPrompter {
public:
    QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> OpenFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                        const QString& filter, const QString& defaultSuffix) override;
    std::optional<QString> SaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                        const QString& filter, const QString& defaultSuffix) override;
    std::optional<QString> InputText(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& value) override;
    int ShowModal(QDialog& dialog) override;

private:
    std::optional<QString> FileName(QWidget* parent, const QString& caption, const QString& fileName,
                                    const QString& filter, bool save, const QString& defaultSuffix);

    QString LastFolder;  // where the last file was chosen; empty before any
};

// One prompt as the scripted prompter saw it.
struct TPromptRecord {
    TPromptKind Kind;
    QString Caption;
    QString Text;  // message text, input prompt, file name offered, or the dialog's object name
    QMessageBox::StandardButtons Buttons;
    QString DefaultSuffix;  // of a file dialog
};

// Answers prompts from per-kind queues, in order. An unanswered message box gives its default
// button (Ok when none was named), an unanswered file or input prompt is cancelled, and an
// unanswered dialog is rejected. A save answer is taken as the name typed into the dialog: like
// the real one, it gets the default suffix when it has none, and a file of that name that exists
// is asked about with the next message answer; anything but Yes goes back to the dialog, which
// takes the next file answer. A dialog answer gets the dialog, already shown (not modal), so
// the test can look at it and fill it in before it is closed with the answer's result.
class TScriptedPrompter : public IPrompter {
public:
    using TDialogAnswer = std::function<int(QDialog&)>;

    void AnswerMessage(QMessageBox::StandardButton button) { Buttons.push_back(button); }
    // A null QString answers "cancelled".
    void AnswerFile(const QString& fileName) { Files.push_back(fileName); }
    void AnswerInput(const QString& text) { Inputs.push_back(text); }
    void AnswerDialog(TDialogAnswer answer) { Dialogs.push_back(std::move(answer)); }

    const std::vector<TPromptRecord>& Asked() const { return Log; }
    // The texts of the message boxes shown so far, in order.
    std::vector<QString> Messages() const;

    QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> OpenFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                        const QString& filter, const QString& defaultSuffix) override;
    std::optional<QString> SaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                                        const QString& filter, const QString& defaultSuffix) override;
    std::optional<QString> InputText(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& value) override;
    int ShowModal(QDialog& dialog) override;

private:
    std::optional<QString> NextFile(TPromptRecord record);
    static std::optional<QString> Take(std::deque<QString>& answers);

    std::deque<QMessageBox::StandardButton> Buttons;
    std::deque<QString> Files;
    std::deque<QString> Inputs;
    std::deque<TDialogAnswer> Dialogs;
    std::vector<TPromptRecord> Log;
};

}  // namespace zkt

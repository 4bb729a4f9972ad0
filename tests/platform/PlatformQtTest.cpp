#include "AppErrorBox.h"
#include "Diagnostics.h"
#include "Prompter.h"
#include "UiSyncQt.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace zkt {
namespace {

// Runs the event loop until done() holds or a generous time has passed.
bool ProcessEventsUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(UiSyncWake, TheEventLoopRunsAWorkersCallOnTheUiThread)
{
    UiSync sync;
    TUiSyncWake wake(sync);
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> finished = false;
    bool onUi = false;
    std::thread worker([&] {
        sync.Synchronize([&] { onUi = std::this_thread::get_id() == ui; });
        finished = true;
    });
    // Only the event loop serves the call here: nothing calls RunPending or WaitUntil.
    EXPECT_TRUE(ProcessEventsUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(onUi);
}

TEST(AppErrorBox, AGuardedSlotShowsTheExceptionInsteadOfRaisingIt)
{
    TScriptedPrompter prompter;
    TPrompterOverride use(prompter);
    QPushButton button;
    bool after = false;
    QObject::connect(&button, &QPushButton::clicked, &button,
                     GuardedSlot([&](bool) { throw std::runtime_error("Time out on USB"); }));
    QObject::connect(&button, &QPushButton::clicked, &button, [&] { after = true; });
    button.click();
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].Text, "Time out on USB");
    EXPECT_TRUE(after);  // the click went on to its next receiver
    EXPECT_FALSE(Guarded([] { throw 42; }));
    EXPECT_EQ(prompter.Messages().back(), "Unknown error");
}

TEST(AppErrorBox, AnExceptionShownOnAWorkerThreadReachesTheBoxOnTheUiThread)
{
    TScriptedPrompter prompter;
    TPrompterOverride use(prompter);
    TAppErrorBox box;
    std::thread worker([] { ShowException(std::runtime_error("Invalid data")); });
    worker.join();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !prompter.Messages().empty(); }));
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{"Invalid data"});
    ShowException(std::runtime_error("HID overrun"));  // on the user-interface thread: at once
    EXPECT_EQ(prompter.Messages().back(), "HID overrun");
}

TEST(ScriptedPrompter, AnswersInOrderAndFallsBackToTheSafeAnswer)
{
    TScriptedPrompter prompter;
    prompter.AnswerMessage(QMessageBox::No);
    prompter.AnswerFile(QString("/tmp/a.ZKTog"));
    prompter.AnswerInput(QString("42"));
    IPrompter& p = prompter;
    EXPECT_EQ(p.Message(nullptr, QMessageBox::Question, "c", "t", QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
    EXPECT_EQ(p.Message(nullptr, QMessageBox::Question, "c", "t", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
              QMessageBox::Yes);
    EXPECT_EQ(p.SaveFileName(nullptr, "Save", "x", "", ""), QString("/tmp/a.ZKTog"));
    EXPECT_EQ(p.OpenFileName(nullptr, "Open", "x", ""), std::nullopt);
    EXPECT_EQ(p.InputText(nullptr, "c", "p", ""), QString("42"));
    EXPECT_EQ(p.InputText(nullptr, "c", "p", ""), std::nullopt);
    QDialog dialog;
    EXPECT_EQ(p.ShowModal(dialog), QDialog::Rejected);
    EXPECT_EQ(prompter.Asked().size(), 7u);
}

TEST(ScriptedPrompter, ADialogAnswerSeesTheShownDialogAndItsResultCounts)
{
    TScriptedPrompter prompter;
    QDialog dialog;
    dialog.setObjectName("dlgTest");
    auto* edit = new QLineEdit(&dialog);
    prompter.AnswerDialog([&](QDialog& shown) {
        EXPECT_TRUE(shown.isVisible());
        edit->setText("typed");
        shown.accept();
        return shown.result();
    });
    EXPECT_EQ(prompter.ShowModal(dialog), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(edit->text(), "typed");
    EXPECT_EQ(prompter.Asked().at(0).Text, "dlgTest");
}

TEST(Prompter, TheRealMessageBoxReturnsTheButtonClicked)
{
    // The real box runs its own modal loop; a timer clicks "No" in it.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "first\nsecond");
        box->button(QMessageBox::No)->click();
    });
    TPrompter prompter;
    EXPECT_EQ(prompter.Message(nullptr, QMessageBox::Question, "c", "first\rsecond", QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes),
              QMessageBox::No);
}

// Regression: a short message made a box narrower than its title, which the title bar cut.
TEST(Prompter, TheRealMessageBoxIsWideEnoughForItsTitle)
{
    const QString title = "ZKTView - the file could not be read";
    int width = 0, titleWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(title);
        box->button(QMessageBox::Ok)->click();
    });
    TPrompter prompter;
    static_cast<IPrompter&>(prompter).Message(nullptr, QMessageBox::Critical, title, "Invalid data");
    // The title bar also holds the window's icon and its buttons.
    EXPECT_GE(width, titleWidth + 100);
}

// Regression: file dialogs opened in the process's current folder. They start where the caller
// says, else in the folder of the file chosen last, else in the home folder; an open dialog adds
// its default extension to a name typed without one.
TEST(Prompter, TheRealFileDialogsStartWhereAFileWasLastChosen)
{
    QTemporaryDir logs, videos;
    QFile log(logs.filePath("ride.ZKTog"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    TPrompter real;
    IPrompter& prompter = real;
    struct TSeen {
        QString Folder, Suffix;
    };
    // Shows the next dialog, notes where it starts, and chooses File in it (cancels when empty).
    auto next = [](TSeen& seen, const QString& file) {
        QTimer::singleShot(0, [&seen, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = {dialog->directory().absolutePath(), dialog->defaultSuffix()};
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible())
                dialog->reject();  // the name was refused
        });
    };
    TSeen first, second, third, fourth;
    next(first, "");
    EXPECT_EQ(prompter.OpenFileName(nullptr, "Open", "", "Log files (*.ZKTog)", "ZKTog"), std::nullopt);
    EXPECT_EQ(first.Folder, QDir::homePath());
    EXPECT_EQ(first.Suffix, "ZKTog");

    next(second, logs.filePath("ride"));
    EXPECT_EQ(prompter.OpenFileName(nullptr, "Open", logs.path(), "Log files (*.ZKTog)", "ZKTog"),
              logs.filePath("ride.ZKTog"));
    EXPECT_EQ(second.Folder, QDir(logs.path()).absolutePath());

    next(third, videos.filePath("ride.txt"));
    EXPECT_EQ(prompter.SaveFileName(nullptr, "Save As", "", "", ""), videos.filePath("ride.txt"));
    EXPECT_EQ(third.Folder, QDir(logs.path()).absolutePath());
    EXPECT_EQ(third.Suffix, "");

    next(fourth, "");
    prompter.OpenFileName(nullptr, "Open", "", "");
    EXPECT_EQ(fourth.Folder, QDir(videos.path()).absolutePath());
}

// Calls act with the modal widget of type T once it is shown, while the returned watch lives.
template <typename T>
std::unique_ptr<QTimer> WhenShown(std::function<void(T&)> act)
{
    auto watch = std::make_unique<QTimer>();
    QTimer* timer = watch.get();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            act(*widget);
        }
    });
    timer->start();
    return watch;
}

// Types a name into the save dialog and answers a question about replacing a file with answer;
// the question's text lands in question.
std::unique_ptr<QTimer> TypeAndAnswer(const QString& typed, QMessageBox::StandardButton answer, QString& question)
{
    return WhenShown<QFileDialog>([=, &question](QFileDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(typed);
        const auto boxWatch = WhenShown<QMessageBox>([=, &question](QMessageBox& box) {
            question = box.text();
            box.button(answer)->click();
        });
        static_cast<QDialog&>(dialog).accept();  // what its Save button does
        // No goes back to the dialog, which the user then cancels.
        if (dialog.isVisible())
            dialog.reject();
    });
}

// The real save dialog, a name typed without its extension where the file with it exists: the
// dialog asks about the whole name, and only Yes returns it.
TEST(Prompter, TheRealSaveDialogAsksAboutTheNameWithItsDefaultSuffix)
{
    QTemporaryDir dir;
    QFile earlier(dir.filePath("ride.ZKTog"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    TPrompter prompter;
    const QString filter = "Log files (*.ZKTog);;All files (*)";
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        const auto watch = TypeAndAnswer("ride", answer, question);
        const std::optional<QString> chosen = prompter.SaveFileName(nullptr, "Save", dir.path(), filter, "ZKTog");
        EXPECT_EQ(question, "ride.ZKTog already exists.\nDo you want to replace it?");
        EXPECT_EQ(chosen, answer == QMessageBox::Yes ? std::optional(dir.filePath("ride.ZKTog")) : std::nullopt);
    }
    QString question;
    const auto watch = TypeAndAnswer("new", QMessageBox::No, question);
    EXPECT_EQ(prompter.SaveFileName(nullptr, "Save", dir.path(), filter, "ZKTog"), dir.filePath("new.ZKTog"));
    EXPECT_TRUE(question.isEmpty());
}

// The replace question above is Qt's: a desktop's own save dialog asks about the name as typed and
// adds the suffix afterwards, so "ride" would replace "ride.ZKTog" unasked. Qt's dialog is the
// only one headless, so the test looks at the option that keeps it so on every desktop.
TEST(Prompter, TheRealSaveDialogIsQtsOwnOnEveryDesktop)
{
    QTemporaryDir dir;
    TPrompter prompter;
    std::optional<bool> qtsOwn;
    const auto watch = WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        qtsOwn = dialog.testOption(QFileDialog::DontUseNativeDialog);
        dialog.reject();
    });
    EXPECT_EQ(prompter.SaveFileName(nullptr, "Save", dir.path(), "Log files (*.ZKTog);;All files (*)", "ZKTog"),
              std::nullopt);
    EXPECT_EQ(qtsOwn, std::optional(true));
}

}  // namespace
}  // namespace zkt

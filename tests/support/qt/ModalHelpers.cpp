/*
 * Lets widget tests act on modal dialogs, click buttons and save screenshots. WhenModal polls from
 * a timer that the application owns, so the timer keeps firing inside a dialog's own event loop.
 * The state its ticks share lives in shared pointers that the lambda captures. SaveShot writes a
 * file only when KORVEL_SHOTS names a folder.
 */
#include "support/qt/ModalHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace korvel::test {

void WhenModal(std::function<void(QWidget *dialog)> action, int timeoutMs)
{
    auto *timer
        = new QTimer(QCoreApplication::instance()); // goes with the application at the latest
    // There is one deadline for the whole call, so a single timeout covers both waiting for the
    // dialog to appear and waiting for it to close.
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    // The QPointer becomes null if the dialog is deleted, and the close check treats that the same
    // as a closed dialog.
    auto answered = std::make_shared<QPointer<QWidget>>();
    auto acted = std::make_shared<bool>(false);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, answered, acted, action] {
        auto finish = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (!*acted) {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible()) {
                *acted = true;
                *answered = modal;
                // The action runs exactly once; after that, ticks only watch the dialog it was
                // given.
                action(modal);
            } else if (deadline->hasExpired()) {
                ADD_FAILURE() << "no modal dialog appeared";
                finish();
            }
            return;
        }
        // Wait until the answered dialog has closed; close it ourselves if it never does.
        if (!*answered || !(*answered)->isVisible()) {
            finish();
        } else if (deadline->hasExpired()) {
            ADD_FAILURE() << "the modal dialog stayed open";
            // Only a QDialog can be closed this way; any other modal widget is left open, and only
            // the timer stops.
            if (auto *dialog = qobject_cast<QDialog *>(answered->data()))
                dialog->done(0);
            finish();
        }
    });
    timer->start();
}

void Tap(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    // The click goes to the centre of the button's own rectangle, in the button's coordinates.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

namespace {

QString ShotFile(const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEL_SHOTS");
    // An empty variable turns screenshots off, and both SaveShot overloads then return an empty
    // string.
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

} // namespace

QString SaveShot(QWidget *widget, const QString &name)
{
    const QString file = ShotFile(name);
    if (file.isEmpty() || !widget)
        return {};
    widget->grab().save(file);
    return file;
}

QString SaveShot(const QImage &image, const QString &name)
{
    const QString file = ShotFile(name);
    if (file.isEmpty())
        return {};
    image.save(file);
    return file;
}

} // namespace korvel::test

#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QImage;
class QWidget;

namespace korvel::test {

// Runs the action on the next modal dialog once it is up (from inside its event loop), so a
// test can answer a dialog that a call under test shows with exec(). If no modal dialog comes
// within the timeout, the test fails; a dialog still open after the action is closed with
// done(0) after the timeout, so a test never hangs.
void WhenModal(std::function<void(QWidget *dialog)> action, int timeoutMs = 5000);

// A left click in the middle of the button, as an operator's tap.
void Tap(QAbstractButton *button);

// Saves a picture of the widget as <folder>/<name>.png when KORVEL_SHOTS names a folder;
// returns the file written, or an empty string.
QString SaveShot(QWidget *widget, const QString &name);
// The same for a picture painted into an image.
QString SaveShot(const QImage &image, const QString &name);

} // namespace korvel::test

#pragma once

// Driving the part selection dialog from a widget test: an action waits until the dialog is up
// and its folder scan has ended.

#include "repository/FormSelectPart.h"
#include "support/qt/ModalHelpers.h"

#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace korvel::test {

// Runs the action on the dialog once it is active and no folder scan runs (looking again every
// 5 ms); does nothing when the dialog is gone by then.
inline void ActWhenIdle(QPointer<FormSelectPart> form, std::function<void(FormSelectPart *)> action)
{
    if (!form)
        return;
    if (form->Scanning() || !form->Activated()) {
        QTimer::singleShot(5, [form, action] { ActWhenIdle(form, action); });
        return;
    }
    action(form);
}

// Runs the action on the next modal dialog, which must be the part selection, once it is idle.
inline void WhenPartSelection(std::function<void(FormSelectPart *)> action)
{
    WhenModal([action](QWidget *dialog) {
        auto *form = dynamic_cast<FormSelectPart *>(dialog);
        ASSERT_NE(form, nullptr) << dialog->metaObject()->className();
        ActWhenIdle(form, action);
    });
}

} // namespace korvel::test

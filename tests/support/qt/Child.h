#pragma once

// Finding a window's controls by their object names, as an operator's tool would.

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace korvel::test {

// The child of that type and object name anywhere below parent; fails the test (and returns
// null) when there is none.
template<typename T = QWidget>
T *Child(const QObject *parent, const QString &name)
{
    T *child = parent ? parent->findChild<T *>(name) : nullptr;
    if (!child)
        ADD_FAILURE() << "no control named " << name.toStdString();
    return child;
}

// Main button 0 to 8 of the teach window.
inline QWidget *MainButtonOf(const QObject *window, int index)
{
    return Child(window, QStringLiteral("picButtons%1").arg(index));
}

} // namespace korvel::test

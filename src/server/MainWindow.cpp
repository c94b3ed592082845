/*
 * Keeps one process-wide factory in a function-local static; CreateMainWindow yields nullptr until
 * one is installed.
 */
#include "server/MainWindow.h"

namespace korvel {

namespace {

MainWindowFactory &Factory()
{
    static MainWindowFactory factory;
    return factory;
}

} // namespace

void SetMainWindowFactory(MainWindowFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<MainWindow> CreateMainWindow()
{
    return Factory() ? Factory()() : nullptr;
}

} // namespace korvel

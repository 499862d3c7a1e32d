/*
 * Gives the process's single QGuiApplication: the existing one if there is one, else one made
 * once, offscreen unless QT_QPA_PLATFORM is set.
 */
#include "support/GuiApp.h"

#include <QGuiApplication>

namespace kv::test {

QGuiApplication& guiApp()
{
    if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *existing;
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // These are static because QGuiApplication keeps references to argc and argv while it
        // lives.
        static int argc = 1;
        static char name[] = "kv_tests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv); // lives until the process ends
    }();
    return *app;
}

} // namespace kv::test

// Every window of the program on the smallest screen it must serve, 1366×768: each one opens
// within it and can be made to fit it, and no tool bar hides a command behind its extension
// button. The screens of the screen list, every report, every window the main window's commands
// open, and the windows the screens open themselves.
#include "ScreenList.h"
#include "UiTest.h"

#include "accounting/Posting.h"
#include "core/Users.h"
#include "reports/Catalogue.h"
#include "ui/accounting/Posting.h"
#include "ui/admin/FirmInfo.h"
#include "ui/app/SMain.h"
#include "ui/common/Guard.h"
#include "ui/core/CPWord.h"
#include "ui/core/SLogin.h"
#include "ui/core/SelYear.h"
#include "ui/documents/DocumentWindow.h"
#include "ui/masters/Chart.h"
#include "ui/masters/Searches.h"
#include "ui/reports/Report.h"
#include "ui/tools/PrintOpt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace kv;

namespace {

// The room a window has on a 1366×768 screen: the screen less a 40-pixel task bar, a 30-pixel
// title bar and 4-pixel borders.
constexpr int kRoomWidth = 1366 - 2 * 4;
constexpr int kRoomHeight = 768 - 40 - 30 - 2 * 4;

QString nameOf(const QWidget* w)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return w->windowTitle().trimmed().isEmpty() ? name : name + QStringLiteral(" \"") + w->windowTitle().trimmed() + QLatin1Char('"');
}

QString sizeText(const QSize& s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

// The commands a tool bar shows only in its extension menu.
QStringList hiddenCommands(QToolBar* bar)
{
    QStringList hidden;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        QWidget* b = bar->widgetForAction(a);
        if (!b || !b->isVisible() || !bar->rect().contains(b->geometry())) hidden << a->text();
    }
    const auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    if (extension && extension->isVisible() && hidden.isEmpty()) hidden << QStringLiteral("(extension button)");
    return hidden;
}

QStringList barFaults(QWidget* w)
{
    QStringList out;
    for (QToolBar* bar : w->findChildren<QToolBar*>()) {
        if (!bar->isVisible()) continue;
        const QStringList hidden = hiddenCommands(bar);
        if (!hidden.isEmpty())
            out << QStringLiteral("%1: tool bar %2 wide of %3 hides %4")
                       .arg(nameOf(w))
                       .arg(bar->width())
                       .arg(bar->sizeHint().width())
                       .arg(hidden.join(QStringLiteral(", ")));
    }
    return out;
}

// What is wrong with a window as it opens: its size, the least size it can be made, and the tool
// bars of every page of its tab widgets.
QStringList layoutFaults(QWidget* w)
{
    QApplication::processEvents();
    QStringList out;
    const auto fits = [](const QSize& s) { return s.width() <= kRoomWidth && s.height() <= kRoomHeight; };
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    if (!fits(w->size())) out << QStringLiteral("%1 opens at %2").arg(nameOf(w), sizeText(w->size()));
    if (!fits(least)) out << QStringLiteral("%1 cannot be smaller than %2").arg(nameOf(w), sizeText(least));
    out << barFaults(w);
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            out << barFaults(w);
        }
        tabs->setCurrentIndex(shown);
    }
    test::snapshot(w, QStringLiteral("layout_") + (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()));
    if (qEnvironmentVariableIsSet("KV_LAYOUT_VERBOSE"))
        std::printf("%s: %s, at least %s\n", qPrintable(nameOf(w)), qPrintable(sizeText(w->size())), qPrintable(sizeText(least)));
    out.removeDuplicates();
    return out;
}

class WindowLayout : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        session->UNM = core::adminName();
        session->vAdmin = QStringLiteral("SV");
        ui::setGuardSession(session.get());
        here_ = QDir::currentPath();
        QDir::setCurrent(test::freshDir(QStringLiteral("layout"))); // what a backup screen writes lands here
    }
    void TearDown() override
    {
        QDir::setCurrent(here_);
        ui::setGuardSession(nullptr);
    }
    // Shows a window made here, looks at it and closes it.
    void look(QDialog* w)
    {
        std::unique_ptr<QDialog> owned(w);
        owned->show();
        faults << layoutFaults(owned.get());
        ++windows;
        ui::setRunEnding(true); // closing asks nobody
        owned->done(QDialog::Rejected);
        ui::setRunEnding(false);
    }
    // Looks at every window that comes up while `run` runs, closing each.
    void lookAtWhatOpens(const std::function<void()>& run)
    {
        test::ModalScript script;
        for (int i = 0; i < 8; ++i)
            script.then([this](QWidget* w) {
                faults << layoutFaults(w);
                ++windows;
                ui::setRunEnding(true);
                if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
                else w->close();
                ui::setRunEnding(false);
            });
        run();
    }

    QStringList faults;
    int windows = 0;
    QString here_;
};

} // namespace

TEST_F(WindowLayout, EveryWindowFitsTheSmallScreenAndShowsEveryCommand)
{
    // The screens of the screen list but the new year's, which may open the next year.
    for (const test::ScreenMaker& m : test::everyScreen())
        if (QLatin1String(m.first) != QLatin1String("TSNewYrF")) look(m.second(*session));
    for (const reports::ReportDef& r : reports::catalogue()) look(new ui::TReportF(*session, r));

    // Windows the screens open.
    look(new ui::TLedPostF(*session, accounting::listDay(*session, accounting::PostingKind::Payments, QDate::currentDate())));
    look(new ui::TChartF(*session));
    look(new ui::TSmsProvF(*session));
    look(new ui::TTrnSrchF);
    look(new ui::TAcSrchF(*session));
    look(new ui::TCCSrchF(*session));
    look(new ui::TSalSrchF(*session));
    look(new ui::TTelRSrchF(*session));
    look(new ui::TPrintOptF);
    look(new ui::TCPWordF(*session));
    look(new ui::TSelYearF(*session));
    look(new ui::TSLoginF(*session));

    // The main window, and every window its commands open (the new year's, which may open the
    // next year, and ending the program excepted).
    ui::TSMainF main(*session);
    main.setLoginOnShow(false);
    main.setEndProgram([] {});
    {
        test::ModalScript script;
        script.then(test::logInAs(core::adminName(), adminPassword()));
        ASSERT_TRUE(main.logIn());
    }
    main.show();
    faults << layoutFaults(&main);
    for (QAction* command : main.commandActions()) {
        const QString name = command->objectName().mid(2);
        if (name == QLatin1String("Close") || name == QLatin1String("TSLoginF") || name == QLatin1String("TSNewYrF")) continue;
        if (!command->isEnabled()) continue;
        lookAtWhatOpens([command] { command->trigger(); });
    }

    std::printf("%d windows looked at\n", windows);
    EXPECT_GT(windows, 80);
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

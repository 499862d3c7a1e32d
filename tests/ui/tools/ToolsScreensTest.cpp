// The print, export and label windows: what they remember, refuse and hand on.
#include "ui/UiTest.h"

#include "support/FileFaults.h"

#include "tools/BarcodeLabel.h"
#include "tools/ListReport.h"
#include "tools/PrintSettings.h"
#include "ui/tools/BCode.h"
#include "ui/tools/CopyFile.h"
#include "ui/tools/FieldSelection.h"
#include "ui/tools/Preview.h"
#include "ui/tools/PrintOpt.h"
#include "ui/tools/PrtSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

using namespace kv;
using kv::test::ModalScript;

namespace {

// Picks a printer by name, then preview or print, then OK.
ModalScript::Handler choose(const QString& printer, bool preview)
{
    // The handler captures the printer name and the preview flag by value, so it stays valid after
    // choose returns and can be queued on a script that runs later, when the print options dialog
    // opens modally.
    return [=](QWidget* w) {
        // If the modal window the script receives is not the print options dialog, the cast yields
        // null and ASSERT_TRUE ends the handler, so a wrong dialog shows up as a failure rather
        // than a crash.
        auto* d = qobject_cast<ui::TPrintOptF*>(w);
        ASSERT_TRUE(d);
        // The name has to be one of those passed to setPrinterList for setCurrentText to select
        // it.
        d->CBPrinters->setCurrentText(printer);
        (preview ? d->RBPreview : d->RBPrint)->setChecked(true);
        d->BBOk->click();
    };
}

// Builds a three-column table with two text columns and one money column; row i holds "A-i", a
// name ending in i, and a Decimal built from 150 + i and 2, so row 0 uses 150 and row 249 uses
// 399.
tools::Table table(int rows)
{
    tools::Table t;
    t.columns = {{QStringLiteral("رقم الصنف"), tools::ColumnKind::Text, 10},
                 {QStringLiteral("اسم الصنف"), tools::ColumnKind::Text, 30},
                 {QStringLiteral("السعر"), tools::ColumnKind::Money, 10}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({QStringLiteral("A-%1").arg(i), QStringLiteral("قلم %1").arg(i), db::Decimal(150 + i, 2)});
    return t;
}

// Pulls the first worksheet's XML out of the workbook by running unzip -p, which writes that
// member to standard output; if unzip fails or is missing, the result is empty and the content
// checks that follow fail.
QString sheetXml(const QString& xlsx)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    // Waits at most 30000 milliseconds for unzip to end.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(PrintOptions, TheChosenPrinterIsPreselectedNextTimeAndCancelPrintsNothing)
{
    test::uiApp();
    // A fresh config directory starts the remembered choices empty and keeps them away from other
    // tests; the variable is unset at the end.
    qputenv("KV_CONFIG_DIR", test::freshDir(QStringLiteral("cfg")).toUtf8());
    ui::TPrintOptF dlg;
    dlg.setUser(QStringLiteral("ALI"));
    dlg.setPrinterList({QStringLiteral("Office"), QStringLiteral("Labels"), QStringLiteral("Store")});
    {
        ModalScript script;
        script.then(choose(QStringLiteral("Labels"), false));
        // ask gets a null parent and a copy count of 2; it returns an empty result on Cancel,
        // otherwise the preview flag, the printer name and the copies.
        const auto c = dlg.ask(nullptr, 2);
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->preview);
        EXPECT_EQ(c->printerName, QStringLiteral("Labels"));
        EXPECT_EQ(c->copies, 2);
    }
    {
        QString preselected;
        ModalScript script;
        // The handler reads the preselected printer before it changes anything, then cancels.
        script.then([&](QWidget*) {
            preselected = dlg.CBPrinters->currentText();
            dlg.RBPreview->setChecked(true);
            dlg.BBCancel->click();
        });
        // Cancel gives an empty result even though preview was checked.
        EXPECT_FALSE(dlg.ask());
        EXPECT_EQ(preselected, QStringLiteral("Labels"));
    }
    {
        ModalScript script;
        script.then(ModalScript::press(QStringLiteral("BBOk")));
        const auto c = dlg.ask();
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->preview); // the last choice of the kind stays too
    }
    // The next run starts from the user's printer.
    ui::TPrintOptF next;
    next.setUser(QStringLiteral("ALI"));
    next.setPrinterList({QStringLiteral("Office"), QStringLiteral("Labels")});
    // A second dialog for the same user finds Labels through the config directory set above,
    // because its printer list still holds that name.
    EXPECT_EQ(next.rememberedPrinter(), QStringLiteral("Labels"));
    qunsetenv("KV_CONFIG_DIR");
}

// The fixture comes from test::ScreenTest, which provides the session used below.
class PrinterSettingsScreen : public test::ScreenTest {};

TEST_F(PrinterSettingsScreen, MarginsAboveOneInchAreRefusedAndSavingRefreshesTheSession)
{
    session->UNM = QStringLiteral("ADMIN");
    ui::TPrtSetF f(*session);
    f.show();
    // The fields stay disabled until edit() is called.
    EXPECT_FALSE(f.EdtTop->isEnabled());
    f.edit();
    ASSERT_TRUE(f.EdtTop->isEnabled());
    EXPECT_FALSE(f.EdtTop->text().isEmpty());

    // 1.01 is just over the one-inch limit, so save refuses with the margin message and the screen
    // stays in editing mode.
    f.EdtTop->setText(QStringLiteral("1.01"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        EXPECT_FALSE(f.save());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("حجم الهامش غير صحيح."));
    }
    EXPECT_TRUE(f.editing());
    f.EdtTop->setText(QStringLiteral("1"));
    // An empty left margin is refused as well; here only the number of message boxes is checked,
    // not their text.
    f.EdtLeft->clear();
    {
        ModalScript script;
        script.then(ModalScript::ok());
        EXPECT_FALSE(f.save());
        ASSERT_EQ(script.seen().size(), 1u);
    }
    f.EdtLeft->setText(QStringLiteral("0.25"));
    f.EdtBCTop->setText(QStringLiteral("40"));
    // Index 14 of the type list has to reach session->gType unchanged.
    f.CBType->setCurrentIndex(14);
    f.CBUse->setChecked(true);
    // A successful save leaves editing mode, stores the user's margins in FirmDB and refreshes the
    // session's barcode values, as the checks below show.
    EXPECT_TRUE(f.save());
    EXPECT_FALSE(f.editing());

    // The margins are read back from FirmDB, not from the widgets, which shows they were stored.
    const tools::UserMargins m = tools::readUserMargins(*session->FirmDB, QStringLiteral("ADMIN"));
    EXPECT_EQ(m.TMAR, 1.0);
    EXPECT_EQ(m.LMAR, 0.25);
    EXPECT_EQ(session->gTop, 40);
    EXPECT_EQ(session->gType, 14);
    EXPECT_EQ(session->gBCUse, QStringLiteral("T"));
}

TEST_F(PrinterSettingsScreen, DefaultsWithoutEditingAreStoredAtOnce)
{
    session->UNM = QStringLiteral("ADMIN");
    // Non-default values are stored first so that the later reads show defaults() overwrote them.
    tools::saveInvoiceMargins(*session->FirmDB, QStringLiteral("ADMIN"), 0.9, 0.8);
    tools::BarcodeLayout b;
    b.top = 77;
    tools::saveBarcodeLayout(*session->FirmDB, b);
    ui::TPrtSetF f(*session);
    // defaults() stores at once without entering editing mode, so the fields, FirmDB and the
    // session all show the defaults afterwards and 0.9, 0.8 and 77 are gone.
    f.defaults();
    EXPECT_FALSE(f.editing());
    EXPECT_EQ(f.EdtTop->text(), QStringLiteral("0.394"));
    EXPECT_EQ(f.EdtBCTop->text(), QStringLiteral("25"));
    EXPECT_EQ(tools::readUserMargins(*session->FirmDB, QStringLiteral("ADMIN")).LMAR, 0.174);
    EXPECT_EQ(tools::readBarcodeLayout(*session->FirmDB).top, 25);
    EXPECT_EQ(session->gTop, 25);
}

TEST(ExcelExport, TheChosenFieldsAndRowLimitReachTheWorkbook)
{
    test::uiApp();
    const QString file = QDir(test::freshDir(QStringLiteral("xls"))).filePath(QStringLiteral("out.xlsx"));
    QStatusBar status;
    {
        ModalScript script;
        script.then([](QWidget* w) {
            auto* d = qobject_cast<ui::TfrmFieldSelection*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->limitText(), QStringLiteral("All"));
            // All three columns start checked and the limit reads All.
            EXPECT_EQ(d->checkedFields(), (std::vector<int>{0, 1, 2}));
            // Unchecking field 1 drops the name column, so the price moves from column C to column
            // B.
            d->setChecked(1, false);
            d->setLimitText(QStringLiteral("100"));
            d->BBOk->click();
        });
        // Only 100 of the 250 rows pass the limit; the last of the 100 records lands on sheet row
        // 101, so row 102 must be missing.
        const auto written = ui::exportToExcel(nullptr, table(250), &status, false, file);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, file);
    }
    EXPECT_EQ(status.currentMessage(), QStringLiteral(" Successfully exported 100 records to Excel"));
    const QString sheet = sheetXml(file);
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"101\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"102\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"B101\""))); // the price moved to column B
    // No cell reference may begin with C, which shows no third column was written.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"C")));
}

TEST(ExcelExport, AnInvalidLimitExportsNothing)
{
    test::uiApp();
    const QString file = QDir(test::freshDir(QStringLiteral("xls"))).filePath(QStringLiteral("bad.xlsx"));
    ModalScript script;
    // Two modal windows are scripted in order: first the field selection, then the message box
    // raised by the bad limit.
    script
        .then([](QWidget* w) {
            auto* d = qobject_cast<ui::TfrmFieldSelection*>(w);
            ASSERT_TRUE(d);
            d->setLimitText(QStringLiteral("ten"));
            d->BBOk->click();
        })
        .then(ModalScript::ok());
    // A non-numeric limit makes the export return an empty result and show the message, and no
    // file is created.
    EXPECT_FALSE(ui::exportToExcel(nullptr, table(5), nullptr, false, file));
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen()[1].text, QStringLiteral("You specified an invalid number of records to export!"));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(CopyFile, TheFileGoesOnTheClipboardAsAFile)
{
    test::uiApp();
    const QString dir = test::freshDir(QStringLiteral("copy"));
    const QString path = QDir(dir).filePath(QStringLiteral("ExcelFile.xlsx"));
    // An empty file is enough because only its path goes on the clipboard.
    QFile(path).open(QIODevice::WriteOnly);
    ui::TCopyFileF f(dir, QStringLiteral("ExcelFile.xlsx"));
    f.BBCopy->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile(), QFileInfo(path).absoluteFilePath());
    // Besides the URL list, the clipboard carries this format: the word copy, a newline, then the
    // encoded file URL.
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("copy\n") + QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

TEST(Preview, PagesAreShownOneAtATimeAndSaveAsPdf)
{
    test::uiApp();
    tools::ListReport r;
    r.title = QStringLiteral("قائمة");
    r.table = table(150);
    const tools::Document doc = tools::layoutList(r);
    // With 150 rows the list runs past two pages, so the first, last and next page can be told
    // apart.
    ASSERT_GT(doc.pageCount(), 2);
    ui::TPreviewF pv(doc);
    EXPECT_EQ(pv.currentPage(), 0);
    EXPECT_FALSE(pv.shownImage().isNull());
    pv.lastPage();
    EXPECT_EQ(pv.currentPage(), doc.pageCount() - 1);
    // On the last page nextPage neither wraps nor moves past the end.
    pv.nextPage(); // stays on the last page
    EXPECT_EQ(pv.currentPage(), doc.pageCount() - 1);
    EXPECT_TRUE(pv.pageLabel()->text().contains(QString::number(doc.pageCount())));
    const int width = pv.shownImage().width();
    // zoomIn renders the page at a larger scale, so the shown image gets wider.
    pv.zoomIn();
    EXPECT_GT(pv.shownImage().width(), width);
    const QString pdf = QDir(test::freshDir(QStringLiteral("pv"))).filePath(QStringLiteral("p.pdf"));
    EXPECT_TRUE(pv.saveAsPdf(pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

// Each test gets a fresh settings file path, a print options dialog that lists only Labels, and a
// label window that opens no preview window and sends nothing to a printer, so print() runs
// without a display and records what it did in lastPrint().
class LabelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::uiApp();
        file = QDir(test::freshDir(QStringLiteral("bc"))).filePath(QStringLiteral("BCParam.txt"));
        options = std::make_unique<ui::TPrintOptF>();
        options->setPrinterList({QStringLiteral("Labels")});
        f = std::make_unique<ui::TBCodeF>();
        // The settings file does not exist yet; print() creates it.
        f->setSettingsFile(file);
        f->setPrintOptions(options.get());
        f->setShowPreviewWindow(false);
        f->setPrintForReal(false);
        f->vItmNo = QStringLiteral("A-1000");
        f->vDescr = QStringLiteral("قلم حبر أزرق");
        f->setSymbology(tools::Symbology::Code128B);
        f->show();
    }
    QString file;
    std::unique_ptr<ui::TPrintOptF> options; // made after the application object
    std::unique_ptr<ui::TBCodeF> f;
};

TEST_F(LabelWindow, FirstPrintWritesTheDefaultsAndPreviewShowsOneLabel)
{
    EXPECT_EQ(f->EdtItmNo->text(), QStringLiteral("A-1000"));
    EXPECT_FALSE(f->symbol().isNull());
    // 66 is the value shown before any settings file exists.
    EXPECT_EQ(f->EdtLeft->text(), QStringLiteral("66"));
    f->EdtCopies->setText(QStringLiteral("3"));
    {
        ModalScript script;
        script.then(choose(QStringLiteral("Labels"), true));
        f->print();
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds seven values, one per line, written by the first print; the 3 typed into
    // EdtCopies is not among them.
    EXPECT_EQ(saved.readAll(), QByteArray("66\n31\n0.20\n175\n88\n0\n0\n"));
    // Choosing preview records previewed and nothing printed; the next print from the same window
    // records the three copies typed above.
    EXPECT_TRUE(f->lastPrint().previewed);
    EXPECT_EQ(f->lastPrint().printed, 0);
    ASSERT_EQ(f->lastPrint().doc.pageCount(), 1);
    {
        ModalScript script;
        script.then(choose(QStringLiteral("Labels"), false));
        f->print();
    }
    EXPECT_FALSE(f->lastPrint().previewed);
    EXPECT_EQ(f->lastPrint().printed, 3);
}

TEST_F(LabelWindow, BadCopiesAndPlacementStopThePrintAfterTheFileIsWritten)
{
    struct Case {
        QString copies, width, message;
    };
    // Each case fails a different check, a non-numeric copy count and then a non-integer width;
    // each shows one message box and no print options dialog.
    const Case cases[] = {
        {QStringLiteral("x"), QStringLiteral("175"), QStringLiteral("Invalid number of copies.")},
        {QStringLiteral("1"), QStringLiteral("17a"), QStringLiteral("'17a' is not a valid integer value")},
    };
    for (const Case& c : cases) {
        // The file is removed first, so finding it afterwards shows that print wrote the settings,
        // bad width included, before it refused.
        QFile::remove(file);
        f->EdtCopies->setText(c.copies);
        f->EdtWidth->setText(c.width);
        ModalScript script;
        script.then(ModalScript::ok());
        f->print();
        ASSERT_EQ(script.seen().size(), 1u) << c.message.toStdString(); // no print options shown
        EXPECT_EQ(script.seen()[0].text, c.message);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(tools::readLabelSettings(file).width, c.width);
    }
}

TEST_F(LabelWindow, TheSavedBitmapIsWholeOrNotThere)
{
    const QString dir = test::freshDir(QStringLiteral("bmp"));
    const QString bmp = dir + QStringLiteral("/label.bmp");
    {
        // Under a file size limit of 1024 bytes saveBmp has to fail.
        const test::FileSizeLimit full(1024);
        EXPECT_FALSE(f->saveBmp(bmp));
    }
    // Hidden entries are listed too, so a leftover temporary file would also fail this check.
    EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    ASSERT_TRUE(f->saveBmp(bmp));
    // The saved bitmap has the same pixel size as the symbol.
    EXPECT_EQ(QImage(bmp).size(), f->symbol().size());

    const QString device = test::deviceNode("full");
    // test::deviceNode may return an empty string, and then the device part of the test is
    // skipped.
    if (device.isEmpty())
        return; // no device node that is safe to write
    EXPECT_FALSE(f->saveBmp(device));
    // After the failed save the path must still be a character device, so saving did not replace
    // it with a regular file.
    EXPECT_TRUE(test::isCharDevice(device));
}

TEST_F(LabelWindow, ResetActsOnlyWhileEditingAndShowTextControlsItsOptions)
{
    // Outside editing mode reset does nothing, so the typed 5 stays.
    f->EdtLeft->setText(QStringLiteral("5"));
    f->reset();
    EXPECT_EQ(f->EdtLeft->text(), QStringLiteral("5"));
    f->edit();
    f->EdtModule->setText(QStringLiteral("0.33"));
    f->reset();
    // While editing, reset brings the left margin back to 66, but EdtModule keeps 0.33.
    EXPECT_EQ(f->EdtLeft->text(), QStringLiteral("66"));
    EXPECT_EQ(f->EdtModule->text(), QStringLiteral("0.33"));

    // Hiding the text disables the small and bold options and makes the symbol shorter.
    const int tall = f->symbol().height();
    f->CBShowText->setChecked(false);
    EXPECT_FALSE(f->CBSmall->isEnabled());
    EXPECT_FALSE(f->CBBold->isEnabled());
    EXPECT_LT(f->symbol().height(), tall);
    f->CBShowText->setChecked(true);
    EXPECT_TRUE(f->CBSmall->isEnabled());
}

TEST_F(LabelWindow, ANumberTheSymbologyCannotHoldShowsTheMessageAndNoSymbol)
{
    // A-1000 cannot be held by EAN-13, so no symbol is drawn and the status label begins with the
    // symbology title.
    f->CBSymbology->setCurrentText(tools::symbologyTitle(tools::Symbology::CodeEAN13));
    EXPECT_TRUE(f->symbol().isNull());
    EXPECT_TRUE(f->LblStatus->text().startsWith(QStringLiteral("EAN-13")));
    ModalScript script;
    script.then(choose(QStringLiteral("Labels"), false));
    f->print(); // the description alone
    ASSERT_EQ(f->lastPrint().doc.pageCount(), 1);
    // No page item may be an image, so the printed label carries only the description text.
    for (const tools::PageItem& it : f->lastPrint().doc.pages[0].items)
        EXPECT_FALSE(std::holds_alternative<tools::ImageItem>(it));
}

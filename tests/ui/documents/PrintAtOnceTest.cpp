// The prints that go straight to the default printer (quotations, delivery notes, issue vouchers,
// purchase orders, the customer statement): with a printer they print at once, without the print
// options; on a workstation without one the print options come up with the preview chosen, and
// the preview keeps the pages as a PDF.
#include "../UiTest.h"

#include "reports/Catalogue.h"
#include "ui/documents/POrder.h"
#include "ui/documents/QtyOut.h"
#include "ui/documents/QtyReq.h"
#include "ui/documents/Quot.h"
#include "ui/reports/Report.h"
#include "ui/tools/Preview.h"
#include "ui/tools/Printing.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>

using namespace kv;
using kv::test::ModalScript;

namespace {

// The demo firm (its documents to print) and a session as the administrator on it.
class PrintAtOnce : public test::DemoScreenTest {
protected:
    void TearDown() override
    {
        ui::setPrintDevice({});
        ui::TPrintOptF::shared().useInstalledPrinters();
    }
};

// A screen opened on its last document, and its print command.
struct Screen {
    const char* name;
    bool asksLanguage; // the delivery note asks for Arabic or English descriptions first
    std::function<void(core::Session&)> print;
};

template<class W>
void printLastDocument(core::Session& s)
{
    W w(s);
    ASSERT_GT(w.workflow().shown(), 0);
    w.SBPrint->trigger();
}

} // namespace

TEST_F(PrintAtOnce, OnTheDefaultPrinterOrThePreviewWithoutOne)
{
    const Screen screens[] = {
        {"quotation", false, &printLastDocument<ui::TQuotF>},
        {"delivery note", true, &printLastDocument<ui::TQtyReqF>},
        {"issue voucher", false, &printLastDocument<ui::TQtyOutF>},
        {"purchase order", false, &printLastDocument<ui::TPOrderF>},
        {"customer statement", false,
         [](core::Session& s) {
             ui::TReportF w(s, *reports::findReport(QStringLiteral("TAcRep0F")));
             w.parameter(QStringLiteral("ACCTNO1"))->setText(QStringLiteral("120004"));
             w.parameter(QStringLiteral("DATE1"))->setText(QStringLiteral("2026/01/01"));
             w.parameter(QStringLiteral("DATE2"))->setText(QStringLiteral("2026/12/31"));
             ASSERT_TRUE(w.run());
             w.BBPrint->click();
         }},
    };
    QTemporaryDir dir;
    for (const Screen& screen : screens) {
        for (const bool printer : {true, false}) {
            SCOPED_TRACE(std::string(screen.name) + (printer ? ", a printer" : ", no printer"));
            ui::TPrintOptF::shared().setPrinterList(printer ? QStringList{QStringLiteral("Office")} : QStringList{});
            int jobs = 0;
            ui::setPrintDevice([&](const tools::Document&, const QString&, int) {
                ++jobs;
                return printer ? QString() : ui::text::noPrinter();
            });
            bool previewChosen = false, printOff = false;
            int pages = 0;
            bool pdf = false;
            const QString pdfPath = dir.filePath(QString::fromLatin1(screen.name) + QStringLiteral(".pdf"));
            ModalScript script;
            if (screen.asksLanguage) script.then(ModalScript::ok());
            if (!printer) {
                script.then([&](QWidget* d) {
                          auto* o = qobject_cast<ui::TPrintOptF*>(d);
                          if (!o) {
                              d->close(); // anything else (an error box) is shut
                              return;
                          }
                          previewChosen = o->RBPreview->isChecked();
                          printOff = !o->RBPrint->isEnabled();
                          o->BBOk->click();
                      })
                    .then([&](QWidget* d) {
                        if (auto* pv = qobject_cast<ui::TPreviewF*>(d)) {
                            pages = pv->pageCount();
                            pdf = pv->saveAsPdf(pdfPath);
                        }
                        d->close();
                    });
            }
            screen.print(*session);

            std::vector<QString> seen;
            for (const test::SeenModal& m : script.seen()) seen.push_back(m.objectName);
            std::vector<QString> expected;
            if (screen.asksLanguage) expected.push_back(QStringLiteral("kvMessageBox"));
            if (!printer) expected.insert(expected.end(), {QStringLiteral("TPrintOptF"), QStringLiteral("TPreviewF")});
            EXPECT_EQ(seen, expected);
            EXPECT_EQ(jobs, printer ? 1 : 0);
            if (!printer) {
                EXPECT_TRUE(previewChosen);
                EXPECT_TRUE(printOff);
                EXPECT_GE(pages, 1);
                EXPECT_TRUE(pdf);
                EXPECT_GT(QFileInfo(pdfPath).size(), 0);
            }
        }
    }
}

// The electronic invoice's screens over the demo firm: the signing unit set up and given a test
// certificate from its screen, the signed documents listed with their states and one saved as its
// XML, byte for byte.
#include "../UiTest.h"

#include "db/Connection.h"
#include "documents/EInvoicing.h"
#include "einvoice/Store.h"
#include "ui/admin/EInvoice.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace kv;
using kv::test::ModalScript;

namespace {

class EInvoiceScreens : public test::DemoScreenTest {
};

} // namespace

TEST_F(EInvoiceScreens, TheUnitIsSetUpAndSignsWithATestCertificate)
{
    ui::TEInvSetF w(*session);
    // No unit is stored yet, so loadUnit's empty optional shows the demo firm starts without a
    // signing unit.
    EXPECT_FALSE(einvoice::loadUnit(*session->FirmDB));
    w.EdName->setText(QStringLiteral("Shop-1"));
    w.EdSerial->setText(QStringLiteral("SN-77"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        // Setting up answers one message, and that message names the unit just typed.
        w.BtnSetup->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.contains(QLatin1String("Shop-1"))) << script.seen()[0].text.toStdString();
    }
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::ok());
        // The test-certificate click answers two boxes; afterwards the stored unit has phase2 and
        // testCertificate set, and its serial ends with "|3-SN-77", built from the typed serial.
        w.BtnTest->click();
        ASSERT_EQ(script.seen().size(), 2u);
    }
    const std::optional<einvoice::Unit> u = einvoice::loadUnit(*session->FirmDB);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name, QStringLiteral("Shop-1"));
    EXPECT_TRUE(u->serial.endsWith(QLatin1String("|3-SN-77")));
    EXPECT_TRUE(u->phase2 && u->testCertificate);
    EXPECT_TRUE(w.LblState->text().contains(QStringLiteral("شهادة تجريبية"))) << w.LblState->text().toStdString();
    EXPECT_TRUE(w.LblState->text().contains(QStringLiteral("التوقيع: يعمل")));
    // signsDocuments turning true shows that documents are now signed through this unit.
    EXPECT_TRUE(documents::signsDocuments(*session));
    // Onboarding needs the one-time password first.
    {
        ModalScript script;
        script.then(ModalScript::ok());
        // Without the one-time password, onboarding stops at one message asking for it.
        w.BtnOnboard->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("أدخل رمز التحقق (OTP) من بوابة الهيئة"));
    }
    test::snapshot(&w, QStringLiteral("einvoice-unit"));
}

TEST_F(EInvoiceScreens, TheSignedDocumentsAreListedAndTheirXmlSaved)
{
    // Both documents are written straight into the firm database in one transaction, so the screen
    // opened after the commit lists both rows.
    db::Transaction tr(*session->FirmDB);
    tr.execute(QStringLiteral("insert into EINVUNIT (UNITID, UNITNAME, PHASE2, ICV) values (1, 'U', 'F', 2)"));
    for (int i = 1; i <= 2; ++i) {
        einvoice::StoredDocument d;
        d.icv = i;
        d.year = QStringLiteral("2026");
        d.kind = i == 1 ? QStringLiteral("sales") : QStringLiteral("return");
        d.number = 40 + i;
        d.uuid = QStringLiteral("u%1").arg(i);
        d.simplified = i == 1;
        d.hash = d.pih = QStringLiteral("h");
        // The two XML bodies differ only in i, so the saved file can be checked byte for byte
        // against document 2's body, newlines and indentation included.
        d.xml = QByteArrayLiteral("<Invoice>\n  <x>") + QByteArray::number(i) + QByteArrayLiteral("</x>\n</Invoice>");
        // Document 1 is rejected with a message and document 2 is pending; column 5 of the grid
        // shows these states in Arabic, and the rejected row's message appears once it is
        // selected.
        d.status = i == 1 ? einvoice::state::rejected : einvoice::state::pending;
        d.messages = i == 1 ? QStringLiteral("ERROR BR-KSA-37: the seller's address is wrong") : QString();
        einvoice::recordDocument(tr, d);
    }
    tr.commit();

    ui::TEInvDocsF w(*session);
    ASSERT_EQ(w.Grid->rowCount(), 2);
    EXPECT_EQ(w.Grid->item(0, 5)->text(), QStringLiteral("مرفوضة"));
    EXPECT_EQ(w.Grid->item(1, 5)->text(), QStringLiteral("بانتظار الإرسال"));
    w.Grid->setCurrentCell(0, 0);
    EXPECT_TRUE(w.LblMessages->text().contains(QLatin1String("BR-KSA-37")));
    // The pending filter leaves only document 2, so row 0 is then the return whose XML is saved.
    w.CBPending->setChecked(true);
    ASSERT_EQ(w.Grid->rowCount(), 1);
    w.Grid->setCurrentCell(0, 0);
    const QString file = test::freshDir(QStringLiteral("xml")) + QStringLiteral("/doc.xml");
    ASSERT_TRUE(w.saveXml(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArrayLiteral("<Invoice>\n  <x>2</x>\n</Invoice>"));
    // The filter is cleared before the snapshot so the picture shows both rows.
    w.CBPending->setChecked(false);
    test::snapshot(&w, QStringLiteral("einvoice-documents"));
}

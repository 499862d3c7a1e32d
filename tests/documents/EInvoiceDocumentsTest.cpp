// Sales invoices and returns saved as signed electronic documents: what is signed is what is
// booked (checked against the lines' own sums), the chain, the refusals of a standard document
// without the buyer's address, the finality of a signed invoice, printing only what may be handed
// over, and sending the queue to a stand-in for the authority.
#include "DocumentsFixture.h"
#include "documents/DocumentKind.h"
#include "documents/EInvoicing.h"
#include "documents/InvoicePrint.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesCommands.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include "einvoice/Hash.h"
#include "einvoice/Onboarding.h"
#include "einvoice/Qr.h"
#include "einvoice/Sender.h"
#include "einvoice/Signer.h"
#include "einvoice/Store.h"
#include "support/GuiApp.h"
#include "support/MockAuthority.h"
#include <gtest/gtest.h>

using namespace kv;
using test::money;
using test::qty;
using core::Money;

namespace {

class EInvoiceDocs : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({
            // 10003: pieces at 0.03, so that three lines round their VAT to nothing each.
            "update STOCK set QUNITS = 6, UPRICE = 0.18, UPRICE2 = 0.03, UPRICEC = 0, UPRICE2C = 0, UCOST = 0.01,"
            " ONHAND = 6000 where ITEMNO = '10003'",
            "update STOCK set QUNITS = 6, UPRICE = 100, UPRICE2 = 20, UPRICEC = 110, UPRICE2C = 22, UCOST = 12.5,"
            " ONHAND = 600 where ITEMNO = '10006'",
            "update STOCK set VATCAT = 'Z', VATEXC = 'VATEX-SA-35' where ITEMNO = '10006'",
            "update ACCT set CRLIMIT2 = 0, ISACTIVE = 0, TAXCODE = NULL where ACCTNO between '120005' and '120012'",
            // 120011 has a VAT number and a national address: its invoices are standard ones.
            "update ACCT set TAXCODE = '311111111100003', BUILDNO = '4321', STREETNM = 'شارع التحلية',"
            " DISTRICT = 'حي السلامة', CITY = 'جدة', PCODE = '23525', COUNTRY = 'المملكة العربية السعودية'"
            " where ACCTNO = '120011'",
            // 120012 has a VAT number but no address.
            "update ACCT set TAXCODE = '300000000000003', BUILDNO = NULL, STREETNM = NULL, PCODE = NULL"
            " where ACCTNO = '120012'",
        });
        auto s = test::openSession(*folder_);
        einvoice::SetupOptions o;
        o.unitName = QStringLiteral("Test-Unit");
        o.serial = QStringLiteral("T-1");
        ASSERT_TRUE(einvoice::setupUnit(*s, o).ok);
        ASSERT_TRUE(einvoice::useTestCertificate(*s).ok);
    }

    static documents::SalesLine typed(const char* itemNo, int uIndex, const char* q)
    {
        documents::SalesLine l;
        l.ITEMNO = QString::fromLatin1(itemNo);
        l.UINDEX = uIndex;
        l.QTYSOLD = qty(q);
        return l;
    }

    // Saves an invoice for `acct` with `lines` through the workflow; the result.
    documents::SaveResult sell(const QString& acct, std::initializer_list<documents::SalesLine> lines)
    {
        auto inv = invoiceFor(acct);
        inv->header.TRDATE = QDate::currentDate().year() == 2026 ? QDate::currentDate() : test::kInvoiceDate;
        for (const documents::SalesLine& l : lines)
            EXPECT_TRUE(add(*inv, l).ok);
        if (!inv->checkSave().ok) return {};
        documents::SalesInvoiceWriter w(*session, *inv);
        return documents::saveDocument(*session, documents::salesInvoiceKind(), w);
    }

    einvoice::StoredDocument stored(const QString& kind, int number)
    {
        db::Transaction tr(*session->FirmDB);
        auto d = einvoice::findDocument(tr, QStringLiteral("2026"), kind, number);
        tr.commit();
        EXPECT_TRUE(d.has_value()) << kind.toStdString() << ' ' << number;
        return d.value_or(einvoice::StoredDocument{});
    }
    QString mainValue(const QString& sql) { return test::scalarText(*session->FirmDB, sql); }
    Money moneyOf(const QString& sql) { return *Money::parse(value(sql)); }
    static QString xmlText(const QByteArray& xml, const char* xpath) { return einvoice::xpathTexts(xml, xpath).value(0).trimmed(); }
};

} // namespace

// The VAT booked is the electronic invoice's, each category rounded once on the lines' own sums
// (three lines of 0.03 at 15 % book 0.01 where rounding each line would book nothing), and the
// signed XML, its QR and the books carry the same figures.
TEST_F(EInvoiceDocs, WhatIsSignedIsWhatIsBooked)
{
    const documents::SaveResult r = sell(QStringLiteral("120005"), {typed("10003", 2, "1"), typed("10003", 2, "1"),
                                                                    typed("10003", 2, "1"), typed("10006", 2, "2")});
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QString n = QString::number(r.number);
    // The oracle: the lines' amounts summed per rate in SQL, the rate applied and rounded here.
    const Money standard = moneyOf("select sum(AMOUNT) from TRANS3D where VATPER > 0 and INVSEL = " + n);
    const Money zero = moneyOf("select coalesce(sum(AMOUNT), 0) from TRANS3D where VATPER = 0 and INVSEL = " + n);
    EXPECT_EQ(standard, money("0.09"));
    EXPECT_EQ(zero, money("44.00")); // two pieces at the credit price, 22.00
    const Money vat = money("0.01"); // 0.09 × 15 % = 0.0135
    EXPECT_EQ(moneyOf("select VTAX from TRANS3 where INVSEL = " + n), vat);
    EXPECT_EQ(moneyOf("select INVTOT from TRANS3 where INVSEL = " + n), standard + zero + vat);
    EXPECT_EQ(moneyOf("select sum(VATAMNT) from TRANS3D where INVSEL = " + n), money("0.00"));

    const einvoice::StoredDocument d = stored(documents::salesKind(), r.number);
    EXPECT_TRUE(einvoice::verify(d.xml).isEmpty()) << einvoice::verify(d.xml).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(d.simplified);
    EXPECT_TRUE(d.test);
    EXPECT_EQ(d.status, einvoice::state::pending);
    EXPECT_EQ(xmlText(d.xml, "/inv:Invoice/cac:TaxTotal/cbc:TaxAmount"), vat.toString());
    EXPECT_EQ(xmlText(d.xml, "//cac:LegalMonetaryTotal/cbc:PayableAmount"), value("select INVTOT from TRANS3 where INVSEL = " + n));
    EXPECT_EQ(xmlText(d.xml, "//cac:TaxSubtotal[cac:TaxCategory/cbc:ID='Z']/cac:TaxCategory/cbc:TaxExemptionReasonCode"),
              QStringLiteral("VATEX-SA-35"));
    EXPECT_EQ(xmlText(d.xml, "/inv:Invoice/cbc:InvoiceTypeCode"), QStringLiteral("388"));
    const QList<einvoice::QrField> qr = einvoice::readQr(d.qr);
    ASSERT_EQ(qr.size(), 9);
    EXPECT_EQ(QString::fromLatin1(qr[3].value), value("select INVTOT from TRANS3 where INVSEL = " + n));
    EXPECT_EQ(QString::fromLatin1(qr[4].value), vat.toString());
    // The print carries the QR it was signed with.
    EXPECT_EQ(documents::invoiceQrPayload(*session, documents::loadSavedInvoice(*session, r.number)->header), d.qr);
}

// Each document takes the next counter and chains to the previous document's hash; the first to
// the hash of "0".
TEST_F(EInvoiceDocs, TheChainHasNoGapAndEachLinkNamesThePrevious)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sell(QStringLiteral("120005"), {typed("10006", 1, "1")}).ok());
    db::Transaction tr(*session->FirmDB);
    const QList<einvoice::StoredDocument> docs = einvoice::listDocuments(tr, false);
    tr.commit();
    ASSERT_GE(docs.size(), 3);
    QString previous = einvoice::genesisHash();
    for (int i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(docs[i].icv, i + 1);
        EXPECT_EQ(docs[i].pih, previous);
        EXPECT_EQ(xmlText(docs[i].xml, "//cac:AdditionalDocumentReference[cbc:ID='PIH']//cbc:EmbeddedDocumentBinaryObject"), previous);
        EXPECT_EQ(QString::fromLatin1(einvoice::invoiceHash(docs[i].xml).toBase64()), docs[i].hash);
        previous = docs[i].hash;
    }
    EXPECT_EQ(mainValue(QStringLiteral("select ICV from EINVUNIT")), QString::number(docs.size()));
    EXPECT_EQ(mainValue(QStringLiteral("select PIH from EINVUNIT")), previous);
}

// A buyer with a VAT number makes a standard invoice, which needs the buyer's national address:
// without it the save is refused whole (no invoice, no counter taken); with it, the invoice is a
// standard one and is not printed before the authority clears it.
TEST_F(EInvoiceDocs, AStandardInvoiceNeedsTheBuyersAddressAndClearanceBeforeItIsPrinted)
{
    const QString invoices = value(QStringLiteral("select count(*) from TRANS3"));
    const QString counter = mainValue(QStringLiteral("select ICV from EINVUNIT"));
    const documents::SaveResult refused = sell(QStringLiteral("120012"), {typed("10006", 1, "1")});
    EXPECT_EQ(refused.status, documents::SaveStatus::Refused);
    EXPECT_TRUE(refused.message.startsWith(documents::text::notIssued())) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(QLatin1String("buyer: the building number"))) << refused.message.toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS3")), invoices);
    EXPECT_EQ(mainValue(QStringLiteral("select ICV from EINVUNIT")), counter);

    const documents::SaveResult r = sell(QStringLiteral("120011"), {typed("10006", 1, "1")});
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const einvoice::StoredDocument d = stored(documents::salesKind(), r.number);
    EXPECT_FALSE(d.simplified);
    EXPECT_EQ(xmlText(d.xml, "/inv:Invoice/cbc:InvoiceTypeCode/@name"), QStringLiteral("0100000"));
    EXPECT_EQ(xmlText(d.xml, "//cac:AccountingCustomerParty//cbc:CompanyID"), QStringLiteral("311111111100003"));
    EXPECT_EQ(einvoice::readQr(d.qr).size(), 8); // no certificate signature on a standard document
    EXPECT_EQ(documents::printRefusal(*session, documents::salesKind(), r.number), documents::text::notCleared());
    {
        db::Transaction tr(*session->FirmDB);
        tr.execute(QStringLiteral("update EINVDOC set STATUS = 'CLEARED' where KIND = 'sales' and DOCNO = :N"), {{"N", db::toValue(r.number)}});
        tr.commit();
    }
    EXPECT_TRUE(documents::printRefusal(*session, documents::salesKind(), r.number).isEmpty());
}

// A signed invoice is final: no buyer VAT number is added to it and the line repair leaves it
// alone; an invoice saved before signing was switched on keeps its old ways, and its return is
// itself signed, as a credit note naming the invoice.
TEST_F(EInvoiceDocs, ASignedInvoiceIsFinalAndAReturnCorrectsIt)
{
    const documents::SaveResult r = sell(QStringLiteral("120005"), {typed("10006", 1, "2")});
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const documents::Outcome o = documents::addBuyerTaxCode(*session, r.number, QStringLiteral("300000000000003"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, documents::text::signedIsFinal());
    EXPECT_EQ(value(QStringLiteral("select coalesce(TAXCODE, '') from TRANS3 where INVSEL = %1").arg(r.number)), QString());
    exec(QStringLiteral("update TRANS3D set QSOLD = 0 where INVSEL = %1").arg(r.number));
    EXPECT_FALSE(documents::repairIfNeeded(*session, r.number, 1, true));
    EXPECT_EQ(value(QStringLiteral("select QSOLD from TRANS3D where INVSEL = %1").arg(r.number)), QStringLiteral("0.0000"));

    // A demo invoice, saved before the unit existed: not signed, so its buyer may still be added.
    const int old = value(QStringLiteral("select min(INVSEL) from TRANS3 where TIRMS = 1")).toInt();
    ASSERT_GT(old, 0);
    EXPECT_FALSE(documents::signedState(*session, documents::salesKind(), old));

    // Its return: a credit note (381) naming the invoice, signed and chained like any document.
    session->gQRetInv = QStringLiteral("T");
    documents::ReturnVoucher v(*session);
    ASSERT_TRUE(v.linkInvoice(r.number).ok);
    ASSERT_TRUE(v.setReturnedQuantity(0, qty("1")).ok);
    ASSERT_TRUE(v.checkSave().ok);
    documents::ReturnVoucherWriter w(*session, v);
    const documents::SaveResult rr = documents::saveDocument(*session, documents::returnVoucherKind(), w);
    ASSERT_TRUE(rr.ok()) << rr.message.toStdString();
    const einvoice::StoredDocument cn = stored(documents::returnKind(), rr.number);
    EXPECT_TRUE(einvoice::verify(cn.xml).isEmpty());
    EXPECT_EQ(xmlText(cn.xml, "/inv:Invoice/cbc:InvoiceTypeCode"), QStringLiteral("381"));
    EXPECT_EQ(xmlText(cn.xml, "//cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID"), QString::number(r.number));
    EXPECT_FALSE(xmlText(cn.xml, "//cac:PaymentMeans/cbc:InstructionNote").isEmpty());
    EXPECT_EQ(xmlText(cn.xml, "/inv:Invoice/cac:TaxTotal/cbc:TaxAmount"),
              value(QStringLiteral("select VTAX from TRANS4 where INVRET = %1").arg(rr.number)));

    // A return of the invoice saved before signing was on works as well, and is signed.
    documents::ReturnVoucher back(*session);
    ASSERT_TRUE(back.linkInvoice(old).ok);
    ASSERT_TRUE(back.setReturnedQuantity(0, qty("1")).ok);
    ASSERT_TRUE(back.checkSave().ok);
    documents::ReturnVoucherWriter bw(*session, back);
    const documents::SaveResult br = documents::saveDocument(*session, documents::returnVoucherKind(), bw);
    ASSERT_TRUE(br.ok()) << br.message.toStdString();
    EXPECT_EQ(xmlText(stored(documents::returnKind(), br.number).xml, "//cac:BillingReference//cbc:ID"), QString::number(old));
}

// The queue against a stand-in for the authority: each answer leaves the state it stands for,
// nothing accepted or rejected is sent again, and what could not be sent waits for the next run.
TEST_F(EInvoiceDocs, SendingTheQueueFollowsTheAuthoritysAnswers)
{
    exec("update ACCT set TAXCODE = NULL where ACCTNO = '120011'"); // simplified documents only here
    {
        db::Transaction tr(*session->FirmDB);
        tr.execute(QStringLiteral("update EINVDOC set STATUS = 'REPORTED'")); // earlier tests' documents are done
        tr.commit();
    }
    std::vector<int> numbers;
    for (int i = 0; i < 7; ++i) {
        const documents::SaveResult r = sell(QStringLiteral("120005"), {typed("10006", 1, "1")});
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        numbers.push_back(r.number);
    }
    const std::optional<einvoice::Unit> unit = einvoice::loadUnit(*session->FirmDB);
    ASSERT_TRUE(unit);
    test::MockAuthority mock(unit->token, unit->secret);
    using A = test::MockAnswer;
    mock.script({A{200, test::MockAuthority::reported()}, A{202, test::MockAuthority::reported(true)},
                 A{400, test::MockAuthority::rejected(QStringLiteral("BR-KSA-37"), QStringLiteral("the seller's address is wrong"))},
                 A{409, QByteArrayLiteral("{}")}, A{208, QByteArrayLiteral("{}")}, A{429, QByteArrayLiteral("{}")},
                 A{503, QByteArrayLiteral("{}")}});
    einvoice::SendOptions o;
    o.endpoint = mock.url();
    o.timeoutMs = 5000;
    const einvoice::SendReport first = einvoice::sendPending(*session->FirmDB, o);
    // The 429 stops the run: the document after it waits without being sent.
    ASSERT_EQ(first.lines.size(), 7);
    const QStringList expected{einvoice::state::reported, einvoice::state::warnings, einvoice::state::rejected,
                               einvoice::state::reported, einvoice::state::reported, einvoice::state::pending,
                               einvoice::state::pending};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first.lines[i].number, numbers[size_t(i)]);
        EXPECT_EQ(first.lines[i].status, expected[i]);
        EXPECT_EQ(stored(documents::salesKind(), numbers[size_t(i)]).status, expected[i]);
    }
    EXPECT_TRUE(first.lines[2].message.contains(QLatin1String("BR-KSA-37")));
    EXPECT_TRUE(first.lines[1].message.contains(QLatin1String("WARNING")));
    EXPECT_EQ(mock.requests().size(), 6);
    EXPECT_EQ(stored(documents::salesKind(), numbers[5]).tries, 1);
    EXPECT_EQ(stored(documents::salesKind(), numbers[6]).tries, 0);
    EXPECT_EQ(first.accepted, 4);
    EXPECT_EQ(first.rejected, 1);
    EXPECT_EQ(first.pending, 2);

    // The next run sends only the two that wait.
    mock.script({A{200, test::MockAuthority::reported()}});
    const einvoice::SendReport second = einvoice::sendPending(*session->FirmDB, o);
    ASSERT_EQ(second.lines.size(), 2);
    EXPECT_EQ(second.accepted, 2);
    const QList<test::MockRequest> all = mock.requests();
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all[6].uuid, all[5].uuid); // the one answered 429, sent again
    QSet<QString> sent;
    for (const test::MockRequest& q : all.mid(0, 6))
        sent.insert(q.uuid);
    EXPECT_EQ(sent.size(), 6);
    EXPECT_TRUE(mock.problems().isEmpty()) << mock.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(einvoice::sendPending(*session->FirmDB, o).lines.isEmpty());
}

// Onboarding against the stand-in: the compliance certificate for the unit's request, the four
// compliance checks signed with it, then the production certificate, which signs from then on; a
// renewal replaces it. Without an answer the unit stays at its step and a later run goes on.
TEST_F(EInvoiceDocs, OnboardingFetchesTheCertificatesAndPassesTheChecks)
{
    const std::optional<einvoice::Unit> before = einvoice::loadUnit(*session->FirmDB);
    ASSERT_TRUE(before);
    einvoice::SetupOptions o;
    o.unitName = QStringLiteral("Onboarded-Unit");
    o.serial = QStringLiteral("O-1");
    o.environment = einvoice::Environment::Simulation;
    ASSERT_TRUE(einvoice::setupUnit(*session, o).ok);
    EXPECT_FALSE(documents::signsDocuments(*session)); // a new key signs nothing until onboarded

    // No authority to answer: nothing changes.
    test::guiApp(); // the requests run in an event loop
    const einvoice::StepResult away = einvoice::onboardUnit(*session, QStringLiteral("123456"), QStringLiteral("http://127.0.0.1:9/x"));
    EXPECT_FALSE(away.ok);
    EXPECT_EQ(einvoice::loadUnit(*session->FirmDB)->state, einvoice::onboarding::keyMade);

    test::MockAuthority mock(QStringLiteral("-"), QStringLiteral("-"));
    mock.onboarding(true);
    mock.script({test::MockAnswer{200, test::MockAuthority::reported()}});
    const einvoice::StepResult r = einvoice::onboardUnit(*session, QStringLiteral("123456"), mock.url());
    ASSERT_TRUE(r.ok) << r.message.toStdString() << ' ' << r.details.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(mock.problems().isEmpty()) << mock.problems().join(QLatin1Char('\n')).toStdString();
    const QList<test::MockRequest> calls = mock.requests();
    ASSERT_EQ(calls.size(), 6);
    EXPECT_TRUE(calls[0].path.endsWith(QLatin1String("/compliance")));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(calls[i].path.endsWith(QLatin1String("/compliance/invoices")));
        EXPECT_TRUE(einvoice::verify(calls[i].xml).isEmpty()) << einvoice::verify(calls[i].xml).join(QLatin1Char('\n')).toStdString();
    }
    const QSet<QString> types{xmlText(calls[1].xml, "/inv:Invoice/cbc:InvoiceTypeCode") + xmlText(calls[1].xml, "/inv:Invoice/cbc:InvoiceTypeCode/@name"),
                              xmlText(calls[2].xml, "/inv:Invoice/cbc:InvoiceTypeCode") + xmlText(calls[2].xml, "/inv:Invoice/cbc:InvoiceTypeCode/@name"),
                              xmlText(calls[3].xml, "/inv:Invoice/cbc:InvoiceTypeCode") + xmlText(calls[3].xml, "/inv:Invoice/cbc:InvoiceTypeCode/@name"),
                              xmlText(calls[4].xml, "/inv:Invoice/cbc:InvoiceTypeCode") + xmlText(calls[4].xml, "/inv:Invoice/cbc:InvoiceTypeCode/@name")};
    EXPECT_EQ(types, (QSet<QString>{QStringLiteral("3880100000"), QStringLiteral("3810100000"), QStringLiteral("3880200000"),
                                    QStringLiteral("3810200000")}));
    EXPECT_TRUE(calls[5].path.endsWith(QLatin1String("/production/csids")));

    const std::optional<einvoice::Unit> u = einvoice::loadUnit(*session->FirmDB);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->state, einvoice::onboarding::production);
    EXPECT_TRUE(u->phase2);
    EXPECT_FALSE(u->testCertificate);
    EXPECT_EQ(einvoice::readCertificate(u->certificate.toLatin1()).serialNumber, mock.issuedSerials().value(1));
    EXPECT_TRUE(u->certificateExpiry.isValid());
    // The production certificate signs the next invoice.
    const documents::SaveResult saved = sell(QStringLiteral("120005"), {typed("10006", 1, "1")});
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    const einvoice::StoredDocument d = stored(documents::salesKind(), saved.number);
    EXPECT_TRUE(einvoice::verify(d.xml).isEmpty());
    EXPECT_FALSE(d.test);
    EXPECT_EQ(xmlText(d.xml, "//ds:X509SerialNumber"), mock.issuedSerials().value(1));
    EXPECT_EQ(xmlText(d.xml, "//ds:X509IssuerName"), QStringLiteral("CN=Stand-in Issuing CA, DC=gov, DC=local"));

    // The renewal.
    const einvoice::StepResult renewed = einvoice::renewUnit(*session, QStringLiteral("654321"), mock.url());
    EXPECT_TRUE(renewed.ok) << renewed.message.toStdString();
}

// Prices, costs and credit limits below 0: refused on the item and account cards (their
// repositories) and in a file of items or accounts alike, with the card's message, the file naming
// the row and the column; nothing is stored.
#include "MastersFixture.h"
#include "admin/MasterFiles.h"
#include "masters/Accounts.h"
#include "masters/Items.h"

using namespace kv;

namespace {

class CardAmounts : public test::MastersTest {
protected:
    // The group '10', the main account '12' and item '900' (price 5, cost 2) are stored first.
    // They give the new cards a parent, the edit path a stored item, and the final check known
    // values.
    void SetUp() override
    {
        MastersTest::SetUp();
        exec({QStringLiteral("insert into MSTOCK (ARTNO, ARTNM) values ('10', 'مواد')"),
              QStringLiteral("insert into MACT (MACTNO, MACTNM, ACCTTYPE) values ('12', 'العملاء', '12')"),
              QStringLiteral("insert into STOCK (ITEMNO, DESCR, ARTNO, QUNITS, UPRICE, UCOST) values ('900', 'موجود', '10', 1, 5, 2)")});
    }
};

} // namespace

TEST_F(CardAmounts, BelowZeroIsRefusedOnTheCardAndInTheFile)
{
    // Exactly one of the two member pointers is set per case, and it picks both the card and the
    // kind of file. The expected message is taken from the case as it stands.
    const struct {
        const char* column;
        core::Money masters::Item::*item;       // an item's amount, or
        core::Money masters::Account::*account; // an account's
        QString message;
    } cases[] = {
        {"UPRICE", &masters::Item::UPRICE, nullptr, masters::text::badPrice()},
        {"UPRICE2", &masters::Item::UPRICE2, nullptr, masters::text::badPrice()},
        {"UPRICEC", &masters::Item::UPRICEC, nullptr, masters::text::badPrice()},
        {"UPRICE2C", &masters::Item::UPRICE2C, nullptr, masters::text::badPrice()},
        {"UCOST", &masters::Item::UCOST, nullptr, masters::text::badPrice()},
        {"CRLIMIT1", nullptr, &masters::Account::CRLIMIT1, masters::text::badPaymentDays()},
        {"CRLIMIT2", nullptr, &masters::Account::CRLIMIT2, masters::text::badCreditLimit()},
    };
    // Both tables are counted in one text, such as "1/0", so a single comparison catches a row
    // stored in either. RDB$DATABASE has one row.
    const QString rows = QStringLiteral("select (select count(*) from STOCK) || '/' || (select count(*) from ACCT) from RDB$DATABASE");
    const QString before = value(rows);
    const core::Money minus = core::Money::fromInt(-1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QString column = QString::fromLatin1(c.column);
        masters::Check card;
        QByteArray file;
        if (c.item) {
            masters::Item it = masters::ItemRepository::newItem(QStringLiteral("10"));
            it.DESCR = QStringLiteral("جديد");
            it.*c.item = minus;
            card = masters::ItemRepository(*session).insert(it, QStringLiteral("901"));
            // Editing an item on file: the same rule.
            masters::Item stored = *masters::ItemRepository(*session).find(QStringLiteral("900"));
            masters::Item edited = stored;
            edited.*c.item = minus;
            // The update receives the stored card together with the edited one. The refusal must
            // name the same field and message as on insert.
            const masters::Check edit = masters::ItemRepository(*session).update(stored, edited);
            EXPECT_EQ(edit.message, c.message);
            EXPECT_EQ(edit.field, column);
            file = "ITEMNO,DESCR," + column.toLatin1() + "\n901,جديد,-1\n";
        } else {
            masters::Account a = masters::AccountRepository(*session).newAccount(QStringLiteral("12"));
            a.ACCTNAME = QStringLiteral("عميل");
            a.*c.account = minus;
            card = masters::AccountRepository(*session).insert(a, QStringLiteral("1"));
            file = "ACCTNAME,MACTNO," + column.toLatin1() + "\nعميل,12,-1\n";
        }
        EXPECT_EQ(card.message, c.message);
        EXPECT_EQ(card.field, column);
        const admin::ImportResult r = admin::importCsv(*session->MainDB, c.item ? admin::MasterFile::Items : admin::MasterFile::Accounts, file);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.problems.size(), 1u) << r.error.toStdString();
        EXPECT_EQ(r.problems[0].line, 2);
        // The file's reason is the column, a colon and a space, then the card's message.
        EXPECT_EQ(r.problems[0].reason, column + QStringLiteral(": ") + c.message);
    }
    // The counts before and after match only if no card insert and no file import stored a row.
    EXPECT_EQ(value(rows), before);
    // The edit refused earlier leaves item 900 at its original price and cost.
    EXPECT_EQ(value(QStringLiteral("select UPRICE || ' ' || UCOST from STOCK where ITEMNO = '900'")), QStringLiteral("5.00 2.00"));

    // Zero is a price (a gift, an item not sold yet) and a limit (none).
    masters::Item free = masters::ItemRepository::newItem(QStringLiteral("10"));
    free.DESCR = QStringLiteral("هدية");
    EXPECT_TRUE(masters::ItemRepository(*session).insert(free, QStringLiteral("902")).ok());
    // Zero in both limit columns is accepted by the file import, with ok set.
    EXPECT_TRUE(admin::importCsv(*session->MainDB, admin::MasterFile::Accounts, "ACCTNAME,MACTNO,CRLIMIT1,CRLIMIT2\nعميل,12,0,0\n").ok);
}

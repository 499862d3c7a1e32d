/*
 * Builds the firm information dialog and the SMS provider dialog on top of SettingsDialog, which
 * calls the showValues, storeValues and setEditable overrides defined here. In TFirmInfoF, each
 * text field is created by one table of captions and FIRM column names and filed in fields_ under
 * its column name. showValues, storeValues and setEditable then reach every field by that name.
 * The two logos are never edited in place: loadLogo and clearLogo change the bytes in shown_ and
 * redraw, and storeValues starts from shown_ so the changed pictures are saved with the texts.
 */
#include "ui/admin/FirmInfo.h"
#include "ui/admin/EInvoice.h"
#include "core/Session.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace kv::ui {

namespace {

QString pictureFilter()
{
    return QStringLiteral("الصور (*.bmp *.png *.jpg *.jpeg *.gif);;كل الملفات (*)");
}

// Bytes that do not decode as an image, empty bytes included, blank the box rather than keeping
// the previous picture. A picture that decodes is scaled down to the box's current size with its
// aspect ratio kept.
void showPicture(QLabel* box, const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        box->setPixmap({});
        return;
    }
    box->setPixmap(QPixmap::fromImage(image.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QLabel* pictureBox(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(130, 130);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TFirmInfoF::TFirmInfoF(core::Session& session, QWidget* parent)
    : SettingsDialog(session, QStringLiteral("TFirmInfoF"), QStringLiteral(" بيـانـات المنـشـــأة"), admin::text::accessDenied(),
                     QStringLiteral("حفـظ"), QStringLiteral("إلغاء التعديل"), parent)
{
    SBSms = addTool("SBSms", QStringLiteral("SMS"));
    // Any UILang other than zero picks the English captions.
    const bool english = s_.UILang != 0;
    auto* g = new QGridLayout;
    int row = 0;
    // Adds one grid row: its caption goes in column 0 and its fields start at column 1. A row with
    // a single field spans columns 1 and 2, while a two-field row puts the Arabic field in column
    // 1 and its twin in column 2.
    const auto add = [&](const char* ar, const char* en, std::initializer_list<std::pair<const char*, int>> columns) {
        auto* caption = new QLabel(QString::fromUtf8(english ? en : ar), this);
        g->addWidget(caption, row, 0);
        int col = 1;
        for (const auto& [column, length] : columns) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("DBE") + QString::fromLatin1(column));
            e->setMaxLength(length);
            // Keyed by the bare column name without the "DBE" object-name prefix, so
            // fields_.value("TAXCODE") finds the tax number.
            fields_.insert(QString::fromLatin1(column), e);
            g->addWidget(e, row, col++, 1, columns.size() == 1 ? 2 : 1);
            // The test goes by the column's last letter: STREETNME, DISTRICTE, CITYE and COUNTRYE
            // match, while PCODE and BUILDNO also end in E and are excluded by name.
            if (QByteArray(column).endsWith('E') && QByteArray(column) != "PCODE" && QByteArray(column) != "BUILDNO")
                e->setLayoutDirection(Qt::LeftToRight); // the English twin
        }
        // The caption is found by its English text, whichever language is shown, so countTaxNumber
        // and showValues can rewrite it later.
        if (QString::fromUtf8(en) == QLatin1String("Other ID")) LblOtherId = caption;
        ++row;
    };
    add("إسم الـمـنشــأة", "Firm Name", {{"FIRMNAME", 60}});
    add("الـعــنــــــــــوان", "Address", {{"ADDR", 50}});
    add("رقـم الـهـــاتــف", "Phone No.", {{"TEL", 22}});
    add("رقــم الـجــــوال", "Mobile No.", {{"TEL1", 22}});
    add("سـجـل تجــاري", "CR No.", {{"REGTELNO", 20}});
    add("الرقم الضريبي", "VAT No.", {{"TAXCODE", 20}});
    add("رقم المبـنى", "Building No.", {{"BUILDNO", 10}});
    add("اســم الشـارع", "Street", {{"STREETNM", 40}, {"STREETNME", 40}});
    add("الحـي", "District", {{"DISTRICT", 40}, {"DISTRICTE", 40}});
    add("المديـنـة", "City", {{"CITY", 20}, {"CITYE", 20}});
    add("البـلد", "Country", {{"COUNTRY", 40}, {"COUNTRYE", 40}});
    add("الرمز البريـدي", "Postal Code", {{"PCODE", 10}});
    add("الرقم الإضافي", "Add. No.", {{"ADDRN2", 10}});
    add("معـرف آخـر", "Other ID", {{"OTHERID", 40}});
    // Digit fields run left to right whatever their position in a row, so every name in this list
    // must also be a column added above, or value() returns null here.
    for (const char* figure : {"TEL", "TEL1", "REGTELNO", "TAXCODE", "BUILDNO", "PCODE", "ADDRN2"})
        fields_.value(QString::fromLatin1(figure))->setLayoutDirection(Qt::LeftToRight);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    // The logos beside the fields.
    auto* logos = new QVBoxLayout;
    LblLogo = new ClickableLabel(english ? QStringLiteral("Firm Logo") : QStringLiteral("شعار المنشـأة"), this);
    LblLogo->setObjectName(QStringLiteral("LblLogo"));
    logos->addWidget(LblLogo);
    PicLogo3 = pictureBox(this, "PicLogo3");
    PicLogo3->setToolTip(QStringLiteral("130x130  .bmp"));
    logos->addWidget(PicLogo3);
    auto* links = new QHBoxLayout;
    BtnAdd = new QPushButton(QStringLiteral("Add"), this);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    BtnClear = new QPushButton(QStringLiteral("Clear"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    for (QPushButton* b : {BtnAdd, BtnClear}) {
        b->setFlat(true);
        links->addWidget(b);
    }
    logos->addLayout(links);
    auto* second = new ClickableLabel(QString(), this);
    second->setObjectName(QStringLiteral("PicLogo2"));
    second->setFixedSize(130, 130);
    second->setFrameShape(QFrame::Box);
    second->setAlignment(Qt::AlignCenter);
    PicLogo2 = second;
    logos->addWidget(PicLogo2);
    logos->addStretch(1);
    // The electronic invoice's signing unit: its certificate, environment and onboarding.
    BtnEInvoice = new QPushButton(QStringLiteral("الفاتورة الإلكترونية..."), this);
    BtnEInvoice->setObjectName(QStringLiteral("BtnEInvoice"));
    BtnEInvoice->setAutoDefault(false);
    // Only the administrator can open the signing unit's screen; everyone else sees the button
    // disabled.
    BtnEInvoice->setEnabled(s_.isAdmin());
    logos->addWidget(BtnEInvoice);

    auto* both = new QHBoxLayout;
    both->addLayout(g, 1);
    both->addLayout(logos);
    body->addLayout(both);

    connect(BtnAdd, &QPushButton::clicked, this, guard(this, [this] {
                const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("شعار المنشـأة"), QString(), pictureFilter());
                if (!path.isEmpty()) loadLogo(path);
            }));
    connect(BtnClear, &QPushButton::clicked, this, guard(this, [this] { clearLogo(); }));
    // Unlike Add, clicking the second picture does nothing outside editing. The path goes to
    // loadLogo with second set, so the bytes land in LOGO2.
    connect(PicLogo2, &ClickableLabel::clicked, this, guard(this, [this] {
                if (!editing()) return;
                const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), pictureFilter());
                if (!path.isEmpty()) loadLogo(path, true);
            }));
    connect(LblLogo, &ClickableLabel::clicked, this, guard(this, [this] { countTaxNumber(); }));
    connect(BtnEInvoice, &QPushButton::clicked, this, guard(this, [this] {
                // Opened modally on the stack, so it is destroyed as soon as it closes.
                TEInvSetF unit(s_, this);
                unit.exec();
            }));
    connect(SBSms, &QToolButton::clicked, this, guard(this, [this] {
                TSmsProvF sms(s_, this);
                sms.exec();
            }));
    EnterMovesNext::install(this);
    resize(860, 560);
    start();
}

void TFirmInfoF::showValues()
{
    // Keeps everything read, logos included, because storeValues copies these values and
    // overwrites only the texts.
    shown_ = admin::readFirmInfo(s_);
    const std::pair<const char*, const QString*> texts[] = {
        {"FIRMNAME", &shown_.FIRMNAME}, {"ADDR", &shown_.ADDR},           {"TEL", &shown_.TEL},
        {"TEL1", &shown_.TEL1},         {"REGTELNO", &shown_.REGTELNO},   {"TAXCODE", &shown_.TAXCODE},
        {"BUILDNO", &shown_.BUILDNO},   {"STREETNM", &shown_.STREETNM},   {"STREETNME", &shown_.STREETNME},
        {"DISTRICT", &shown_.DISTRICT}, {"DISTRICTE", &shown_.DISTRICTE}, {"CITY", &shown_.CITY},
        {"CITYE", &shown_.CITYE},       {"COUNTRY", &shown_.COUNTRY},     {"COUNTRYE", &shown_.COUNTRYE},
        {"PCODE", &shown_.PCODE},       {"ADDRN2", &shown_.ADDRN2},       {"OTHERID", &shown_.OTHERID}};
    // Every column in this table was added in the constructor, so each lookup finds its field.
    for (const auto& [column, value] : texts) fields_.value(QString::fromLatin1(column))->setText(*value);
    // Restores the caption that a click on LblLogo may have replaced with a character count.
    if (LblOtherId) LblOtherId->setText(s_.UILang != 0 ? QStringLiteral("Other ID") : QStringLiteral("معـرف آخـر"));
    showPictures();
}

void TFirmInfoF::showPictures()
{
    showPicture(PicLogo3, shown_.LOGO3);
    showPicture(PicLogo2, shown_.LOGO2);
}

bool TFirmInfoF::storeValues()
{
    // The text fields are all overwritten below, so what carries over from shown_ is the pictures
    // as loadLogo or clearLogo left them.
    admin::FirmInfo f = shown_; // the pictures as loaded
    const auto text = [this](const char* column) { return fields_.value(QString::fromLatin1(column))->text(); };
    f.FIRMNAME = text("FIRMNAME");
    f.ADDR = text("ADDR");
    f.TEL = text("TEL");
    f.TEL1 = text("TEL1");
    f.REGTELNO = text("REGTELNO");
    f.TAXCODE = text("TAXCODE");
    f.BUILDNO = text("BUILDNO");
    f.STREETNM = text("STREETNM");
    f.STREETNME = text("STREETNME");
    f.DISTRICT = text("DISTRICT");
    f.DISTRICTE = text("DISTRICTE");
    f.CITY = text("CITY");
    f.CITYE = text("CITYE");
    f.COUNTRY = text("COUNTRY");
    f.COUNTRYE = text("COUNTRYE");
    f.PCODE = text("PCODE");
    f.ADDRN2 = text("ADDRN2");
    f.OTHERID = text("OTHERID");
    // The check names a message and a field. The focus moves only when that field name is in
    // fields_, and nothing is saved on a refusal.
    if (const auto why = admin::checkFirmInfo(f)) {
        showWarning(this, why->message);
        if (QLineEdit* e = fields_.value(why->field)) e->setFocus();
        return false;
    }
    admin::saveFirmInfo(s_, f);
    return true;
}

void TFirmInfoF::setEditable(bool editable)
{
    // std::as_const keeps the range-for from detaching the hash.
    for (QLineEdit* e : std::as_const(fields_)) e->setReadOnly(!editable);
    BtnAdd->setEnabled(editable);
    BtnClear->setEnabled(editable);
    if (editable) fields_.value(QStringLiteral("FIRMNAME"))->setFocus();
}

bool TFirmInfoF::loadLogo(const QString& path, bool second)
{
    // Outside editing it returns false with no message and leaves shown_ as it was.
    if (!editing()) return false;
    const auto bytes = admin::logoFromFile(path);
    if (!bytes) {
        showWarning(this, admin::text::notAPicture());
        return false;
    }
    (second ? shown_.LOGO2 : shown_.LOGO3) = *bytes;
    showPictures();
    return true;
}

void TFirmInfoF::clearLogo()
{
    if (!editing()) return;
    // Only LOGO3 is cleared; LOGO2 can be replaced but not emptied from this screen.
    shown_.LOGO3.clear();
    showPictures();
}

// A quick length check: the number of characters of the tax number in place of a caption.
void TFirmInfoF::countTaxNumber()
{
    // For example, a 15-character tax number turns the caption into "15". The text is read as
    // typed, whether or not the form is editing.
    if (LblOtherId) LblOtherId->setText(QString::number(fields_.value(QStringLiteral("TAXCODE"))->text().size()));
}

TSmsProvF::TSmsProvF(core::Session& session, QWidget* parent)
    : SettingsDialog(session, QStringLiteral("TSmsProvF"), QStringLiteral("Provider Information"), admin::text::accessDenied(),
                     QStringLiteral("حفـظ F10"), QStringLiteral("إلغاء التعديل Ctrl+C"), parent)
{
    auto* g = new QGridLayout;
    const auto add = [&](int row, const char* ar, const char* en, const char* name, int length) {
        g->addWidget(new QLabel(QString::fromUtf8(ar), this), row, 0);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        // All four fields run left to right; DBETitle alone is switched back below.
        e->setLayoutDirection(Qt::LeftToRight);
        g->addWidget(e, row, 1);
        auto* l = new QLabel(QString::fromUtf8(en), this);
        g->addWidget(l, row, 2);
        return e;
    };
    DBEUName = add(0, "اسـم المسـتخدم", "User Name", "DBEUName", 15);
    DBEPWord = add(1, "الـرقـم الـسـري", "Password", "DBEPWord", 20);
    // The password is stored and shown from its field's text, only masked on screen.
    DBEPWord->setEchoMode(QLineEdit::Password);
    DBEFirmN = add(2, "اســـم المرســل", "Sender", "DBEFirmN", 11);
    DBETitle = add(3, "اســم الجـهـــــة", "Firm Name", "DBETitle", 20);
    DBETitle->setLayoutDirection(Qt::RightToLeft);
    body->addLayout(g);
    // The cancel caption advertises Ctrl+C, and this dialog-wide shortcut calls cancel() for it.
    auto* cancelKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this);
    connect(cancelKey, &QShortcut::activated, this, [this] { cancel(); });
    EnterMovesNext::install(this);
    start();
}

void TSmsProvF::showValues()
{
    const admin::SmsProvider p = admin::readSmsProvider(s_);
    DBEUName->setText(p.UNAME);
    DBEPWord->setText(p.PWORD);
    DBEFirmN->setText(p.FIRMN);
    DBETitle->setText(p.TITLE);
}

bool TSmsProvF::storeValues()
{
    // No check is made: the four texts are saved in this order and the save always reports
    // success.
    admin::saveSmsProvider(s_, {DBEUName->text(), DBEPWord->text(), DBEFirmN->text(), DBETitle->text()});
    return true;
}

void TSmsProvF::setEditable(bool editable)
{
    for (QLineEdit* e : {DBEUName, DBEPWord, DBEFirmN, DBETitle}) e->setReadOnly(!editable);
    if (editable) DBEUName->setFocus();
}

} // namespace kv::ui

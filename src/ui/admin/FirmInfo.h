#pragma once
// The firm information screen " بيـانـات المنـشـــأة" (the firm's name, address, contact numbers,
// registration and tax numbers, the address parts of the electronic invoice, the logos) and the
// SMS provider screen "Provider Information" it opens. Only the administrator edits; a save
// reaches this workstation's session at once (admin/FirmSettings.h).
#include "admin/FirmSettings.h"
#include "ui/admin/SettingsDialog.h"
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {

class ClickableLabel;

class TFirmInfoF : public SettingsDialog {
    Q_OBJECT
public:
    explicit TFirmInfoF(core::Session& session, QWidget* parent = nullptr);

    // The fields by their FIRM column ("FIRMNAME", "TAXCODE", "STREETNME", ...).
    QLineEdit* field(const QString& column) const { return fields_.value(column); }
    QLabel* PicLogo3 = nullptr;          // LOGO3, printed on invoices and vouchers
    ClickableLabel* PicLogo2 = nullptr;  // LOGO2: a click chooses its picture
    ClickableLabel* LblLogo = nullptr;   // "شعار المنشـأة": a click counts the tax number's characters
    QLabel* LblOtherId = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnClear = nullptr;
    QPushButton* BtnEInvoice = nullptr; // the signing unit's screen (TEInvSetF)
    QToolButton* SBSms = nullptr;

    // Loads a picture file into LOGO3 (Add) or LOGO2 while editing; false (with the message)
    // for a file that is not a picture.
    bool loadLogo(const QString& path, bool second = false);
    void clearLogo();
    void countTaxNumber();

protected:
    void showValues() override;
    bool storeValues() override;
    void setEditable(bool editable) override;

private:
    void showPictures();
    QHash<QString, QLineEdit*> fields_;
    admin::FirmInfo shown_;
};

class TSmsProvF : public SettingsDialog {
    Q_OBJECT
public:
    explicit TSmsProvF(core::Session& session, QWidget* parent = nullptr);
    QLineEdit* DBEUName = nullptr;
    QLineEdit* DBEPWord = nullptr;
    QLineEdit* DBEFirmN = nullptr;
    QLineEdit* DBETitle = nullptr;

protected:
    void showValues() override;
    bool storeValues() override;
    void setEditable(bool editable) override;
};

} // namespace kv::ui

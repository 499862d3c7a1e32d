#pragma once
// The electronic invoice's screens: the firm's signing unit and its onboarding (TEInvSetF), and the
// signed documents with their states, resending and their XML (TEInvDocsF). Both work through
// einvoice/ as kvadmin einvoice does.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv::core { struct Session; }
namespace kv::einvoice { struct StepResult; }

namespace kv::ui {

class TEInvSetF : public QDialog {
    Q_OBJECT
public:
    explicit TEInvSetF(core::Session& session, QWidget* parent = nullptr);

    QLabel* LblState = nullptr;      // the unit, its step, its certificate and expiry
    QLineEdit* EdName = nullptr;
    QLineEdit* EdSerial = nullptr;
    QComboBox* CBEnv = nullptr;      // developer, simulation, production
    QLineEdit* EdEndpoint = nullptr; // empty: the environment's
    QLineEdit* EdOtp = nullptr;
    QPushButton* BtnSetup = nullptr;
    QPushButton* BtnOnboard = nullptr;
    QPushButton* BtnRenew = nullptr;
    QPushButton* BtnTest = nullptr;
    QPushButton* BtnExit = nullptr;

    void refresh();
    void setUp();
    void onboard();
    void renew();
    void withOtp(einvoice::StepResult (*step)(core::Session&, const QString&, const QString&));
    void useTestCertificate();

private:
    core::Session& s_;
};

class TEInvDocsF : public QDialog {
    Q_OBJECT
public:
    explicit TEInvDocsF(core::Session& session, QWidget* parent = nullptr);

    QCheckBox* CBPending = nullptr;  // the documents still to send only
    QTableWidget* Grid = nullptr;
    QLabel* LblMessages = nullptr;   // the selected document's messages
    QPushButton* BtnSend = nullptr;  // every pending document
    QPushButton* BtnResend = nullptr; // the selected one
    QPushButton* BtnSaveXml = nullptr;
    QPushButton* BtnExit = nullptr;

    void refresh();
    void sendAll();
    void sendSelected();
    // Writes the selected document's XML, byte for byte, to `file` (asked for when empty).
    bool saveXml(const QString& file = {});

private:
    void showSelected();
    core::Session& s_;
};

} // namespace kv::ui

#pragma once
// The database login, asked for when neither the environment nor the login file holds it.
#include "db/Connection.h"
#include <QDialog>

class QLineEdit;

namespace kv::ui {

class TDbLoginF : public QDialog {
    Q_OBJECT
public:
    explicit TDbLoginF(const QString& server, QWidget* parent = nullptr);
    db::Login login() const;

private:
    QLineEdit* EdtUser = nullptr;
    QLineEdit* EdtPW = nullptr;
};

} // namespace kv::ui

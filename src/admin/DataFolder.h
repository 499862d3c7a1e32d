#pragma once
// Creating a firm's data folder: MAIN.FDB, the template AC.FDB and the first year AC<year>.FDB.
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::admin {

struct InitOptions {
    QString dir;            // data folder (local path; created when missing)
    QString year;           // first fiscal year, e.g. "2026" or "1447"
    QString adminPassword;  // password of "<المشرف>" (1 to core::kPasswordMaxLength characters)
    bool demo = false;      // fill a small demo firm
    bool demoSigns = false; // the demo firm signs its sales invoices and returns (a test certificate)
    QString server;         // empty: embedded engine; else host or host/port, dir as seen by the server
    // The last step, given the AcDb.txt lines (kvadmin prints them); an exception from it fails
    // the creation like any other step.
    std::function<void(const QStringList& acDbLines)> finish;
};

struct InitResult {
    bool ok = false;
    QString error;          // why nothing was created
    QStringList acDbLines;  // the four lines of AcDb.txt that point at the folder
};

// Refuses, changing nothing, when the folder already holds MAIN.FDB, AC.FDB or AC<year>.FDB.
// A creation that fails at any step removes every file and folder it made (a database cut short
// by a full disk too) and nothing that was there before, so that it can simply be run again.
InitResult createDataFolder(const InitOptions& options);

// Fills the demo firm into an already created folder (the FIRM and BRANCH rows, an operator
// with a few rights). Later steps add items, accounts and documents.
void fillDemo(const QString& mainDb, const QString& yearDb, const QString& server = {}, bool signs = false);

} // namespace kv::admin

#pragma once
// The demo firm's documents: sales invoices saved through the document workflow, so that the
// items' running quantities and the customers' totals follow from them.
#include <QString>

namespace kv::admin {

// Saves a few dozen sales invoices (cash and credit, cartons and pieces, customers with and without
// a VAT number) into a demo year whose master files and firm row are already filled. With `signs`
// the firm first gets a signing unit with a test certificate (and its customers with a VAT number
// their national addresses), so that every sales invoice and return is a signed electronic one.
void fillDemoDocuments(const QString& mainDb, const QString& yearDb, const QString& server = {}, bool signs = false);

} // namespace kv::admin

#pragma once
// Reading back what the program drew: the QR code on a rendered page.
#include <QImage>
#include <QString>

namespace kv::test {

// The text of the QR code found on `page`, or empty when none decodes.
QString decodeQr(const QImage& page);

} // namespace kv::test

/*
 * Decodes a QR code from a rendered page by handing ZXing an 8-bit grayscale view of it; an empty
 * string means nothing decoded.
 */
#include "support/Symbols.h"

#include <ZXing/ReadBarcode.h>

namespace kv::test {

QString decodeQr(const QImage& page)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    // The stride is passed because QImage rows may be padded.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return r.isValid() ? QString::fromStdWString(r.text()) : QString();
}

} // namespace kv::test

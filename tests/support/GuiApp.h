#pragma once
// The one QGuiApplication of a test process (offscreen platform unless one is set): fonts, page
// layouts and painting need it.
class QGuiApplication;

namespace kv::test {

QGuiApplication& guiApp();

} // namespace kv::test

#pragma once
// A long step of a screen: the wait cursor, and the screen closed to input, for as long as the
// object lives; both come back however the step ends (an exception on its way to the screen's
// guard too).
class QWidget;

namespace kv::ui {

class BusyScope {
public:
    explicit BusyScope(QWidget* screen = nullptr);
    ~BusyScope() { end(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Restores the cursor and the screen now (before a message box, say).
    void end();

private:
    QWidget* screen_;
    bool active_ = true;
};

} // namespace kv::ui

#include "features/settings/view/switch_presses.h"

namespace zelno {

namespace {

// Forgets what was asked once the last write under way has ended, however it ended.
struct WriteEnd {
    int& writing;
    std::optional<bool>& value;
    ~WriteEnd() {
        if (--writing == 0)
            value.reset();
    }
};

} // namespace

bool SwitchPresses::next(bool stored) const {
    return !m_asked->value.value_or(stored);
}

QCoro::Task<> SwitchPresses::asking(bool value, QCoro::Task<> write) {
    const std::shared_ptr<Asked> asked = m_asked;
    asked->value = value;
    ++asked->writing;
    const WriteEnd end{asked->writing, asked->value};
    co_await std::move(write);
}

} // namespace zelno

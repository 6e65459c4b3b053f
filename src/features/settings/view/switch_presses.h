#pragma once

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// The presses on a switch that shows its value only once the value is stored. While a press is still being stored,
// the next one turns what that press asked for, not what is stored yet: two quick presses go there and back instead
// of asking twice for the same value.
class SwitchPresses final {
public:
    // What a press asks for now, `stored` being what the switch shows.
    bool next(bool stored) const;
    // Runs `write`, which stores `value`; until it ends, presses turn `value`.
    QCoro::Task<> asking(bool value, QCoro::Task<> write);

private:
    struct Asked {
        std::optional<bool> value;
        int writing = 0;
    };
    // Shared with the writes, which may end after the switch is gone.
    std::shared_ptr<Asked> m_asked = std::make_shared<Asked>();
};

} // namespace zelno

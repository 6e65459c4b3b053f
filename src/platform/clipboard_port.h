#pragma once

#include "state/required_override.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace zelno {

// The platform refused to take a text, typically because it is too large.
class ClipboardPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system clipboard's plain text.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;

    // None when the clipboard holds no text.
    virtual QCoro::Task<std::optional<QString>> text() = 0;
    // Fails with ClipboardPlatformError when the platform refuses the text.
    virtual QCoro::Task<> setText(QString text) = 0;
};

// The app root overrides it with the platform's clipboard, tests with a fake.
inline const RequiredOverride<std::shared_ptr<ClipboardPort>> clipboardPortProvider("clipboardPortProvider");

} // namespace zelno

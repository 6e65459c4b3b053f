#include "app/deep_links/windows_protocol_handler.h"

#include <QDir>
#include <windows.h>

namespace zelno {

void WindowsProtocolHandler::registerScheme(const QString& scheme, const QString& executablePath) {
    for (const StringValue& value : values(scheme, QDir::toNativeSeparators(executablePath))) {
        const std::wstring subKey = value.subKey.toStdWString();
        const std::wstring name = value.valueName.toStdWString();
        const std::wstring data = value.data.toStdWString();
        // The status is not checked: the next value is written whatever became of this one.
        RegSetKeyValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), REG_SZ, data.c_str(),
                        DWORD(value.byteLength()));
    }
}

} // namespace zelno

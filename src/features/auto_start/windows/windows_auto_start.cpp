/*
 * Switches launch at login through one of two places, chosen in setup(): a shortcut file for a
 * packaged install, otherwise two registry values of the current user. setup() has to run before
 * the other methods, which use the name and paths it stores. The free functions wrap the registry
 * and shell calls; a failed read becomes an empty result, a failed write an exception. The
 * coroutines contain no co_await, so each does its work in one go on the calling thread.
 */
#include "features/auto_start/windows/windows_auto_start.h"

#include "features/auto_start/model/windows_auto_start_values.h"

#include <QDir>
#include <QFile>
#include <shlobj.h>
#include <stdexcept>
#include <windows.h>

namespace zelno {

namespace {

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

// Asks for the size first, without a buffer, and then reads into one of that size. A missing
// value, or one of a type that the flags exclude, gives nullopt.
std::optional<QByteArray> readValue(const QString& key, const QString& name, DWORD flags) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, wide(key).c_str(), wide(name).c_str(), flags, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    QByteArray data(int(size), '\0');
    if (RegGetValueW(HKEY_CURRENT_USER, wide(key).c_str(), wide(name).c_str(), flags, nullptr, data.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The second call sets size to the bytes it really stored, which can be fewer than the first
    // call reported.
    data.resize(int(size));
    return data;
}

std::optional<QString> readText(const QString& key, const QString& name) {
    const auto data = readValue(key, name, RRF_RT_REG_SZ);
    if (!data)
        return std::nullopt;
    // RegGetValueW makes sure that REG_SZ data ends with a null, so the conversion needs no
    // length.
    return QString::fromWCharArray(reinterpret_cast<const wchar_t*>(data->constData()));
}

void check(LSTATUS status, const char* what) {
    if (status != ERROR_SUCCESS)
        throw std::runtime_error(std::string(what) + " failed with status " + std::to_string(status));
}

void deleteValue(const QString& key, const QString& name) {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, wide(key).c_str(), wide(name).c_str());
    // A value that is not there is already the wanted outcome, so switching off twice does not
    // throw.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        check(status, "removing a registry value");
}

QString roamingAppData() {
    PWSTR path = nullptr;
    QString result;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path) == S_OK)
        result = QString::fromWCharArray(path);
    // The buffer has to be freed whether or not the call succeeded; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return result;
}

void createShortcut(const QString& target, const QString& shortcut) {
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&link));
    if (SUCCEEDED(result)) {
        // Each step runs only if the one before it succeeded. The first failure stays in result
        // until the interfaces are released and is thrown at the end.
        result = link->SetPath(wide(target).c_str());
        IPersistFile* file = nullptr;
        if (SUCCEEDED(result))
            result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(result)) {
            result = file->Save(wide(shortcut).c_str(), TRUE);
            file->Release();
        }
        link->Release();
    }
    // S_FALSE, COM being already initialised on this thread, is a success code too and needs its
    // matching call. If the thread already has another apartment model, initialising fails and
    // there is nothing to undo.
    if (SUCCEEDED(initialised))
        CoUninitialize();
    if (FAILED(result))
        throw std::runtime_error("cannot create the startup shortcut");
}

} // namespace

void WindowsAutoStart::setup(const QString& appName, const QString& executablePath) {
    m_appName = appName;
    // The Run value is compared as text, so the path needs the same separators when it is written
    // and when it is read back.
    m_executablePath = QDir::toNativeSeparators(executablePath);
    m_packaged = WindowsAutoStartValues::isPackagedInstall(m_executablePath);
    m_shortcutPath = WindowsAutoStartValues::startupShortcutPath(roamingAppData(), appName);
}

QCoro::Task<bool> WindowsAutoStart::isEnabled() {
    if (m_packaged)
        co_return QFile::exists(m_shortcutPath);
    co_return WindowsAutoStartValues::isEnabled(
        readText(WindowsAutoStartValues::runKey, m_appName), m_executablePath,
        readValue(WindowsAutoStartValues::approvedKey, m_appName, RRF_RT_REG_BINARY));
}

QCoro::Task<> WindowsAutoStart::enable() {
    if (m_packaged) {
        createShortcut(m_executablePath, m_shortcutPath);
        co_return;
    }
    const std::wstring run = wide(WindowsAutoStartValues::runValue(m_executablePath));
    // The size is in bytes and includes the terminating null: a quoted path of 30 characters gives
    // 31 * 2 = 62.
    check(RegSetKeyValueW(HKEY_CURRENT_USER, wide(WindowsAutoStartValues::runKey).c_str(), wide(m_appName).c_str(),
                          REG_SZ, run.c_str(), DWORD((run.size() + 1) * sizeof(wchar_t))),
          "writing the Run value");
    // Replaces an approval that the system's start-up settings have set to disabled, which would
    // otherwise keep the entry off despite the Run value.
    const QByteArray approved = WindowsAutoStartValues::approvedValue();
    check(RegSetKeyValueW(HKEY_CURRENT_USER, wide(WindowsAutoStartValues::approvedKey).c_str(), wide(m_appName).c_str(),
                          REG_BINARY, approved.constData(), DWORD(approved.size())),
          "writing the start-up approval");
}

QCoro::Task<> WindowsAutoStart::disable() {
    if (m_packaged) {
        if (QFile::exists(m_shortcutPath) && !QFile::remove(m_shortcutPath))
            throw std::runtime_error("cannot remove the startup shortcut");
        co_return;
    }
    // Both values go, so no old approval is left behind to decide over a later Run value.
    deleteValue(WindowsAutoStartValues::runKey, m_appName);
    deleteValue(WindowsAutoStartValues::approvedKey, m_appName);
}

} // namespace zelno

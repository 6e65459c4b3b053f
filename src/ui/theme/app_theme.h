#pragma once

#include "core/localization/app_locale.h"
#include "ui/theme/theme_spec.h"

#include <QPalette>
#include <QString>

class QApplication;

namespace zelno {

// The theme of one build of the root: the mode and the font family of the language. Rendered into Fusion's palette
// and one stylesheet, so every widget takes its colours from the ThemeSpec.
class AppTheme final {
public:
    AppTheme(AppThemeMode mode, QString fontFamily);

    // "Shabnam" for Persian, "Emoji" for every other language; both are font substitution names (see
    // registerFontFamilies).
    static QString fontFamilyFor(AppLocale locale);
    // Maps the two family names onto the installed fonts, with colour emoji behind each.
    static void registerFontFamilies();

    AppThemeMode mode() const { return m_mode; }
    const QString& fontFamily() const { return m_fontFamily; }
    ThemeSpec lightTheme() const;
    ThemeSpec darkTheme() const;
    // The theme in force: dark and black are dark, system follows the desktop.
    ThemeSpec active(bool systemIsDark) const;

    static QPalette palette(const ThemeSpec& spec);
    static QString styleSheet(const ThemeSpec& spec);
    // Fusion, the palette, the stylesheet and the font of `spec` for the whole application.
    static void apply(QApplication& application, const ThemeSpec& spec);

private:
    AppThemeMode m_mode;
    QString m_fontFamily;
};

} // namespace zelno

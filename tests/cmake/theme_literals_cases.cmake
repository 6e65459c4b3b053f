# The theme literals check: a file, its one line, and the offence reported (nothing when the check passes).
set(cases
  "features/home/view/home_view.cpp|    sky.setColorAt(0, QColor(0x1B, 0x2A, 0x4A))|sky.setColorAt(0, QColor(0x1B, 0x2A, 0x4A))"
  "features/home/view/banner.cpp|QColor face(0x0A, 0x16, 0x28)|QColor face(0x0A, 0x16, 0x28)"
  "ui/modal_overlay.cpp|return QColor(0, 0, 0, 138)|return QColor(0, 0, 0, 138)"
  "features/intro/view/intro_page.cpp|const QString colour = QStringLiteral(\"#2196F3\")|const QString colour = QStringLiteral(\"#2196F3\")"
  "app/shell/shell_navigation.cpp|setStyleSheet(sheet)|setStyleSheet(sheet)"
  "core/notification/toast.cpp|background: rgba(0, 0, 0, 0.5)|background: rgba(0, 0, 0, 0.5)"
  "ui/theme/app_theme.cpp|QLabel { color: #F2F4F7 }|"
  "ui/theme/theme_spec.h|QColor accent{0x00, 0xC8, 0x53}|"
  "features/home/view/home_view.cpp|sky.setColorAt(0, FixedColours::homeSkyTop)|"
  "features/profile/view/tile.cpp|QColor face = palette.color(QPalette::Base)|"
  "features/proxy/view/delegate.cpp|return colour.rgb() == other.rgb()|"
  "features/log/view/page.cpp|#include \"features/log/view/page.h\"|"
)

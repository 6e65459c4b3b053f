#include "app/theme/icons.h"

#include <QFontDatabase>
#include <QPainter>

namespace zelno {

namespace {

const QString fontFile =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

QString loadFamily() {
    if (QFontDatabase::hasFamily(QStringLiteral("Material Icons")))
        return QStringLiteral("Material Icons");
    const int id = QFontDatabase::addApplicationFont(fontFile);
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
}

} // namespace

QString Icons::family() {
    static const QString loaded = loadFamily();
    return loaded;
}

bool Icons::isAvailable() {
    return !family().isEmpty();
}

QPixmap Icons::pixmap(Icon icon, int size, const QColor& colour, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (!isAvailable())
        return pixmap;
    QFont font(family());
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(static_cast<char16_t>(icon))));
    return pixmap;
}

QIcon Icons::icon(Icon icon, const QColor& colour, const QColor& selected) {
    QIcon result;
    for (int size : {16, 20, 24, 32, 48}) {
        result.addPixmap(pixmap(icon, size, colour, 2.0), QIcon::Normal, QIcon::Off);
        if (selected.isValid())
            result.addPixmap(pixmap(icon, size, selected, 2.0), QIcon::Normal, QIcon::On);
    }
    return result;
}

} // namespace zelno

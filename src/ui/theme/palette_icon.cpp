/*
 * An icon engine that owns no drawing of its own: size, pixmap and paint requests all go through
 * current(), which calls the maker again only when the palette's cache key has changed.
 */
#include "ui/theme/palette_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace zelno {

namespace {

// Hands every request to the icon made from the palette of the moment, so it draws exactly as that icon would.
class PaletteIconEngine final : public QIconEngine {
public:
    PaletteIconEngine(const QWidget* owner, std::function<QIcon(const QPalette&)> make)
        : m_owner(owner)
        , m_make(std::move(make)) {}

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return current().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return current().pixmap(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        current().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    // The copy takes the picture already made and its key along, then refreshes on its own.
    QIconEngine* clone() const override { return new PaletteIconEngine(*this); }

private:
    const QIcon& current() {
        // The pointer turns null when the owner is destroyed, so an icon that outlives it draws
        // from the default palette.
        const QPalette palette = m_owner ? m_owner->palette() : QPalette();
        // The empty optional marks the first request, so no key value has to stand for "not made
        // yet".
        if (!m_made || palette.cacheKey() != m_paletteKey) {
            m_made = m_make(palette);
            m_paletteKey = palette.cacheKey();
        }
        return *m_made;
    }

    QPointer<const QWidget> m_owner;
    std::function<QIcon(const QPalette&)> m_make;
    std::optional<QIcon> m_made;
    qint64 m_paletteKey = 0;
};

} // namespace

QIcon paletteIcon(const QWidget* owner, std::function<QIcon(const QPalette&)> make) {
    return QIcon(new PaletteIconEngine(owner, std::move(make)));
}

} // namespace zelno

#pragma once

#include "core/localization/text_span.h"

#include <QLabel>
#include <QStringList>
#include <functional>
#include <vector>

namespace zelno {

class LinkAnchor;

// A text with links in it. Each link is a stop of the keyboard's focus of its own: its words take the focused-link
// colour while it holds the focus, and Enter there opens it as a click on the words does: `linkActivated` with the
// link's key.
class LinkedText final : public QLabel {
    Q_OBJECT

public:
    struct Look {
        bool underlined = false;
        bool bold = false;
    };
    // The span builder of the link with a given key.
    using LinkBuilder = std::function<SpanBuilder(const QString& key)>;
    // Composes the text, making its links with the builder it is given.
    using Composition = std::function<TextSpan(const LinkBuilder& link)>;

    LinkedText(const QStringList& keys, Look look, QWidget* parent = nullptr);

    // Shows the composed text now and again each time a link gains or loses the focus.
    void setComposition(Composition composition);
    LinkAnchor* anchor(const QString& key) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    Look m_look;
    Composition m_composition;
    std::vector<LinkAnchor*> m_anchors;
};

} // namespace zelno

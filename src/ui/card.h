#pragma once

#include <QFrame>

namespace zelno {

// A card of a page: a face in the theme's card colour with rounded corners, set apart from the page in either theme.
class Card : public QFrame {
    Q_OBJECT

public:
    explicit Card(const QString& objectName, QWidget* parent = nullptr);
};

} // namespace zelno

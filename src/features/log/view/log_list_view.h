#pragma once

#include <QListView>

namespace zelno {

// A list that stacks its rows from the bottom up, like a chat: a short list sits at the bottom, the view opens at
// the newest row and stays there while new rows come in, unless the user scrolled up to read.
class LogListView final : public QListView {
    Q_OBJECT

public:
    explicit LogListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    bool isAtBottom() const;

protected:
    void updateGeometries() override;

private:
    bool m_followNewest = true;
};

} // namespace zelno

// The soft-key bar at the bottom of a screen: the commands a screen adds, shown as the left
// (index 0) and right (index 1) soft key once the last one is added; a tap or its key (F1
// left, F2 right) sends the command.
#pragma once

#include "custom/CustomCatalog.h"

#include <QString>
#include <QWidget>
#include <vector>

class QPushButton;

namespace velotrix {

class SoftKeyBar : public QWidget {
    Q_OBJECT

public:
    // Visible, empty; the catalogue gives the captions and must outlive the bar.
    SoftKeyBar(int count, const CustomCatalog& catalogue, QWidget* parent);

    // Appends the command with its catalogue caption; a number outside 1200 ... 1205 adds
    // nothing. When index + 1 is the count, the commands are shown as soft keys in the order
    // they were added (a third and later one gets no key).
    void addCommand(int commandId, int index);

    int count() const { return m_count; }
    // The command of soft key index (0 left, 1 right), or 0 when it shows none.
    int commandAt(int index) const;
    // The soft key's button, or nullptr.
    QPushButton* softKey(int index) const;
    // Sends the command of soft key index, when it shows one. True when it did.
    bool press(int index);

signals:
    void commandTriggered(int commandId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        int commandId;
        QString caption;
    };

    void showSoftKeys();
    void placeSoftKeys();

    const CustomCatalog& m_catalogue;
    int m_count;
    std::vector<Item> m_items;
    std::vector<QPushButton*> m_keys;
};

inline constexpr int softKeysShown = 2;

} // namespace velotrix

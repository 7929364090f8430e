#include "shell/SoftKeyBar.h"

#include "shell/ScreenRules.h"

#include <QFontInfo>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace velotrix {

namespace {

// A soft key that also shows the desktop key pressing it, small and muted in its top-left
// corner; its text (and so its accessible name) stays the catalogue's caption.
class SoftKey : public QPushButton {
public:
    SoftKey(const QString& caption, QString keyName, QWidget* parent)
        : QPushButton(caption, parent), m_keyName(std::move(keyName)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        QPainter painter(this);
        // Smaller than the caption, whatever size the bar has. Drawn in the caption's own font
        // scaled down: a font of another size needs a font engine of its own, set up at every
        // start for two letters.
        const int captionPixels = std::max(QFontInfo(font()).pixelSize(), 1);
        const int keyPixels = std::max(std::min(height() / 3, captionPixels * 4 / 5), 7);
        const qreal scale = static_cast<qreal>(keyPixels) / captionPixels;
        QColor colour = palette().color(QPalette::ButtonText);
        colour.setAlphaF(0.6F);
        painter.setPen(colour);
        const int margin = std::max(height() / 10, 2);
        painter.translate(margin + 2, margin);
        painter.scale(scale, scale);
        painter.drawText(QRectF(0, 0, (width() - margin - 2) / scale, (height() - margin) / scale),
                         Qt::AlignLeft | Qt::AlignTop, m_keyName);
    }

private:
    QString m_keyName;
};

} // namespace

SoftKeyBar::SoftKeyBar(int count, const CustomCatalog& catalogue, QWidget* parent)
    : QWidget(parent), m_catalogue(catalogue), m_count(count) {
    setObjectName(QStringLiteral("softKeyBar"));
    setAutoFillBackground(true);
    show();
}

void SoftKeyBar::addCommand(int commandId, int index) {
    const auto caption = commandCaptionKey(commandId);
    if (caption) {
        m_items.push_back({commandId, m_catalogue.text(*caption)});
    }
    if (index + 1 == m_count) {
        showSoftKeys();
    }
}

void SoftKeyBar::showSoftKeys() {
    for (QPushButton* key : m_keys) {
        delete key;
    }
    m_keys.clear();
    const std::size_t shown = std::min<std::size_t>(m_items.size(), softKeysShown);
    for (std::size_t index = 0; index < shown; ++index) {
        auto* key = new SoftKey(m_items[index].caption,
                                index == 0 ? QStringLiteral("F1") : QStringLiteral("F2"), this);
        key->setObjectName(index == 0 ? QStringLiteral("softKeyLeft")
                                      : QStringLiteral("softKeyRight"));
        // The device's soft keys never hold the focus, and Enter must not press them.
        key->setFocusPolicy(Qt::NoFocus);
        key->setAutoDefault(false);
        const int commandId = m_items[index].commandId;
        connect(key, &QPushButton::clicked, this,
                [this, commandId] { emit commandTriggered(commandId); });
        m_keys.push_back(key);
    }
    // Placed before they are shown: a key shown without a size would first be measured to fit
    // its caption, which costs a text layout for nothing.
    placeSoftKeys();
    for (QPushButton* key : m_keys) {
        key->show();
    }
}

void SoftKeyBar::placeSoftKeys() {
    // Each key takes half the bar, inside a 2-pixel margin: index 0 the left half.
    const int half = width() / 2;
    for (std::size_t index = 0; index < m_keys.size(); ++index) {
        const int left = index == 0 ? 0 : half;
        m_keys[index]->setGeometry(left + 2, 2, half - 4, height() - 4);
    }
}

void SoftKeyBar::resizeEvent(QResizeEvent* /*event*/) {
    placeSoftKeys();
}

int SoftKeyBar::commandAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_keys.size()) {
        return 0;
    }
    return m_items[static_cast<std::size_t>(index)].commandId;
}

QPushButton* SoftKeyBar::softKey(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_keys.size()) {
        return nullptr;
    }
    return m_keys[static_cast<std::size_t>(index)];
}

bool SoftKeyBar::press(int index) {
    QPushButton* key = softKey(index);
    if (key == nullptr) {
        return false;
    }
    key->click();
    return true;
}

} // namespace velotrix

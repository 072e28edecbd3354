#include "ui/DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace murivo {

namespace {
const QString kTemplateFace = QStringLiteral("돋움");
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average of the 52 Latin letters, rounded the way the dialog manager rounds it.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
}

QFont DialogUnits::TemplateFont() {
    static const bool substituted = [] {
        QFont::insertSubstitutions(kTemplateFace,
                                   {QStringLiteral("Dotum"), QStringLiteral("NanumGothic"),
                                    QStringLiteral("Noto Sans CJK KR"), QStringLiteral("UnDotum"),
                                    QStringLiteral("Baekmuk Dotum")});
        return true;
    }();
    (void)substituted;
    QFont font(kTemplateFace, 10);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

int DialogUnits::X(int units) const {
    return static_cast<int>(std::lround(units * m_baseX / 4));
}

int DialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * m_baseY / 8));
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

void DialogUnits::FitWidth(int pixels, int units) {
    if (units > 0 && X(units) < pixels)
        m_baseX = std::max(m_baseX, std::ceil(pixels * 4.0 / units * 100) / 100);
}

void DialogUnits::FitHeight(int pixels, int units) {
    if (units > 0 && Y(units) < pixels)
        m_baseY = std::max(m_baseY, std::ceil(pixels * 8.0 / units * 100) / 100);
}

} // namespace murivo

#pragma once

#include <QFont>
#include <QRect>

namespace murivo {

// Dialog units of the Korean dialog templates: a horizontal unit is a quarter of the dialog font's
// average character width, a vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    // "돋움" 10 pt, the font IDD_SETWALLPAPER_DIALOG and IDD_WALLNAVI_DIALOG are
    // drawn in. Where it is not installed, a Korean font
    // that is (NanumGothic from fonts-nanum first) stands in for it.
    static QFont TemplateFont();

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

    // Widens the units so that `pixels` fit into `units` (never narrows them).
    void FitWidth(int pixels, int units);
    void FitHeight(int pixels, int units);

    double BaseX() const { return m_baseX; }
    double BaseY() const { return m_baseY; }

private:
    double m_baseX; // pixels per 4 horizontal units
    double m_baseY; // pixels per 8 vertical units
};

} // namespace murivo

// The embedded branding font: nine weights under the one family "Commissioner", with Latin and
// Greek glyphs in the font itself (not through a fallback).
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include "branding/branding_font.hpp"
#include "qt_test_support.hpp"

namespace bs::app {
namespace {

// Checks that the embedded font files register with Qt's font database, and that asking for the
// family at a given weight finds the matching style rather than a near or substitute one. The
// fixture makes the QApplication first, because Qt's font classes need a GUI application. Each
// test calls Register itself, so none depends on another having run before it.
class BrandingFontTest : public ::testing::Test {
protected:
    void SetUp() override { testing::EnsureApplication(); }
};

TEST_F(BrandingFontTest, NineEmbeddedFilesRegisterUnderOneFamily) {
    ASSERT_EQ(branding::BrandingFont::Files().size(), 9);
    for (const QString& file : branding::BrandingFont::Files())
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(branding::BrandingFont::Register());
    EXPECT_TRUE(branding::BrandingFont::Register());  // a second call changes nothing
    EXPECT_TRUE(QFontDatabase::families().contains("Commissioner"));
}

struct WeightCase {
    QFont::Weight weight;
    const char* style;
};

// Names the case in test names and failure messages.
void PrintTo(const WeightCase& c, std::ostream* out) { *out << c.style; }

class FontWeightTest : public BrandingFontTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(FontWeightTest, EachWeightResolvesToTheFamilyWithLatinAndGreek) {
    ASSERT_TRUE(branding::BrandingFont::Register());
    QFont font(QStringLiteral("Commissioner"));
    font.setWeight(GetParam().weight);
    EXPECT_EQ(QFontInfo(font).family(), "Commissioner");
    // A QRawFont is one physical font without fallback, so glyphs from another installed font
    // cannot satisfy the character checks below.
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), "Commissioner");
    // The family name would still match if Qt picked a neighbouring weight; the style name shows
    // which one it took.
    EXPECT_EQ(raw.styleName(), GetParam().style);
    for (char32_t c : {U'A', U'z', U'é', U'Ω', U'λ', U'ά'})
        EXPECT_TRUE(raw.supportsCharacter(c)) << static_cast<unsigned>(c);
}

// Seven of the nine weights; Thin and ExtraLight are checked by name in the last test. The style
// is also the test name's suffix, so it must be unique and free of spaces and hyphens, which
// GoogleTest does not accept there.
INSTANTIATE_TEST_SUITE_P(
    Weights, FontWeightTest,
    ::testing::Values(WeightCase{QFont::Light, "Light"}, WeightCase{QFont::Normal, "Regular"},
                      WeightCase{QFont::Medium, "Medium"}, WeightCase{QFont::DemiBold, "SemiBold"},
                      WeightCase{QFont::Bold, "Bold"}, WeightCase{QFont::ExtraBold, "ExtraBold"},
                      WeightCase{QFont::Black, "Black"}),
    [](const auto& info) { return std::string(info.param.style); });

TEST_F(BrandingFontTest, TheThinFilesAreInTheCollection) {
    ASSERT_TRUE(branding::BrandingFont::Register());
    const QStringList styles = QFontDatabase::styles(QStringLiteral("Commissioner"));
    for (const char* style : {"Thin", "ExtraLight", "Light", "Regular", "Medium", "SemiBold", "Bold",
                              "ExtraBold", "Black"})
        EXPECT_TRUE(styles.contains(QLatin1String(style))) << style << " in "
                                                           << styles.join(',').toStdString();
}

} // namespace
} // namespace bs::app

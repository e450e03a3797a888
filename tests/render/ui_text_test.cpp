// Text through FreeType: every shipped language draws with no missing glyph, the fallback chain
// and its errors, line breaking, and malformed UTF-8.
#include <filesystem>

#include "engine/text/text_layout.h"
#include "engine/ui/ui_dump.h"
#include "ui_fixture.h"

namespace gloam::rtest {
namespace {

struct LanguageText {
    const char* language;
    const char* text;
};

// Texts of the kind the game shows, with each language's own letters.
const LanguageText kTexts[] = {
    {"English", "The door is locked. Find the key!"},
    {"Portuguese", "A porta está trancada. Ação, coração, não, você, à noite."},
    {"Spanish", "¿Dónde está la llave? ¡La puerta está cerrada! Año, pequeño."},
    {"Russian", "Дверь заперта. Найдите ключ. Ёж, щука, съешь."},
    {"Japanese", "ドアは鍵がかかっている。鍵を探して、カメラを使え。"},
    {"Polish", "Drzwi są zamknięte. Znajdź klucz: ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ."},
    {"Korean", "문이 잠겨 있다. 열쇠를 찾아라. 배터리가 부족합니다."},
    {"Chinese", "门锁着。找到钥匙。電池電量不足。"},
    {"French", "La porte est verrouillée. Trouvez la clé : œuf, Noël, ça, garçon."},
    {"Italian", "La porta è chiusa a chiave. Perché? Così è, città."},
};

size_t visibleChars(const std::string& s) {
    size_t n = 0;
    for (char32_t c : decodeUtf8(s))
        if (isVisibleChar(c)) ++n;
    return n;
}

Font& systemFont() {
    static Font f;
    static bool ok = [] {
        std::string err;
        bool r = f.init(err);
        EXPECT_TRUE(r) << err;
        return r;
    }();
    (void)ok;
    return f;
}

TEST(UiFont, EveryLanguageHasAGlyphForEveryCharacter) {
    Font& f = systemFont();
    ASSERT_TRUE(f.ready());
    for (auto& t : kTexts) {
        std::u32string missing;
        EXPECT_TRUE(f.hasGlyphs(t.text, &missing)) << t.language << ": " << encodeUtf8(missing);
    }
    // a character no font has is reported, and only that one
    std::u32string missing;
    EXPECT_FALSE(f.hasGlyphs("key \xEE\x80\x80 door", &missing));  // U+E000, private use
    EXPECT_EQ(missing, std::u32string(U"\U0000E000"));
}

TEST(UiFont, MissingFontsNameTheirPackages) {
    test::TempDir empty;
    Font none;
    std::string err;
    EXPECT_FALSE(none.init(err, {{empty.path()}}));
    EXPECT_NE(err.find("fonts-dejavu-core"), std::string::npos) << err;
    EXPECT_FALSE(none.ready());
    EXPECT_FALSE(none.hasGlyphs("A"));

    // Latin only: the game runs, says which package brings the CJK texts, and they show boxes.
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "no " << dejavu;
    Font latin;
    ASSERT_TRUE(latin.init(err, {{dejavu}})) << err;
    ASSERT_EQ(latin.warnings().size(), 1u);
    EXPECT_NE(latin.warnings()[0].find("fonts-noto-cjk"), std::string::npos);
    EXPECT_TRUE(latin.hasGlyphs(kTexts[3].text));   // Russian
    EXPECT_FALSE(latin.hasGlyphs(kTexts[6].text));  // Korean
    TextLayout lay = latin.layout("문이", 20, false, 0);
    EXPECT_EQ(lay.missing, 2);
}

// A note's text asks for the typewriter: its Latin and Cyrillic letters come from the note face, the
// characters it lacks (Japanese, Korean, Chinese, a few dashes) from the interface's chain, so no
// language shows a box; every other text keeps the interface's face. Without the typewriter the
// notes are drawn as any other text, and what to install is said.
TEST(UiFont, NotesAreTypedInTheNoteFaceAndEveryOtherTextKeepsItsOwn) {
    EXPECT_EQ(typefaceNamed("note"), Typeface::Note);
    EXPECT_EQ(typefaceNamed(""), Typeface::Ui);
    EXPECT_EQ(typefaceNamed("Note"), Typeface::Ui);
    Font& f = systemFont();
    const std::string note = f.noteFaceFile();
    ASSERT_FALSE(note.empty()) << f.noteFaceMissing();
    EXPECT_EQ(f.noteFaceMissing(), "");
    auto fileOf = [&](const Glyph& g) {
        return g.face >= 0 ? f.faceFiles().at(size_t(g.face)) : std::string();
    };
    const size_t kCjk[] = {4, 6, 7};  // Japanese, Korean, Chinese
    for (size_t i = 0; i < std::size(kTexts); ++i) {
        SCOPED_TRACE(kTexts[i].language);
        bool cjk = std::find(std::begin(kCjk), std::end(kCjk), i) != std::end(kCjk);
        TextLayout typed = f.layout(kTexts[i].text, 24, false, 0, Typeface::Note);
        TextLayout plain = f.layout(kTexts[i].text, 24, false, 0);
        EXPECT_EQ(typed.missing, 0);
        size_t letters = 0, fromNote = 0;
        for (auto& p : typed.glyphs)
            if (isVisibleChar(p.c) && (!cjk || p.c > 0x2E80)) ++letters, fromNote += fileOf(p.glyph) == note;
        if (cjk)
            EXPECT_EQ(fromNote, 0u) << "of " << letters << " ideographs and syllables";
        else
            EXPECT_GE(double(fromNote), 0.9 * double(letters));  // Russian's Ё is the chain's
        for (auto& p : plain.glyphs)
            EXPECT_NE(fileOf(p.glyph), note) << encodeUtf8(std::u32string(1, p.c));
        if (!cjk) EXPECT_NE(typed.width, plain.width) << "another face, other widths";
    }
    // bold notes are the typewriter's letters thickened
    EXPECT_EQ(fileOf(f.glyph(U'A', 24, true, Typeface::Note)), note);

    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "no " << dejavu;
    Font latin;
    std::string err;
    ASSERT_TRUE(latin.init(err, {{dejavu}})) << err;
    EXPECT_EQ(latin.noteFaceFile(), "");
    EXPECT_NE(latin.noteFaceMissing().find("fonts-gnutypewriter"), std::string::npos);
    EXPECT_FLOAT_EQ(latin.layout(kTexts[0].text, 24, false, 0, Typeface::Note).width,
                    latin.layout(kTexts[0].text, 24, false, 0).width);
}

TEST(UiFont, LinesBreakAtSpacesAndBetweenCjkCharacters) {
    Font& f = systemFont();
    const int px = 20;
    float oneTwo = f.layout("one two", px, false, 0).width;
    TextLayout lay = f.layout("one two three", px, false, oneTwo + 2);
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_EQ(lay.lines[0].count, 8u);  // "one two " keeps its space, which takes no width
    EXPECT_EQ(lay.lines[1].count, 5u);  // "three", with no leading space
    EXPECT_LE(lay.lines[0].width, oneTwo + 2);
    EXPECT_FLOAT_EQ(lay.glyphs[lay.lines[1].first].x, 0.0f);

    struct Case {
        const char* text;
        float width;
    } cases[] = {
        {kTexts[4].text, 120},         // Japanese: no spaces at all
        {kTexts[7].text, 90},          // Chinese
        {"Supercalifragilistic", 60},  // a word longer than the line is cut
        {kTexts[8].text, 100},         // French
    };
    for (auto& c : cases) {
        TextLayout l = f.layout(c.text, px, false, c.width);
        EXPECT_GT(l.lines.size(), 1u) << c.text;
        size_t chars = 0;
        for (auto& line : l.lines) {
            EXPECT_LE(line.width, c.width + 0.01f) << c.text;
            chars += line.count;
            // closing punctuation never starts a line
            if (line.count) {
                EXPECT_NE(l.glyphs[line.first].c, U'。') << c.text;
            }
        }
        // every character is somewhere (only spaces at a break may go)
        EXPECT_GE(chars + l.lines.size(), decodeUtf8(c.text).size()) << c.text;
    }

    // '\n' always breaks; an empty line keeps its height
    TextLayout nl = f.layout("a\n\nb", px, false, 0);
    EXPECT_EQ(nl.lines.size(), 3u);
    EXPECT_FLOAT_EQ(nl.height(), nl.metrics.lineHeight * 3);
}

TEST(UiFont, MalformedUtf8DrawsReplacementCharacters) {
    // a lone continuation byte, a truncated sequence, an overlong slash and a surrogate
    std::u32string d = decodeUtf8(
        "a\x80"
        "b\xE3\x81"
        "c\xC0\xAF"
        "d\xED\xA0\x80");
    EXPECT_EQ(d, std::u32string(U"a\uFFFDb\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFD"));
    EXPECT_EQ(encodeUtf8(decodeUtf8("Ёж 鍵 한")), "Ёж 鍵 한");
    Font& f = systemFont();
    EXPECT_TRUE(f.hasGlyphs("a\x80z"));  // U+FFFD is drawn by the fallback chain
}

class UiTextRender : public ::testing::Test {
  protected:
    void SetUp() override {
        GLOAM_REQUIRE_GL();
        ASSERT_TRUE(s.initRenderer());
    }
    UiScene s;
};

TEST_F(UiTextRender, EachLanguageDrawsEveryGlyphWithNoBox) {
    std::string objects;
    for (size_t i = 0; i < std::size(kTexts); ++i) {
        if (i) objects += ",";
        objects += element("t" + std::to_string(i), 4, float(kUiH - 18 - 17 * int(i)), 312, 17,
                           R"({"type": "Text", "fontSize": 11, "alignment": 3, "text": ")" +
                               std::string(kTexts[i].text) + R"("})");
    }
    ASSERT_TRUE(s.load(scene(canvas(objects))));
    Image img = s.draw();
    savePng(img, "ui_languages.png");
    size_t expected = 0;
    for (auto& t : kTexts)
        expected += visibleChars(t.text);
    EXPECT_EQ(size_t(s.ui.stats().glyphs), expected);
    EXPECT_EQ(s.ui.stats().missingGlyphs, 0);
    for (size_t i = 0; i < std::size(kTexts); ++i) {
        Rect r = s.id("t" + std::to_string(i))->transform().screenRect();
        EXPECT_GT(litShare(img, r, 0.3f), 0.03f) << kTexts[i].language << " drew nothing";
    }
    // texts batch into one draw
    EXPECT_EQ(s.ui.stats().drawCalls, 1);

    // the same frame with a character no font has: one box, counted as missing
    s.get<Text>("t0")->text = "key \xEE\x80\x80";
    s.draw();
    EXPECT_EQ(s.ui.stats().missingGlyphs, 1);
}

TEST_F(UiTextRender, AlignmentPlacesTheTextInItsRect) {
    ASSERT_TRUE(s.load(
        scene(canvas(element("left", 0, 100, 320, 40,
                             R"({"type": "Text", "text": "IIII", "fontSize": 20, "alignment": 3})") +
                     "," +
                     element("right", 0, 40, 320, 40,
                             R"({"type": "Text", "text": "IIII", "fontSize": 20, "alignment": 8})")))));
    Image img = s.draw();
    EXPECT_GT(litShare(img, {0, 100, 80, 40}), 0.02f);
    EXPECT_EQ(litShare(img, {240, 100, 80, 40}), 0.0f);
    EXPECT_EQ(litShare(img, {0, 40, 80, 40}), 0.0f);
    EXPECT_GT(litShare(img, {240, 40, 80, 40}), 0.02f);
    // lower alignment: the text sits in the rect's lower half
    EXPECT_GT(litShare(img, {240, 40, 80, 20}), litShare(img, {240, 60, 80, 20}));
}

// What --dump-ui says of a text is what the renderer draws: the words' width measured without a
// screen is the width of the lit pixels, a text too long for its room is drawn smaller to fit it,
// and a word that no size fits is reported so.
TEST_F(UiTextRender, TheMeasureWithoutAScreenIsWhatIsDrawn) {
    struct Words {
        const char* text;
        const char* font;
    } texts[] = {{"DISTANCE D'AFFICHAGE", ""},
                 {"ЧУВСТВИТЕЛЬНОСТЬ ПО ВЕРТИКАЛИ", ""},
                 {"夜视 暗視 야간 투시", ""},
                 {"Night vision", ""},
                 {"Day 12. Дверь заперта.", "note"}};
    std::string objects;
    for (size_t i = 0; i < std::size(texts); ++i) {
        if (i) objects += ",";
        objects += element("t" + std::to_string(i), 10, float(146 - 34 * int(i)), 150, 30,
                           R"({"type": "Text", "fontSize": 16, "minFontSize": 6, "alignment": 3, "font": ")" +
                               std::string(texts[i].font) + R"(", "text": ")" + std::string(texts[i].text) +
                               R"("})");
    }
    ASSERT_TRUE(s.load(scene(canvas(objects))));
    Image img = s.draw();
    savePng(img, "ui_measure.png");
    FontOptions measureOnly;
    measureOnly.measureOnly = true;
    Font font;
    std::string err;
    ASSERT_TRUE(font.init(err, measureOnly)) << err;
    TextLayouter texts2(font);
    auto described = describeUi(s.h.world(), texts2);
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i].text);
        GameObject* go = s.id("t" + std::to_string(i));
        auto it = std::find_if(described.begin(), described.end(), [&](auto& e) { return e.object == go; });
        ASSERT_NE(it, described.end());
        EXPECT_TRUE(it->fits);
        EXPECT_LE(it->textWidth, 150.5f);
        Rect r = go->transform().screenRect();
        int first = img.w, last = -1;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = 0; x < img.w; ++x)
                if (img.lum(x, img.h - 1 - y) > 0.15f) first = std::min(first, x), last = std::max(last, x);
        ASSERT_GE(last, first);
        // the glyphs' own edges stand a pixel or two inside the pen's advance
        EXPECT_NEAR(float(last + 1 - first), it->textWidth, 3.0f);
        EXPECT_GE(first, int(r.x) - 1);
        EXPECT_LE(last, int(r.x + r.width));
    }
    // one word wider than its room at the smallest size allowed does not fit, and says so
    s.get<Text>("t0")->minFontSize = 16;
    auto again = describeUi(s.h.world(), texts2);
    auto it = std::find_if(again.begin(), again.end(), [&](auto& e) { return e.object == s.id("t0"); });
    ASSERT_NE(it, again.end());
    EXPECT_FALSE(it->fits);
}

}  // namespace
}  // namespace gloam::rtest

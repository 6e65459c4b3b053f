/*
 * Pins how text that comes from outside the app, such as a host name in a link, is made fit to
 * show. isolateOutsideText runs against a table of single strings and then inside the deep link
 * warning of four built catalogues, two of them for languages written right to left.
 * plainTextAsRichText is checked on its own for markup and line breaks.
 */
#include "core/localization/catalogue_store.h"
#include "core/localization/outside_text.h"
#include "core/localization/translations.h"

#include <gtest/gtest.h>

using namespace zelno;
using namespace Qt::StringLiterals;

struct IsolateCase {
    QString outside;
    QString isolated;

    friend void PrintTo(const IsolateCase& c, std::ostream* os) { *os << c.outside.toHtmlEscaped().toStdString(); }
};

class OutsideText : public ::testing::TestWithParam<IsolateCase> {};

TEST_P(OutsideText, IsIsolatedWithoutItsOwnBidiControls) {
    EXPECT_EQ(isolateOutsideText(GetParam().outside), GetParam().isolated);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, OutsideText,
    ::testing::Values(IsolateCase{u"example.com"_s, u"\u2068example.com\u2069"_s},
                      IsolateCase{u""_s, u"\u2068\u2069"_s},
                      // A right-to-left override would show "exe.gnp" as "png.exe".
                      IsolateCase{u"evil\u202Egnp.exe"_s, u"\u2068evilgnp.exe\u2069"_s},
                      IsolateCase{u"a\u202Ab\u202Bc\u202Cd\u202De"_s, u"\u2068abcde\u2069"_s},
                      // An unbalanced pop would close the isolate early.
                      IsolateCase{u"a\u2066b\u2067c\u2068d\u2069\u2069e"_s, u"\u2068abcde\u2069"_s},
                      IsolateCase{u"\u200Ea\u200Fb\u061Cc"_s, u"\u2068abc\u2069"_s},
                      // Joiners belong to words (Persian names), markup shows as written in a plain label.
                      IsolateCase{u"نیم‌فاصله"_s, u"\u2068نیم‌فاصله\u2069"_s},
                      IsolateCase{u"<b>bank</b>.example"_s, u"\u2068<b>bank</b>.example\u2069"_s}));

TEST(OutsideText, StaysInsideItsQuotationMarksInEitherDirection) {
    for (AppLocale locale : {AppLocale::en, AppLocale::es, AppLocale::ar, AppLocale::fa}) {
        const auto root = CatalogueStore::shared().build(locale);
        ASSERT_TRUE(root.has_value());
        const auto& warning = (*root)->dialogs.confirmation.addProfileByDeepLinkWarning;
        const QString plain = warning.message(u"host.example"_s);
        const QString isolated = warning.message(isolateOutsideText(u"host\u202E\u2069.example"_s));
        // Putting the wrapped host into the plain message gives the expected text, so the check
        // holds whatever each language writes around it. The override and the pop inside the host
        // must vanish, leaving one isolate pair.
        EXPECT_EQ(isolated, QString(plain).replace(u"host.example"_s, u"\u2068host.example\u2069"_s));
    }
}

TEST(OutsideText, ShowsAsWrittenInRichText) {
    // Each character is escaped once: the ampersands that the escapes for angle brackets and
    // quotes bring in are not escaped again.
    EXPECT_EQ(plainTextAsRichText(u"<b>x</b> & \"y\"\nz"_s), u"&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;<br>z"_s);
    EXPECT_EQ(plainTextAsRichText(u"Zel VPN"_s), u"Zel VPN"_s);
}

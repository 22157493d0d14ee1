/*
 * Pins down which words the tokenizer takes from mixed text, and in which spelling, and checks the
 * stop word list it offers.
 */
#include "core/vocab/VocabWords.h"

#include "VocabPrinters.h"

#include <gtest/gtest.h>

TEST(VocabWords, Words)
{
    const struct
    {
        QString text;
        QStringList words;
    } cases[] = {
        {"한국어 漢字 ひらがな", {}},
        {"x++ is ok", {"x++"}},
        {QString(40, u'a') + " " + QString(41, u'b'), {QString(40, u'a')}},
        {"see https://Kube.io/Docs and www.Helm.sh or Bob@Mail.com", {}},
        {"HTTPS://Kube.io", {"HTTPS", "Kube.io"}},
        {"foo--bar node_modules file.name release-2.0 end.",
         {"foo", "bar", "node_modules", "file.name", "release-2.0", "end"}},
        {"Deploy deploy DEPLOY", {"Deploy"}},
        {"The API JSON", {}},
        {"テストケース テスト テス ラベル・ボタン", {"テストケース", "ラベル"}},
        {"v2beta 2fast", {"v2beta", "fast"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VocabWords::words(c.text), c.words) << c.text.toStdString();
    }
}

TEST(VocabWords, StopWords)
{
    const QSet<QString>& stops = VocabWords::stopwords();
    // The exact size makes a lost or added stop word show up.
    EXPECT_EQ(stops.size(), 193);
    EXPECT_TRUE(stops.contains("just"));
    EXPECT_TRUE(stops.contains(QStringLiteral("バージョン")));
    EXPECT_FALSE(stops.contains("The")); // lower-case forms only
}

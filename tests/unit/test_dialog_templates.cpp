// The dialog templates the module carries, read from res/dialogs as the build takes them.
#include <gtest/gtest.h>

#include "DialogTemplate.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The mnemonic of a control's text: the letter after a single "&", lower-cased; 0 for none.
char16_t Mnemonic(const CString& text)
{
    const std::u16string s = text.str();
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == u'&') {
            if (s[i + 1] != u'&')
                return s[i + 1] < 0x80 ? static_cast<char16_t>(std::tolower(s[i + 1])) : s[i + 1];
            ++i; // "&&" is an ampersand
        }
    return 0;
}

} // namespace

// Alt and a letter reach one control in each dialog: a letter that two controls share only
// moves the focus between them.
TEST(DialogTemplates, EachMnemonicNamesOneControl)
{
    int templates = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TD_SOURCE_DIR "/res/dialogs")) {
        if (entry.path().extension() != ".dlg")
            continue;
        ++templates;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        TdDialogTemplate t;
        std::string error;
        ASSERT_TRUE(TdParseDialogTemplate(s.data(), s.size(), t, &error)) << error;
        std::map<char16_t, CString> owner;
        for (const TdDialogItem& item : t.items) {
            const bool label = !item.strClass.CompareNoCase(u"STATIC");
            if (label && (item.dwStyle & SS_NOPREFIX))
                continue;
            if (const char16_t m = Mnemonic(item.strText)) {
                const auto [at, fresh] = owner.emplace(m, item.strText);
                EXPECT_TRUE(fresh) << item.strText.ToUtf8() << " and " << at->second.ToUtf8();
            }
        }
    }
    EXPECT_GT(templates, 0);
}

// Each template has an id header beside it that names only controls the template has, each id
// once: the code and the tests find a control by the name beside its template.
TEST(DialogTemplates, EachIdHeaderNamesControlsOfItsTemplate)
{
    for (const auto& entry : std::filesystem::directory_iterator(TD_SOURCE_DIR "/res/dialogs")) {
        if (entry.path().extension() != ".dlg")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::filesystem::path headerPath = std::filesystem::path(entry.path()).replace_extension(".h");
        ASSERT_TRUE(std::filesystem::exists(headerPath));
        auto read = [](const std::filesystem::path& p) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        };
        const std::string dlg = read(entry.path());
        TdDialogTemplate t;
        std::string error;
        ASSERT_TRUE(TdParseDialogTemplate(dlg.data(), dlg.size(), t, &error)) << error;
        std::map<int, int> uses;
        for (const TdDialogItem& item : t.items)
            ++uses[item.nID];
        std::istringstream header(read(headerPath));
        int names = 0;
        for (std::string line; std::getline(header, line);) {
            std::string name;
            int id = 0;
            char eq = 0;
            std::istringstream words(line);
            std::string constexprWord, intWord;
            if (!(words >> constexprWord >> intWord >> name >> eq >> id) || constexprWord != "constexpr")
                continue;
            ++names;
            EXPECT_EQ(uses[id], 1) << name << " = " << id;
        }
        EXPECT_GT(names, 0);
    }
}

// Feeds arbitrary text to the site reader, as UTF-16 units and as UTF-8, and compares the
// tree with one read character by character the plain way, with a tag buffer and a text
// buffer. Any difference, a broken parent link or a crash stops the run.
#include "XmlDocument.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Text = std::u16string;

// Children are held through unique_ptr, so a node keeps its address when its parent's vector
// grows. The bare parent pointers and the parser's current pointer rely on that. The root is the
// one node with a null parent.
struct RefNode {
    Text name, attributes, content;
    std::map<Text, Text> attrs;
    std::vector<std::unique_ptr<RefNode>> children;
    RefNode* parent = nullptr;
};

Text Trimmed(const Text& s)
{
    size_t a = 0, b = s.size();
    while (a < b && TdIsSpace(s[a]))
        ++a;
    while (b > a && TdIsSpace(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

enum Kind { kStart, kEnd, kEmpty, kSkip };

// Drops the angle brackets and the marking slash, leaving the name and attributes in text. With
// br/ between the brackets it gives kEmpty and "br", with /a it gives kEnd and "a". After kSkip,
// text may hold half a tag and must not be used.
Kind RefReadTag(const Text& buffer, Text& text)
{
    Kind kind = kStart;
    text.clear();
    WCHAR prev = 0;
    bool prevCopied = false;
    for (WCHAR c : buffer) {
        bool copied = false;
        if (prev == u'<') {
            if (c == u'!' || c == u'?')
                return kSkip;
            if (c == u'/')
                kind = kEnd;
            else
                copied = c != u'<' && c != u'>';
        } else if (c == u'>' && prev == u'/') {
            // The slash was copied one step earlier, before the closing bracket showed its role.
            // When it directly follows the opening bracket it was not copied, and text may be
            // empty, where pop_back is undefined.
            if (prevCopied)
                text.pop_back();
            kind = kEmpty;
        } else {
            copied = c != u'<' && c != u'>';
        }
        if (copied)
            text += c;
        prev = c;
        prevCopied = copied;
    }
    return kind;
}

void RefTake(const Text& text, RefNode& node)
{
    // A first tag that starts with a space leaves the root's name empty, so the next tag is read
    // into the root again and must not inherit the earlier attributes.
    node.attrs.clear();
    // Only a plain space ends the name; a tab or a line end stays part of it.
    const size_t p = text.find(u' ');
    if (p == Text::npos) {
        node.name = text;
        node.attributes.clear();
        return;
    }
    node.name = text.substr(0, p);
    node.attributes = Trimmed(text.substr(p + 1));
    const Text& s = node.attributes;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t eq = s.find(u'=', pos);
        if (eq == Text::npos)
            break;
        // Everything before the equals sign is the name: checked b=2 yields one attribute,
        // "checked b".
        const Text name = Trimmed(s.substr(pos, eq - pos));
        size_t i = eq + 1;
        while (i < s.size() && TdIsSpace(s[i]))
            ++i;
        Text value;
        if (i < s.size() && (s[i] == u'"' || s[i] == u'\'')) {
            const WCHAR quote = s[i++];
            while (i < s.size() && s[i] != quote)
                value += s[i++];
            // Steps over the closing quote. If there is none, i is s.size() and pos lands one past
            // it, which ends the loop.
            pos = i + 1;
        } else {
            while (i < s.size() && !TdIsSpace(s[i]))
                value += s[i++];
            pos = i;
        }
        // A repeated name keeps its last value.
        node.attrs[name] = value;
    }
}

void RefParse(const Text& source, RefNode& root)
{
    RefNode* current = &root;
    Text tagBuffer, textBuffer, tagText;
    bool inside = false;
    for (WCHAR c : source) {
        if (c == u'<') {
            tagBuffer += c;
            // Each opening bracket replaces the content, so an element holding x, a child and then
            // y ends with "y". A second bracket inside a tag stores empty text, and text after the
            // last bracket is never stored.
            current->content = Trimmed(textBuffer);
            textBuffer.clear();
            inside = true;
        } else if (c == u'>' && inside) {
            tagBuffer += c;
            const Kind kind = RefReadTag(tagBuffer, tagText);
            tagBuffer.clear();
            inside = false;
            if (kind == kSkip || (kind != kEnd && tagText.empty()))
                continue;
            if (kind != kEnd) {
                // The first usable tag fills the root itself; later ones become children, even
                // after the root was closed.
                if (root.name.empty()) {
                    RefTake(tagText, root);
                } else {
                    current->children.push_back(std::make_unique<RefNode>());
                    RefNode* node = current->children.back().get();
                    node->parent = current;
                    RefTake(tagText, *node);
                    current = node;
                }
                if (kind == kStart)
                    continue;
            }
            // End tags are not matched by name: any of them closes the current element, and
            // surplus ones stop at the root.
            if (current->parent)
                current = current->parent;
        } else if (inside) {
            tagBuffer += c;
        } else {
            textBuffer += c;
        }
    }
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void Compare(CXmlDocument& doc, const RefNode& ref)
{
    // Walked with an explicit stack: fuzzed trees may be deep.
    std::vector<std::pair<CXmlNode*, const RefNode*>> stack{{&doc.m_root, &ref}};
    bool currentFound = false;
    while (!stack.empty()) {
        auto [node, r] = stack.back();
        stack.pop_back();
        // The parser's current pointer must still point into the tree, wherever the input broke
        // off.
        currentFound |= node == doc.m_pCurrent;
        Check(node->m_strName.str() == r->name);
        Check(node->m_strAttributes.str() == r->attributes);
        Check(node->m_strContent.str() == r->content);
        Check(node->m_attributes.GetCount() == static_cast<int>(r->attrs.size()));
        for (const auto& [k, v] : r->attrs)
            Check(node->GetAttribute(k.c_str()).str() == v);
        // Equal counts here keep r->children[i] in range in the walk below.
        Check(node->m_children.GetCount() == static_cast<int>(r->children.size()));
        size_t i = 0;
        for (CXmlNode* child = node->GetFirstChild(); child; child = node->GetNextChild(), ++i) {
            Check(child->m_pParent == node);
            stack.emplace_back(child, r->children[i].get());
        }
    }
    Check(currentFound);
}

void Run(const Text& text)
{
    // The host hands over a null-terminated text.
    const Text source = text.substr(0, text.find(u'\0'));
    CXmlDocument doc;
    Check(doc.Parse(source.c_str()) == TRUE);
    RefNode ref;
    RefParse(source, ref);
    Compare(doc, ref);
    // Reading again replaces the whole tree.
    doc.Parse(u"<site><page name=\"x\"/></site>");
    Check(doc.m_root.m_children.GetCount() == 1 && doc.m_root.m_attributes.IsEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes make one unit, low byte first, so 3C 00 is an opening bracket. An odd last byte is
    // dropped.
    Text units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<WCHAR>(data[2 * i] | data[2 * i + 1] << 8);
    Run(units);
    Run(CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)).str());
    return 0;
}

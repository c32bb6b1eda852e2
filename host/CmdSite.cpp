// `get PROJECT site [--site FILE]`: the site description the object is given, as the tree it
// reads. The operation table has no way to hand the tree back, so the host reads the very
// text it gave to SetSiteStructure with the module's own reader (site/, which needs only the
// platform layer): the same code on the same text gives the same tree.
#include "HostApp.h"
#include "PublishSite.h"
#include "XmlDocument.h"

#include <string>
#include <vector>

namespace {

void AppendJsonString(std::string& out, const CString& s)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s.ToUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Everything of an element up to its children's list, which is left open.
void AppendElementHead(std::string& out, const CXmlNode& node)
{
    out += "{\"name\": ";
    AppendJsonString(out, node.m_strName);
    out += ", \"attributes\": {";
    CString key, value;
    bool first = true;
    for (POSITION pos = node.m_attributes.GetStartPosition(); pos; first = false) {
        node.m_attributes.GetNextAssoc(pos, key, value);
        if (!first)
            out += ", ";
        AppendJsonString(out, key);
        out += ": ";
        AppendJsonString(out, value);
    }
    out += "}, \"content\": ";
    AppendJsonString(out, node.m_strContent);
    out += ", \"children\": [";
}

// The tree as one line of JSON, attributes in the order the element's map walks them. Written
// with an explicit stack, since a site may nest far deeper than the call stack allows.
std::string SiteTreeJson(const CXmlNode& root)
{
    struct Frame {
        const CXmlNode* node;
        POSITION next;
    };
    std::string out;
    AppendElementHead(out, root);
    std::vector<Frame> stack{{&root, root.m_children.GetHeadPosition()}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (!top.next) {
            out += "]}";
            stack.pop_back();
            continue;
        }
        if (top.next != top.node->m_children.GetHeadPosition())
            out += ", ";
        const auto* child = static_cast<const CXmlNode*>(top.node->m_children.GetNext(top.next));
        AppendElementHead(out, *child);
        stack.push_back({child, child->m_children.GetHeadPosition()});
    }
    out += "\n";
    return out;
}

const RegisterGetter kSite{"site", [](GetterContext& g) {
                               const CString site = g.host.args.Has("--site")
                                                        ? ReadSiteFile(g.host.args.Get("--site"))
                                                        : CString::FromUtf8(HostSiteStructure(g.project, g.page.name));
                               g.object.object->SetSiteStructure(site);
                               CXmlDocument doc;
                               doc.Parse(site);
                               return SiteTreeJson(doc.m_root);
                           },
                           "the site description (or --site FILE) as the object reads it, as JSON"};

} // namespace

CString ReadSiteFile(const std::string& path)
{
    std::string text = ReadFile(path);
    // A byte-order mark is part of the encoding, not of the text.
    const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (bom)
        text.erase(0, 3);
    CString site;
    size_t offset = 0;
    if (!CString::TryFromUtf8(text, site, &offset))
        throw HostError{"the site file '" + path + "' is not valid UTF-8 (byte offset " +
                        std::to_string(offset + (bom ? 3 : 0)) + ")"};
    return site;
}

#include "Smartlinks.h"
#include "PageText.h"

#include "HostContract.h"
#include "XmlDocument.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kScheme = "smartlink://";

// Whether the link starts with the scheme, which is plain ASCII, as it does in UTF-8.
bool HasScheme(const CString& link)
{
    const std::string_view scheme = kScheme;
    // Checked first so that the loop below never reads past the end of a short link.
    if (link.GetLength() < static_cast<int>(scheme.size()))
        return false;
    for (size_t k = 0; k < scheme.size(); ++k)
        if (link[static_cast<int>(k)] != static_cast<WCHAR>(scheme[k]))
            return false;
    return true;
}

// The same address the site description gives a page; the markup writes links unescaped, so
// what would end the attribute is escaped here.
std::string PageUrl(const std::string& name)
{
    return "./" + HtmlText(name) + ".html";
}

bool IsPage(const CXmlNode& node)
{
    return node.m_strName == u"page";
}

const CXmlNode* FindCurrentPage(const CXmlNode& root)
{
    // A stack of its own replaces recursion, so deeply nested pages do not use up the call stack.
    std::vector<const CXmlNode*> stack{&root};
    while (!stack.empty()) {
        const CXmlNode* node = stack.back();
        stack.pop_back();
        if (IsPage(*node) && node->GetAttribute(u"current_page").CompareNoCase(u"true") == 0)
            return node;
        // Pushed in reverse so that the first page in document order is found first.
        std::vector<const CXmlNode*> children;
        for (POSITION pos = node->m_children.GetHeadPosition(); pos;)
            children.push_back(static_cast<const CXmlNode*>(node->m_children.GetNext(pos)));
        // With children A and B the stack receives B, then A; A is popped next and its whole
        // subtree is searched before B.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

// The first page anywhere below node, in document order.
const CXmlNode* FirstPageBelow(const CXmlNode& node)
{
    std::vector<const CXmlNode*> stack;
    auto pushChildren = [&](const CXmlNode& n) {
        std::vector<const CXmlNode*> children;
        for (POSITION pos = n.m_children.GetHeadPosition(); pos;)
            children.push_back(static_cast<const CXmlNode*>(n.m_children.GetNext(pos)));
        stack.insert(stack.end(), children.rbegin(), children.rend());
    };
    // Starts with the children, not the node itself: a page would otherwise be found as its own
    // child.
    pushChildren(node);
    while (!stack.empty()) {
        const CXmlNode* n = stack.back();
        stack.pop_back();
        if (IsPage(*n))
            return n;
        pushChildren(*n);
    }
    return nullptr;
}

std::string UrlOf(const CXmlNode* page)
{
    // No page and a page without an address both give empty text, which Resolve turns into the
    // home page.
    return page ? page->GetAttribute(u"url").ToUtf8() : std::string();
}

} // namespace

namespace {

// The site is read only when a link asks for the structure, and then once.
class CSiteOnDemand {
public:
    explicit CSiteOnDemand(const std::string& xml) : m_xml(xml) {}
    const CXmlNode& Root()
    {
        if (!m_doc) {
            m_doc = std::make_unique<CXmlDocument>();
            m_doc->Parse(CString::FromUtf8(m_xml));
        }
        // The document is kept as long as this object, so nodes found below the root stay valid
        // while it lives.
        return m_doc->m_root;
    }

private:
    // Refers to the caller's text, which must outlive this object.
    const std::string& m_xml;
    std::unique_ptr<CXmlDocument> m_doc;
};

// here() gives the current page's element, reading the site only when a link asks for it.
std::string Resolve(const std::string& url, const std::vector<std::string>& pages, size_t current,
                    const std::function<const CXmlNode*()>& here)
{
    const std::string prefix = kScheme;
    // Empty text means "not resolved", and RewriteSmartlinks then leaves the link alone. The
    // bounds checks also protect the uses of pages.front() and pages[current] below.
    if (url.compare(0, prefix.size(), prefix) != 0 || pages.empty() || current >= pages.size())
        return std::string();
    const std::string action = url.substr(prefix.size());
    if (action == "back")
        return "javascript:history.back()";
    if (action == "close")
        return "javascript:window.close()";
    if (action == "print")
        return "javascript:window.print()";
    if (action == "reload")
        return "javascript:location.reload()";

    // Where there is no such page the link leads home: the page named "index", else the first.
    std::string index = PageUrl(pages.front());
    for (const auto& p : pages)
        if (p == "index")
            index = PageUrl(p);
    // With pages a, b and c, "next" on b gives "./c.html", and on c it leads home.
    if (action == "next")
        return current + 1 < pages.size() ? PageUrl(pages[current + 1]) : index;
    // The index is unsigned, so zero is tested before one is subtracted.
    if (action == "previous")
        return current > 0 ? PageUrl(pages[current - 1]) : index;
    // An unknown action stays unresolved instead of leading home.
    if (action != "parent" && action != "child")
        return std::string();

    const CXmlNode* page = here();
    std::string found;
    if (page && action == "parent") {
        // Climbs past elements that are not pages, so a page inside a grouping element still finds
        // the page above it. A top-level page runs out of parents and leads home.
        const CXmlNode* up = page->m_pParent;
        while (up && !IsPage(*up))
            up = up->m_pParent;
        found = UrlOf(up);
    } else if (page) {
        found = UrlOf(FirstPageBelow(*page));
    }
    return found.empty() ? index : found;
}

} // namespace

CPublishSite::CPublishSite(std::function<std::string()> make) : m_make(std::move(make)) {}
// Defined here, where XmlDocument.h is included, so that the document's type is complete when it
// is destroyed.
CPublishSite::~CPublishSite() = default;

// Builds the site description at the first call and lists its pages in document order; later calls
// just index that list. RewriteSmartlinks uses one index for this list and for its page names, so
// the two must be in the same order.
const CXmlNode* CPublishSite::Page(size_t index)
{
    if (!m_doc) {
        m_doc = std::make_unique<CXmlDocument>();
        m_doc->Parse(CString::FromUtf8(m_make()));
        std::vector<const CXmlNode*> stack{&m_doc->m_root};
        while (!stack.empty()) {
            const CXmlNode* node = stack.back();
            stack.pop_back();
            // These point into m_doc, so they hold only while that document is kept.
            if (IsPage(*node))
                m_pages.push_back(node);
            std::vector<const CXmlNode*> children;
            for (POSITION pos = node->m_children.GetHeadPosition(); pos;)
                children.push_back(static_cast<const CXmlNode*>(node->m_children.GetNext(pos)));
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
    return index < m_pages.size() ? m_pages[index] : nullptr;
}

std::string ResolveSmartlink(const std::string& url, const std::vector<std::string>& pages, size_t current,
                             const std::string& siteXml)
{
    CSiteOnDemand site(siteXml);
    // Here the current page is found by its current_page attribute, not by its index.
    return Resolve(url, pages, current, [&] { return FindCurrentPage(site.Root()); });
}

std::vector<std::pair<int, std::string>> RewriteSmartlinks(CExtensionObject& object, const std::vector<int>& items,
                                                           const std::vector<std::string>& pages, size_t current,
                                                           CPublishSite& site)
{
    std::vector<std::pair<int, std::string>> saved;
    for (const int i : items) {
        std::string url = object.GetURL(i).ToUtf8();
        std::string resolved = Resolve(url, pages, current, [&] { return site.Page(current); });
        if (resolved.empty())
            continue;
        // The old link is moved out only now, after Resolve has read it. Links left unresolved are
        // not recorded, so restoring touches just what was changed.
        saved.emplace_back(i, std::move(url));
        object.SetURL(i, CString::FromUtf8(resolved));
    }
    return saved;
}

// Looks at the scheme alone: a link with an unknown action counts as a smartlink, though Resolve
// gives nothing for it.
bool IsSmartlink(const CString& link)
{
    return HasScheme(link);
}

// The links go back by item index, so items must not be added, removed or reordered between the
// rewrite and this call.
void RestoreLinks(CExtensionObject& object, const std::vector<std::pair<int, std::string>>& saved)
{
    for (const auto& [index, url] : saved)
        object.SetURL(index, CString::FromUtf8(url));
}

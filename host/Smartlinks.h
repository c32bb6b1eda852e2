#pragma once
// "smartlink://" addresses become real ones at publish: the browser's own actions, or pages of
// the project found by their place in page order and in the site description.
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The address that stands for the action on the page pages[current], or an empty text when the
// address is not a smartlink the host knows. siteXml is the description the object was given.
std::string ResolveSmartlink(const std::string& url, const std::vector<std::string>& pages, size_t current,
                             const std::string& siteXml);

class CExtensionObject;
class CString;
class CXmlDocument;
class CXmlNode;

// The site description of a publish: made when a link first needs the site's tree, and read
// once for all pages. The project's page I is the description's I-th page.
class CPublishSite {
public:
    explicit CPublishSite(std::function<std::string()> make);
    ~CPublishSite();
    const CXmlNode* Page(size_t index);

private:
    std::function<std::string()> m_make;
    std::unique_ptr<CXmlDocument> m_doc;
    std::vector<const CXmlNode*> m_pages;
};

// Rewrites the smartlinks of the given items (those IsSmartlink found) through SetURL and returns
// what they were, by item index, so that RestoreLinks can put them back once the markup is taken.
std::vector<std::pair<int, std::string>> RewriteSmartlinks(CExtensionObject& object, const std::vector<int>& items,
                                                           const std::vector<std::string>& pages, size_t current,
                                                           CPublishSite& site);
bool IsSmartlink(const CString& link);
void RestoreLinks(CExtensionObject& object, const std::vector<std::pair<int, std::string>>& saved);

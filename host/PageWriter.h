#pragma once
// The published page around the objects' output, handed to its file a piece at a time.
#include "Project.h"
#include "PageQueue.h"
#include "PageStyle.h"

#include <cerrno>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// What one object gives its page, all taken before the page is written.
struct PublishedObject {
    std::string id;
    CString html; // as the module gave it: converted and given its id only on the way out
    std::string css;
    std::vector<std::string> breakpointCss; // by breakpoint index
    std::string ready;
    std::string currentEntryCss; // the mark of the current page's entry
};

// Throws the HostError of a page that could not be written, for the cause err.
[[noreturn]] void PageFailed(const std::string& path, int err = errno);

// Hands the page to the queue that writes it a piece at a time, so that a page of any size
// costs a few buffers beside the module's own text.
class CPageWriter {
public:
    explicit CPageWriter(CPageQueue& queue) : m_queue(queue), m_buf(queue.TakeBuffer()) {}
    ~CPageWriter() { m_queue.GiveBack(std::move(m_buf)); }
    CPageWriter(const CPageWriter&) = delete;
    CPageWriter& operator=(const CPageWriter&) = delete;
    CPageWriter& operator+=(std::string_view s)
    {
        m_buf.Append(s);
        if (m_buf.Size() >= kPiece)
            Flush();
        return *this;
    }
    // The module's text in UTF-8, with every "$ID$" replaced by the element id, in one pass. The
    // text is used up: a large one gives its memory back as it is converted, and is left empty.
    void PutModuleText(CString& text, const std::string& id);
    void Flush();

private:
    static constexpr size_t kPiece = 1 << 20;
    static constexpr size_t kUnits = 1 << 16;
    static constexpr size_t kDiscardUnits = size_t(16) << 20; // 32 MB
    CPageQueue& m_queue;
    CPageBuffer m_buf;
    std::string m_wide; // the UTF-8 of a run beyond ASCII, before it goes into m_buf
};

// Pages of a site mostly carry menus of the same style under the same ids: each distinct
// stylesheet is scoped once per publish. Only a few are kept, so memory stays flat.
class CScopedStyles {
public:
    const std::string& Scoped(const std::string& css, const std::string& id, bool rtl);
    const std::string& Host(const std::vector<std::string>& ids);

private:
    static constexpr size_t kKept = 64;
    std::map<std::tuple<std::string, std::string, bool>, std::string> m_scoped;
    std::vector<std::string> m_hostIds;
    std::string m_host;
};

// The whole page: head, the menus' stylesheets in order, the menus, and the ready script. Each
// object's markup is used up as it is written.
void WritePage(CPageWriter& out, const HostPage& page, const std::vector<std::string>& scripts,
               const std::vector<std::string>& headers, std::vector<PublishedObject>& objects,
               const std::vector<int>& breakpoints, const PageOptions& options, CScopedStyles& styles);

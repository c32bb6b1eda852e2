#include "Markup.h"

#include "OutputText.h"
#include "Publish.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

CString MakeIndent(int nDepth)
{
    return nDepth > 0 ? CString(u' ', 3 * nDepth) : CString();
}

namespace {

// The markup is made twice by the same code: once into a count of its units, then into a text
// of exactly that length, so that the text is allocated once and never grows.

// Counts what would be written, and what the refusal of a menu too large to publish says.
class CCount {
public:
    void Put(const WCHAR*, size_t n) { m_nUnits += n; }
    void Spaces(size_t n) { m_nUnits += n; }
    void Item(int nDepth)
    {
        ++m_nItems;
        m_nDeepest = std::max(m_nDeepest, nDepth + 1);
    }
    void Add(const CCount& other)
    {
        m_nUnits += other.m_nUnits;
        m_nItems += other.m_nItems;
        m_nDeepest = std::max(m_nDeepest, other.m_nDeepest);
    }
    unsigned long long Units() const { return m_nUnits; }
    unsigned long long Items() const { return m_nItems; }
    int Deepest() const { return m_nDeepest; }

private:
    unsigned long long m_nUnits = 0;
    unsigned long long m_nItems = 0;
    int m_nDeepest = 0;
};

// Writes into units counted before, never past their end.
class CWrite {
public:
    CWrite(WCHAR* p, WCHAR* pEnd, const WCHAR* pSpaces) : m_p(p), m_pEnd(pEnd), m_pSpaces(pSpaces) {}
    void Put(const WCHAR* pch, size_t n)
    {
        Room(n);
        std::memcpy(m_p, pch, n * sizeof(WCHAR));
        m_p += n;
    }
    void Spaces(size_t n) { Put(m_pSpaces, n); } // the spaces of the deepest line there is
    void Item(int) {}
    const WCHAR* Position() const { return m_p; }

private:
    void Room(size_t n) const
    {
        if (n > static_cast<size_t>(m_pEnd - m_p))
            throw std::logic_error("the menu's markup came out longer than it was counted");
    }
    WCHAR* m_p;
    WCHAR* const m_pEnd;
    const WCHAR* const m_pSpaces;
};

// Appends to a text as it goes, for a short text made once.
class CAppend {
public:
    explicit CAppend(CString& out) : m_out(out) {}
    void Put(const WCHAR* pch, size_t n) { m_out.Append(pch, static_cast<int>(n)); }

private:
    CString& m_out;
};

template <class Out, size_t N>
void Literal(Out& out, const WCHAR (&sz)[N])
{
    out.Put(sz, N - 1);
}

bool IsPlain(WCHAR ch, bool bNoBreakSpaces)
{
    return ch <= 0x7F && ch != u'&' && ch != u'<' && ch != u'>' && ch != u'"' && ch != u'\'' &&
           !(bNoBreakSpaces && ch == u' ');
}

// "&#" and the code point in decimal and ";".
template <class Out>
void PutReference(Out& out, unsigned long nCode)
{
    WCHAR buf[16];
    WCHAR* p = buf + 16;
    *--p = u';';
    do {
        *--p = static_cast<WCHAR>(u'0' + nCode % 10);
        nCode /= 10;
    } while (nCode);
    *--p = u'#';
    *--p = u'&';
    out.Put(p, static_cast<size_t>(buf + 16 - p));
}

// The text with markup characters as references; spaces as no-break spaces when asked.
template <class Out>
void PutEncoded(Out& out, const WCHAR* pszText, bool bEncodeQuotes, bool bNoBreakSpaces)
{
    if (!pszText)
        return;
    for (const WCHAR* p = pszText; *p; ++p) {
        // Plain characters go in runs.
        const WCHAR* run = p;
        while (*p && IsPlain(*p, bNoBreakSpaces))
            ++p;
        out.Put(run, static_cast<size_t>(p - run));
        if (!*p)
            break;
        switch (*p) {
        case u' ':
            Literal(out, u"&nbsp;");
            break;
        case u'&':
            Literal(out, u"&amp;");
            break;
        case u'<':
            Literal(out, u"&lt;");
            break;
        case u'>':
            Literal(out, u"&gt;");
            break;
        case u'"':
            if (bEncodeQuotes)
                Literal(out, u"&quot;");
            else
                out.Put(p, 1);
            break;
        case u'\'':
            if (bEncodeQuotes)
                Literal(out, u"&apos;");
            else
                out.Put(p, 1);
            break;
        default: {
            // A surrogate pair is one character: one reference with its code point. Half a
            // pair names no character, so it becomes the replacement character.
            unsigned long nCode = *p;
            if (nCode >= 0xD800 && nCode <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
                nCode = 0x10000 + ((nCode - 0xD800) << 10) + (*++p - 0xDC00);
            else if (nCode >= 0xD800 && nCode <= 0xDFFF)
                nCode = 0xFFFD;
            PutReference(out, nCode);
            break;
        }
        }
    }
}

// An address or target goes between double quotes: only what could end the attribute or open
// markup is escaped, so every address that worked before is written as before.
template <class Out>
void PutAttribute(Out& out, const CString& str)
{
    const WCHAR* p = str.GetString();
    const WCHAR* const end = p + str.GetLength();
    while (p < end) {
        const WCHAR* run = p;
        while (p < end && *p != u'"' && *p != u'<' && *p != u'>')
            ++p;
        out.Put(run, static_cast<size_t>(p - run));
        if (p == end)
            break;
        if (*p == u'"')
            Literal(out, u"&quot;");
        else if (*p == u'<')
            Literal(out, u"&lt;");
        else
            Literal(out, u"&gt;");
        ++p;
    }
}

// The address as published: the folder part of a linked local file points into the site.
template <class Out>
void PutHref(Out& out, const CString& strUrl, const CStringArray& publishFolders)
{
    const int p = strUrl.Find(u"file://");
    const int q = p >= 0 ? ReverseFindSeparator(strUrl) : -1;
    if (q < p || p < 0) {
        PutAttribute(out, strUrl);
        return;
    }
    CString strHref = strUrl;
    CString strPart = strHref.Mid(p, q - p + 1);
    CString strReplacement = u"./";
    CString strSub = GetPublishSubFolder(publishFolders, strUrl);
    if (!strSub.IsEmpty())
        strReplacement += strSub + u"/";
    strHref.Replace(strPart, strReplacement);
    PutAttribute(out, strHref);
}

template <class Out>
void PutItem(Out& out, const CMenuItem& item, int nDepth, const CStringArray& publishFolders)
{
    const bool bHasChildren = item.m_arrChildren.GetSize() != 0;
    const size_t nIndent = 3 * static_cast<size_t>(nDepth);
    out.Item(nDepth);

    out.Spaces(nIndent);
    Literal(out, u"<li>");
    if (bHasChildren) {
        Literal(out, u"\r\n");
        out.Spaces(nIndent);
    }

    if (!item.m_strUrl.IsEmpty() && item.m_strUrl.CompareNoCase(u"http://") != 0) {
        Literal(out, u"<a href=\"");
        PutHref(out, item.m_strUrl, publishFolders);
        if (!item.m_strTarget.IsEmpty()) {
            Literal(out, u"\" target=\"");
            PutAttribute(out, item.m_strTarget);
        }
        Literal(out, u"\">");
    } else {
        Literal(out, u"<a href=\"#\">");
    }
    PutEncoded(out, item.m_strText, false, true);
    Literal(out, u"</a>");

    if (bHasChildren) {
        Literal(out, u"\r\n");
        out.Spaces(nIndent);
        Literal(out, u"<ul class=\"dl-submenu\">\r\n");
        for (const CMenuItem& child : item.m_arrChildren)
            PutItem(out, child, nDepth + 1, publishFolders);
        out.Spaces(nIndent);
        Literal(out, u"</ul>\r\n");
        out.Spaces(nIndent);
    }
    // A leaf closes on its own line.
    Literal(out, u"</li>\r\n");
}

std::string Grouped(unsigned long long n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// A large menu is counted in blocks of its top-level items and written in parts of about
// kPartUnits units, each on whichever of a few threads is free, each thread faulting in the pages
// of its part before it writes them: the kernel's work for a large new text is most of its cost,
// and goes faster on a few threads. Past six they mostly wait for each other there; on a small
// machine half its cores at most.
constexpr unsigned long long kPartUnits = 4ull << 20;
constexpr unsigned kMaxThreads = 6;
constexpr int kBlocksPerThread = 8;

// Runs task(k) for every k below nTasks on a few threads, this one among them; the first
// exception a task throws is thrown here once every thread is done.
template <class Task>
void RunTasks(size_t nTasks, const Task& task)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    const auto work = [&] {
        for (size_t k; !failed && (k = next++) < nTasks;) {
            try {
                task(k);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        const unsigned nThreads = static_cast<unsigned>(std::min<size_t>(
            {kMaxThreads, std::max(1u, std::thread::hardware_concurrency() / 2), nTasks}));
        try {
            for (unsigned i = 1; i < nThreads; ++i)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads, or this one alone.
        }
        work();
    } // the helpers are joined here
    if (error)
        std::rethrow_exception(error);
}

// Top-level items from nFirst on (up to the next part), written from nOffset on.
struct Part {
    int nFirst;
    unsigned long long nOffset;
};

// Top-level items [nFirst, nLast), their count and their parts, the offsets from the block's
// start.
struct Block {
    int nFirst;
    int nLast;
    CCount count;
    std::vector<Part> parts;
};

void CountBlock(const CMenuItemArray& items, Block& block, const CStringArray& publishFolders)
{
    block.parts.push_back({block.nFirst, 0});
    for (int i = block.nFirst; i < block.nLast; ++i) {
        PutItem(block.count, items[i], 0, publishFolders);
        if (i + 1 < block.nLast && block.count.Units() - block.parts.back().nOffset >= kPartUnits)
            block.parts.push_back({i + 1, block.count.Units()});
    }
}

// The blocks of items counted, the first on this thread: when it tells that the whole will be
// small, the others too.
std::vector<Block> CountBlocks(const CMenuItemArray& items, const CStringArray& publishFolders)
{
    const int n = items.GetSize();
    const int nBlocks = std::min(n, static_cast<int>(kMaxThreads) * kBlocksPerThread);
    std::vector<Block> blocks(static_cast<size_t>(nBlocks));
    for (int k = 0; k < nBlocks; ++k)
        blocks[k].nFirst = static_cast<int>(static_cast<long long>(n) * k / nBlocks);
    for (int k = 0; k < nBlocks; ++k)
        blocks[k].nLast = k + 1 < nBlocks ? blocks[k + 1].nFirst : n;
    if (nBlocks == 0)
        return blocks;
    CountBlock(items, blocks[0], publishFolders);
    const auto countRest = [&](size_t k) { CountBlock(items, blocks[k + 1], publishFolders); };
    if (blocks[0].count.Units() * static_cast<unsigned>(nBlocks) >= 2 * kPartUnits)
        RunTasks(blocks.size() - 1, countRest);
    else
        for (size_t k = 0; k + 1 < blocks.size(); ++k)
            countRest(k);
    return blocks;
}

// Writes items [nFirst, nLast) into [p, pEnd), which they fill exactly.
void WriteItems(const CMenuItemArray& items, int nFirst, int nLast, WCHAR* p, WCHAR* pEnd, const WCHAR* pSpaces,
                const CStringArray& publishFolders)
{
    CWrite out(p, pEnd, pSpaces);
    for (int i = nFirst; i < nLast; ++i)
        PutItem(out, items[i], 0, publishFolders);
    if (out.Position() != pEnd)
        throw std::logic_error("the menu's markup came out shorter than it was counted");
}

} // namespace

CString EncodeText(const WCHAR* pszText, BOOL bEncodeQuotes)
{
    CString out;
    CAppend sink(out);
    PutEncoded(sink, pszText, bEncodeQuotes, false);
    return out;
}

CString GetMenuHtml(const CMenuItemArray& items, const CMenuStyle& style, const CStringArray& publishFolders)
{
    static constexpr WCHAR kHead[] = u"<div id=\"$ID$\" class=\"dl-menuwrapper\">\r\n<button class=\"dl-trigger\">";
    static constexpr WCHAR kList[] = u"</button>\r\n<ul class=\"dl-menu\">\r\n";
    static constexpr WCHAR kTail[] = u"</ul>\r\n</div>\r\n";
    const CString& strTrigger = style.m_strTriggerText;

    // The whole count, and every part at its offset from the first item's, the end last.
    const std::vector<Block> blocks = CountBlocks(items, publishFolders);
    CCount count;
    std::vector<Part> parts;
    for (const Block& block : blocks) {
        for (const Part& part : block.parts)
            parts.push_back({part.nFirst, count.Units() + part.nOffset});
        count.Add(block.count);
    }
    parts.push_back({items.GetSize(), count.Units()});
    const unsigned long long nFrame = (std::size(kHead) - 1) + static_cast<unsigned>(strTrigger.GetLength()) +
                                      (std::size(kList) - 1) + (std::size(kTail) - 1);
    const unsigned long long nUnits = nFrame + count.Units();

    // A text holds at most CString::kMaxLength units: a menu whose markup cannot fit is
    // refused in words before any of it is made.
    const auto describe = [&] {
        return Grouped(count.Items()) + " items nested up to " + Grouped(static_cast<unsigned>(count.Deepest())) +
               " levels deep (each level indents its lines by three more spaces)";
    };
    if (nUnits > static_cast<unsigned long long>(CString::kMaxLength))
        throw std::length_error("the menu is too large to publish: its markup would take at least " +
                                Grouped(nUnits) + " characters, more than the " + Grouped(CString::kMaxLength) +
                                " a page's text can hold; it has " + describe() +
                                ". Make it shallower or split it into several menus");
    CString out;
    try {
        WCHAR* p = out.GetBufferSetLength(static_cast<int>(nUnits));
        const auto put = [&p](const WCHAR* pch, size_t n) {
            std::memcpy(p, pch, n * sizeof(WCHAR));
            p += n;
        };
        put(kHead, std::size(kHead) - 1);
        put(strTrigger.GetString(), static_cast<size_t>(strTrigger.GetLength()));
        put(kList, std::size(kList) - 1);
        const std::u16string spaces(3 * static_cast<size_t>(std::max(count.Deepest() - 1, 0)), u' ');
        const bool bLarge = count.Units() >= 2 * kPartUnits;
        const auto writePart = [&](size_t k) {
            WCHAR* const pPart = p + parts[k].nOffset;
            WCHAR* const pEnd = p + parts[k + 1].nOffset;
            if (bLarge)
                TdPrefault(pPart, static_cast<size_t>(pEnd - pPart) * sizeof(WCHAR));
            WriteItems(items, parts[k].nFirst, parts[k + 1].nFirst, pPart, pEnd, spaces.data(), publishFolders);
        };
        if (bLarge)
            RunTasks(parts.size() - 1, writePart);
        else
            for (size_t k = 0; k + 1 < parts.size(); ++k) // no thread is worth starting
                writePart(k);
        p += count.Units();
        put(kTail, std::size(kTail) - 1);
    } catch (const std::bad_alloc&) {
        throw std::length_error("the menu is too large to publish: its markup of at least " + Grouped(nUnits) +
                                " characters could not be held in memory; it has " + describe());
    }
    return out;
}

void BuildMenu(const CMenuItem& item, CString& strOutput, int nDepth, const CStringArray& publishFolders)
{
    nDepth = std::max(nDepth, 0);
    CCount count;
    PutItem(count, item, nDepth, publishFolders);
    const int nOld = strOutput.GetLength();
    if (count.Units() > static_cast<unsigned long long>(CString::kMaxLength - nOld))
        throw std::bad_alloc();
    const std::u16string spaces(3 * static_cast<size_t>(count.Deepest() - 1), u' ');
    WCHAR* p = strOutput.GetBufferSetLength(nOld + static_cast<int>(count.Units())) + nOld;
    CWrite write(p, p + count.Units(), spaces.data());
    PutItem(write, item, nDepth, publishFolders);
}

/*
 * Puts blocks of registered formats on the Qt clipboard, reads them back, and posts a message to
 * listening windows when the content changes. Registration turns a name into a numeric id, and
 * writing, testing and reading all turn that id back into one MIME string, so an id means nothing
 * here until its name has been registered. Writing copies the cached blocks into a QMimeData
 * object, which then owns the data source. Reading keeps no snapshot: each call asks for what the
 * clipboard holds at that moment.
 */
#include "OleClipboard.h"

#include "ProcessLifetime.h"
#include "Wnd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <mutex>

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

struct FormatTable {
    std::mutex lock;
    std::vector<CString> names; // id kFirstRegistered + index
};

FormatTable& Formats()
{
    static FormatTable table;
    return table;
}

QString MimeType(UINT format)
{
    // Ids outside the registered range have no name here, so they give a null string, which
    // callers treat as an unsupported format.
    if (format < kFirstRegistered || format > kLastRegistered)
        return QString();
    FormatTable& t = Formats();
    // Held until the result is built, because a registration on another thread could reallocate
    // the vector under the name reference.
    std::lock_guard<std::mutex> guard(t.lock);
    size_t index = format - kFirstRegistered;
    if (index >= t.names.size())
        return QString();
    const CString& name = t.names[index];
    return QStringLiteral("application/x-qt-windows-mime;value=\"") +
           QString::fromUtf16(name.GetString(), name.GetLength()) + QLatin1Char('"');
}

QClipboard* Clipboard()
{
    return qGuiApp ? QGuiApplication::clipboard() : nullptr;
}

// What the clipboard holds after SetClipboard; it owns the data source, as the system's
// clipboard holds on to the data object it was given.
class TdClipboardData : public QMimeData {
public:
    void Adopt(COleDataSource* source) { m_source.reset(source); }

private:
    std::unique_ptr<COleDataSource> m_source;
};

// The windows told of clipboard changes; a handle counts only while it still is that widget's,
// since a destroyed window's handle may come back for another.
struct Listener {
    HWND hwnd;
    QPointer<QWidget> widget;
    bool Alive() const { return widget && TdWidgetFromHandle(hwnd) == widget; }
};

std::vector<Listener>& Listeners()
{
    static auto& listeners = td::NewForProcess<std::vector<Listener>>();
    return listeners;
}

void ClipboardChanged(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard)
        return;
    std::vector<Listener>& listeners = Listeners();
    // Pruning before posting lets a window be destroyed without removing itself first.
    std::erase_if(listeners, [](const Listener& l) { return !l.Alive(); });
    for (const Listener& l : listeners)
        PostMessageW(l.hwnd, WM_CLIPBOARDUPDATE, 0, 0);
}

} // namespace

BOOL AddClipboardFormatListener(HWND hwnd)
{
    QClipboard* clipboard = Clipboard();
    QWidget* widget = TdWidgetFromHandle(hwnd);
    if (!clipboard || !widget)
        return FALSE;
    static QPointer<QClipboard> connected; // the clipboard goes with its application
    // Connects once per clipboard object; connecting on every call would post several messages for
    // one change. The pointer turns null when the clipboard is destroyed, so a later application's
    // clipboard is connected afresh.
    if (connected != clipboard) {
        QObject::connect(clipboard, &QClipboard::changed, clipboard, &ClipboardChanged);
        connected = clipboard;
    }
    std::vector<Listener>& listeners = Listeners();
    // Dropping an earlier entry for the same handle keeps a window added twice at one message per
    // change.
    std::erase_if(listeners, [&](const Listener& l) { return !l.Alive() || l.hwnd == hwnd; });
    listeners.push_back({hwnd, widget});
    return TRUE;
}

BOOL RemoveClipboardFormatListener(HWND hwnd)
{
    const size_t removed = std::erase_if(Listeners(), [&](const Listener& l) { return l.hwnd == hwnd; });
    return removed ? TRUE : FALSE;
}

UINT RegisterClipboardFormatW(LPCWSTR lpszFormat)
{
    if (!lpszFormat || !*lpszFormat)
        return 0;
    CString name(lpszFormat);
    FormatTable& t = Formats();
    std::lock_guard<std::mutex> guard(t.lock);
    // Search and insertion share one lock, so two threads cannot give the same name two ids. The
    // first spelling registered is the one that goes into the MIME type.
    for (size_t i = 0; i < t.names.size(); ++i) {
        if (t.names[i].CompareNoCase(name) == 0)
            return kFirstRegistered + static_cast<UINT>(i);
    }
    // The difference is 16383, so the 16384th name still fits and gets 0xFFFF; the next one is
    // refused with 0.
    if (t.names.size() > kLastRegistered - kFirstRegistered)
        return 0;
    t.names.push_back(name);
    return kFirstRegistered + static_cast<UINT>(t.names.size() - 1);
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* clipboard = Clipboard();
    QString mime = MimeType(format);
    if (!clipboard || mime.isEmpty())
        return FALSE;
    const QMimeData* data = clipboard->mimeData();
    return data && data->hasFormat(mime);
}

// ---- COleDataSource ----

COleDataSource::~COleDataSource()
{
    Empty();
}

void COleDataSource::Empty()
{
    for (Entry& e : m_entries)
        GlobalFree(e.hGlobal);
    m_entries.clear();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal)
{
    for (Entry& e : m_entries) {
        if (e.cf == cfFormat) {
            GlobalFree(e.hGlobal);
            e.hGlobal = hGlobal;
            return;
        }
    }
    m_entries.push_back(Entry{cfFormat, hGlobal});
}

void COleDataSource::SetClipboard()
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        throw COleException(CLIPBRD_E_CANT_OPEN);
    // Does not own this source until Adopt, so a throw in the loop destroys only the partly filled
    // copy and leaves the cached blocks in place.
    auto data = std::make_unique<TdClipboardData>();
    for (const Entry& e : m_entries) {
        QString mime = MimeType(e.cf);
        if (mime.isEmpty())
            throw COleException(DV_E_FORMATETC);
        const auto* bytes = static_cast<const char*>(GlobalLock(e.hGlobal));
        // QByteArray makes a deep copy here, which is why the block can be unlocked now and freed
        // later.
        data->setData(mime, QByteArray(bytes, static_cast<qsizetype>(GlobalSize(e.hGlobal))));
        GlobalUnlock(e.hGlobal);
    }
    // The bytes now live in the clipboard's data; the blocks are no longer needed.
    Empty();
    // Must follow everything that can throw a COleException, since the caller still owns the
    // source in that case.
    data->Adopt(this);
    // Ownership passes to the clipboard, and this object goes with the data, so touch no member
    // after this call.
    clipboard->setMimeData(data.release());
}

// ---- COleDataObject ----

BOOL COleDataObject::AttachClipboard()
{
    // Only a flag is kept, so content that arrives after attaching is seen too.
    m_bAttached = Clipboard() != nullptr;
    return m_bAttached ? TRUE : FALSE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat) const
{
    return m_bAttached ? IsClipboardFormatAvailable(cfFormat) : FALSE;
}

CFile* COleDataObject::GetFileData(CLIPFORMAT cfFormat)
{
    QClipboard* clipboard = m_bAttached ? Clipboard() : nullptr;
    QString mime = MimeType(cfFormat);
    if (!clipboard || mime.isEmpty())
        return nullptr;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasFormat(mime))
        return nullptr;
    QByteArray bytes = data->data(mime);
    auto* file = new CSharedFile;
    file->Attach(std::vector<BYTE>(bytes.begin(), bytes.end()));
    return file;
}

void COleDataObject::Release()
{
    m_bAttached = false;
}

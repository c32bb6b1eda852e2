/*
 * Keeps icons and image lists as QImages and shows a dragged image in a floating window. Icon
 * handles are checked against a set of live icons before use. Adding an icon to a list stores a
 * picture of its own, so the icon can be destroyed afterwards. One drag at most exists at a time,
 * held in g_drag: BeginDrag prepares it hidden, DragEnter shows it, DragMove moves it and EndDrag
 * frees it.
 */
#include "ImageList.h"

#include "ProcessLifetime.h"
#include "QtText.h"
#include "WndImpl.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <unordered_set>
#include <vector>

struct TdIcon : TdGdiObject {
    QImage image;
};

// Every picture put in by TdImageListAdd has exactly this cx by cy size.
struct TdImageList {
    int cx = 16;
    int cy = 16;
    UINT flags = 0;
    std::vector<QImage> images;
};

namespace {

std::unordered_set<const TdIcon*>& LiveIcons()
{
    static auto& s = td::NewForProcess<std::unordered_set<const TdIcon*>>();
    return s;
}

// Looks the pointer up without following it, so a null or already destroyed handle gives null
// instead of a read of freed memory.
TdIcon* Icon(HICON h)
{
    return h && LiveIcons().count(h) ? h : nullptr;
}

// Registers the icon as live; without that, the other icon functions would refuse the handle.
HICON NewIcon(QImage image)
{
    auto* icon = new TdIcon;
    icon->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    LiveIcons().insert(icon);
    return icon;
}

// A zero or negative size keeps the picture as it is. Otherwise it is stretched to the exact size
// without keeping its proportions.
QImage Fit(const QImage& image, int cx, int cy)
{
    if (cx <= 0 || cy <= 0 || (image.width() == cx && image.height() == cy))
        return image;
    return image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The one drag under way, as on the original platform.
struct DragState {
    QImage picture;
    QPoint hotSpot;
    // Both QPointers turn null when Qt destroys the widget, so a drag can outlive either one.
    QPointer<QLabel> window;
    QPointer<QWidget> lock;
    bool shown = false;
    // Screen position of the cursor, not of the picture's corner.
    QPoint at;
};
DragState* g_drag = nullptr;

QPoint ToScreen(CWnd* pWnd, CPoint pt)
{
    POINT p = pt;
    if (pWnd && pWnd->m_hWnd)
        ::ClientToScreen(pWnd->m_hWnd, &p);
    return {p.x, p.y};
}

// Puts the hot spot under the cursor: at (500, 300) with hot spot (8, 8) the window goes to (492,
// 292). Moving before showing keeps it from appearing at its old place.
void PlaceDragWindow()
{
    if (!g_drag || !g_drag->window)
        return;
    g_drag->window->move(g_drag->at - g_drag->hotSpot);
    g_drag->window->setVisible(g_drag->shown);
}

} // namespace

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    return static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
}

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT)
{
    if (type != IMAGE_ICON)
        return nullptr;
    HRSRC r = FindResourceW(hInst, name, RT_GROUP_ICON);
    if (!r)
        return nullptr;
    const auto* data = static_cast<const uchar*>(LockResource(LoadResource(hInst, r)));
    QImage image;
    if (!image.loadFromData(data, static_cast<int>(SizeofResource(hInst, r)), "XPM"))
        return nullptr;
    return NewIcon(Fit(image, cx, cy));
}

// Fails on a second call for the same icon, since the first took it out of the set.
BOOL DestroyIcon(HICON hIcon)
{
    TdIcon* icon = Icon(hIcon);
    if (!icon)
        return FALSE;
    LiveIcons().erase(icon);
    delete icon;
    return TRUE;
}

// The pointer stays valid only until the icon is destroyed.
const QImage* TdIconImage(HICON hIcon)
{
    TdIcon* icon = Icon(hIcon);
    return icon ? &icon->image : nullptr;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(nIDResource), RT_GROUP_ICON);
    return LoadIconW(h, MAKEINTRESOURCEW(nIDResource));
}

// Returns the icon that was in the slot and doesn't destroy it; ownership stays with the caller.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    QWidget* w = GetWidget();
    if (!w)
        return nullptr;
    HICON& slot = bBigIcon ? m_hWnd->iconBig : m_hWnd->iconSmall;
    HICON previous = slot;
    slot = hIcon;
    QIcon icon;
    // The window icon is rebuilt from both slots, so setting one size keeps the other. An empty
    // slot or a destroyed icon adds nothing.
    for (HICON h : {m_hWnd->iconSmall, m_hWnd->iconBig})
        if (const QImage* image = TdIconImage(h))
            icon.addPixmap(QPixmap::fromImage(*image));
    w->setWindowIcon(icon);
    return previous;
}

// ---- image lists ----

QImage TdImageListImage(HIMAGELIST hList, int nIndex)
{
    // A bad index gives a null image, which Draw and BeginDrag test for.
    if (!hList || nIndex < 0 || nIndex >= static_cast<int>(hList->images.size()))
        return {};
    return hList->images[static_cast<size_t>(nIndex)];
}

int TdImageListAdd(HIMAGELIST hList, const QImage& image)
{
    if (!hList || image.isNull())
        return -1;
    QImage fitted = Fit(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), hList->cx, hList->cy);
    // Only the mask bit is looked at; the colour depth flags have no effect on how pictures are
    // stored.
    if (!(hList->flags & ILC_MASK)) {
        // Without a mask the picture is opaque: transparent pixels show black, as there.
        QImage opaque(fitted.size(), QImage::Format_ARGB32_Premultiplied);
        opaque.fill(Qt::black);
        QPainter p(&opaque);
        p.drawImage(0, 0, fitted);
        fitted = opaque;
    }
    hList->images.push_back(fitted);
    return static_cast<int>(hList->images.size()) - 1;
}

CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int)
{
    // An existing list isn't replaced; DeleteImageList must come first.
    if (m_hImageList || cx <= 0 || cy <= 0)
        return FALSE;
    m_hImageList = new TdImageList;
    m_hImageList->cx = cx;
    m_hImageList->cy = cy;
    m_hImageList->flags = nFlags;
    m_hImageList->images.reserve(static_cast<size_t>(nInitial > 0 ? nInitial : 1));
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    delete m_hImageList;
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::GetImageCount() const
{
    return m_hImageList ? static_cast<int>(m_hImageList->images.size()) : 0;
}

int CImageList::Add(HICON hIcon)
{
    const QImage* image = TdIconImage(hIcon);
    return image ? TdImageListAdd(m_hImageList, *image) : -1;
}

BOOL CImageList::Remove(int nImage)
{
    if (!m_hImageList)
        return FALSE;
    // -1 empties the list but keeps it usable.
    if (nImage == -1) {
        m_hImageList->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    // Later pictures move down: after removing index 1, the former index 2 is 1, so stored indices
    // need adjusting.
    m_hImageList->images.erase(m_hImageList->images.begin() + nImage);
    return TRUE;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT)
{
    QImage image = TdImageListImage(m_hImageList, nImage);
    QImage* target = pDC ? TdImageFromDC(pDC->GetSafeHdc()) : nullptr;
    if (image.isNull() || !target)
        return FALSE;
    QPainter p(target);
    p.drawImage(QPoint(pt.x, pt.y), image);
    return TRUE;
}

SIZE CImageList::GetImageSize() const
{
    return m_hImageList ? SIZE{m_hImageList->cx, m_hImageList->cy} : SIZE{0, 0};
}

// Checks the image and the application before ending a running drag, so a failed call leaves that
// drag alone. The window stays hidden until DragEnter.
BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    QImage image = TdImageListImage(m_hImageList, nImage);
    if (image.isNull() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    EndDrag();
    g_drag = new DragState;
    g_drag->picture = image;
    g_drag->hotSpot = QPoint(ptHotSpot.x, ptHotSpot.y);
    // The window lies under the cursor, so it must let input through; otherwise it would take the
    // mouse events meant for the window below.
    auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setPixmap(QPixmap::fromImage(image));
    label->setWindowOpacity(0.7);
    label->resize(image.size());
    g_drag->window = label;
    return TRUE;
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    if (!g_drag)
        return FALSE;
    g_drag->lock = pWndLock ? pWndLock->GetWidget() : nullptr;
    g_drag->at = ToScreen(pWndLock, point);
    g_drag->shown = true;
    PlaceDragWindow();
    return TRUE;
}

BOOL CImageList::DragMove(CPoint pt)
{
    if (!g_drag)
        return FALSE;
    // DragMove gets no window, so the one remembered by DragEnter decides how the point is read;
    // with none, it is in screen coordinates.
    CWnd* lock = g_drag->lock ? CWnd::FromHandle(TdWindowOfWidget(g_drag->lock)) : nullptr;
    g_drag->at = ToScreen(lock, pt);
    PlaceDragWindow();
    return TRUE;
}

BOOL CImageList::DragShowNolock(BOOL bShow)
{
    if (!g_drag)
        return FALSE;
    g_drag->shown = bShow != FALSE;
    PlaceDragWindow();
    return TRUE;
}

// Only hides the picture. The drag goes on until EndDrag, and DragEnter can show it again.
BOOL CImageList::DragLeave(CWnd*)
{
    if (!g_drag)
        return FALSE;
    g_drag->shown = false;
    PlaceDragWindow();
    return TRUE;
}

void CImageList::EndDrag()
{
    if (!g_drag)
        return;
    // The label has no parent, so it is deleted here; if it is already gone, this deletes null,
    // which does nothing.
    delete g_drag->window.data();
    delete g_drag;
    g_drag = nullptr;
}

QWidget* CImageList::TdDragWindow()
{
    return g_drag && g_drag->window && g_drag->shown ? g_drag->window.data() : nullptr;
}

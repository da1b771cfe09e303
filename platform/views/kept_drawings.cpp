#include "platform/views/painting.h"

#include "platform/views/painting_parts.h"
#include "platform/views/picture_arena.h"

#include "platform/views/view.h"

#include <QImage>
#include <QMargins>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QThreadPool>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// The pictures of views that keep their drawing (KeptDrawing, one table of
// them per painting thread), the picture memory thread that makes a
// picture's memory ready (PictureMemory), their budget (KeptBudget), the
// reused memory of the stretched pictures' cache, which all threads share
// (pictureInReadyMemory), and how a picture is made (keepDrawing) and
// composed (paintKeptDrawing). The memory itself, a picture's own mapping or
// pages of its thread's arena, is picture_arena.h's.

namespace ui {

namespace {

// Kept drawings ----------------------------------------------------------------
//
// A view that keeps its drawing (View::keepsDrawing: a list's cells) is
// painted, in frames on screen, into a picture of the device pixels it
// touches, and the picture is copied onto the frames after while the view's
// drawing serial and its fraction of a device pixel stay the same. It holds
// the very pixels the drawing puts on screen only where the drawing lands
// on it the same way: the view opaque all over its bounds (and, between
// device pixels, its edge pixels over one plain colour), or lying on one
// plain colour, which the picture is first filled with (glyphs and
// antialiased edges then blend onto the same pixels as on screen); at full
// opacity, straight, outside any shaped clip, nothing in it animating,
// turned or drawn outside its bounds. A drawing that reaches a little past
// its bounds (a card's shadow, a label a little too wide) is kept in a
// picture reaching that far, filled all over with the plain colour it lies
// on, and copied back whole, margin and all. Where what lies under it is
// not one plain colour (a neighbour's shadow, a picture behind a translucent
// cell), the picture is made over a copy of the device pixels under it and
// copied back whole while those pixels stay the same (compared by a hash of
// them each frame). Anything else is drawn as it is.

// Device pixels around a kept picture, at the least. Left clear, they must
// stay clear: a drawing that reaches into them goes beyond the view's
// bounds, where a picture of the bounds would leave it out. In a picture
// filled whole they hold what the drawing puts there, all but their
// outermost ring, which must stay as it was.
constexpr int kKeptMargin = 4;
// Larger views are drawn as they are.
constexpr qint64 kMaxKeptPixels = 1024 * 1024;
// A frame makes pictures of at most this share of its own pixels (one
// picture at least): a new screenful of cells is kept over a few frames.
// Making a picture costs more than drawing the cell as it is, and the
// frames that make them carry the cells still waiting as well: an eighth
// keeps those frames nearer a steady one's cost than a quarter did.
constexpr qint64 kPicturesMadeShare = 8;

// Memory new to a picture costs its first touch, several milliseconds a
// megabyte on a busy machine: a worker takes it and touches it, and the
// picture is made on a frame after it is ready (its cell drawn as it is
// meanwhile). A picture keeps its memory for its next drawings.
struct PictureMemory {
    explicit PictureMemory(qsizetype size) : bytes(size) {}
    const qsizetype bytes;
    PictureBytes pixels; // the worker's until `ready`; none when it could not be had
    std::atomic<bool> ready{false};

    // Writes the pages of the arena taken for it, or maps memory of its own
    // when none were.
    void makeReady()
    {
        if (pixels)
            pixels.writePages();
        else
            pixels = PictureBytes(bytes);
    }
};

// Whether memory of `memory` bytes is to be used for a picture of `bytes`:
// it holds it, with no more than half as much again to spare. Memory is
// asked for at a picture's own size, and a picture that grows a little (a
// reused cell, filled anew) or one a little smaller takes that of another;
// but a picture does not hold on to memory far larger than it needs, or all
// of it would grow to the largest picture's size, half of it unused.
bool holds(qsizetype memory, qsizetype bytes)
{
    // A page is the least there is.
    static const qsizetype page = sysconf(_SC_PAGESIZE);
    return memory >= bytes && memory <= std::max(bytes + bytes / 2, (bytes + page - 1) / page * page);
}

// Takes out of `spare` the smallest block that `holds` a picture of
// `bytes`; none when no block does.
PictureBytes takeSmallestHolding(std::vector<PictureBytes>& spare, qsizetype bytes)
{
    auto best = spare.end();
    for (auto it = spare.begin(); it != spare.end(); ++it)
        if (holds(it->size(), bytes) && (best == spare.end() || it->size() < best->size()))
            best = it;
    if (best == spare.end())
        return {};
    PictureBytes memory = std::move(*best);
    spare.erase(best);
    return memory;
}

// One thread apart from the background pool, so that a picture's memory
// never waits behind a long job. It is not work the main loop waits for:
// frames go on drawing the cell as it is meanwhile.
QThreadPool& pictureMemoryPool()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1); // started once, not again on a later scroll
        return created;
    }();
    return *pool;
}

// Memory asked of the worker for a picture. The worker maps it only while
// the view still waits for it: memory a view stopped waiting for (it went
// out of sight, or asked again in another size) is not mapped at all. Had
// the worker mapped (and written) every block ever asked for, a fling
// through cells asking faster than it maps would have it ever further
// behind, on memory nobody wants any more, while every cell is drawn as it
// is, frame after frame.
// `memory` holds the pages of an arena taken for it (the worker writes
// those not written yet), or none: it is then mapped on its own.
void touchOnWorker(const std::shared_ptr<PictureMemory>& memory)
{
    pictureMemoryPool().start([wanted = std::weak_ptr<PictureMemory>(memory)] {
        // Held while it is mapped: let go of meanwhile, it is unmapped (or
        // its pages given back) here.
        const std::shared_ptr<PictureMemory> memory = wanted.lock();
        if (!memory)
            return;
        memory->makeReady();
        memory->ready.store(true, std::memory_order_release);
    });
}

// Pictures this large are let go of on the picture memory thread: freeing
// them may hand their memory back to the system, which the painting thread
// need not wait for.
constexpr qsizetype kLargeMemory = 256 * 1024;

// Lets `held` (memory, a picture) go on the picture memory thread.
template <class T>
void destroyOnWorker(T held)
{
    auto box = std::make_shared<T>(std::move(held));
    pictureMemoryPool().start([box] { *box = T(); });
}

// Frees `memory` on the picture memory thread; pages of an arena are
// given back to it at once.
void freeOnWorker(PictureBytes memory)
{
    if (memory && !memory.inArena())
        destroyOnWorker(std::move(memory));
}

struct KeptDrawing {
    std::weak_ptr<View> view;
    std::uint64_t serial = 0;   // the view's drawing serial the picture shows; 0: none
    std::uint64_t lastSeen = 0; // the serial the view had when it was last painted
    std::uint64_t refused = 0;  // a serial whose drawing cannot be kept
    QImage picture; // the device pixels the view touches, kKeptMargin more around them
    PictureBytes pixels; // the picture's memory, of `capacity` bytes
    qsizetype capacity = 0;
    std::shared_ptr<PictureMemory> coming; // memory that holds the picture, being touched
    QTransform scale;           // of the painter it was drawn for
    QPainter::RenderHints hints;
    bool presentation = true;
    // What the view was drawn over: none when it covers its bounds itself,
    // else the plain colour it lay on.
    std::optional<QRgb> backdrop;
    // Drawn over a copy of the device pixels under the picture (`copied`,
    // in the picture), whose hash was `underHash`; `lastUnderHash` is theirs
    // when last painted (0: not hashed).
    bool overCopy = false;
    bool whole = false; // filled all over, and copied back so
    QRect copied;
    size_t underHash = 0;
    size_t lastUnderHash = 0;
    QMargins margins; // of the picture around the view's pixels
    // A serial whose drawing reaches past the bounds, and how far around
    // them a picture filled whole must reach for it.
    std::uint64_t spills = 0;
    QMargins reach;
    // Where in its first device pixel the view's top-left lies, drawn and
    // when last painted: a view between device pixels is kept while it stays
    // at the same fraction of a pixel (a list scrolled by whole pixels).
    QPointF phase;
    QPointF lastPhase;
    std::uint64_t used = 0; // when last composed
    std::uint64_t shownInFrame = 0; // the frame it was last composed in (framesPainted)
    Point placedAt; // the view's place in its superview when last painted
    // The views of its subtree drawn apart (View::isDrawnApart): left out of
    // the picture, drawn over it.
    std::vector<std::weak_ptr<View>> apart;

    // Whether its view was painted before (on screen, or kept and let go of).
    bool seen() const { return lastSeen != 0 || serial != 0; }
};

// The kept pictures of a painting thread, with the memory they take and
// give back.
struct KeptDrawings {
    std::unordered_map<const View*, KeptDrawing> byView;
    std::uint64_t uses = 0;
    // Memory of pictures that went, for the next ones: a screen's new cells
    // take the memory of those scrolled away.
    std::vector<PictureBytes> spare;
    // What the pictures shown on the last frame trimmed after take (the
    // budget's, KeptBudget::forFrame).
    qsizetype shownBytes = 0;
    // Where pictures take their memory (none until the first needs it, or
    // when the address space could not be had).
    std::shared_ptr<PictureArena> arena;
    bool arenaTried = false;
};

using KeptIterator = std::unordered_map<const View*, KeptDrawing>::iterator;

// Painting on screen happens on the main thread; each thread keeps its own.
KeptDrawings& keptDrawings()
{
    thread_local KeptDrawings kept;
    return kept;
}

// Puts a picture's memory into the spare memory, for another picture to
// take; the picture goes. Memory a copy of the picture still points at is
// left to that copy (unmapped when it goes), not given to another picture.
void toSpare(KeptDrawings& all, KeptDrawing& kept)
{
    kept.picture = QImage();
    kept.serial = 0;
    kept.capacity = 0;
    PictureBytes memory = std::move(kept.pixels);
    if (memory.unshared() && !memory.inArena())
        all.spare.push_back(std::move(memory));
}

// Takes a picture's memory away from it; what is known of its view stays
// (it was seen: it is not new to the screen).
PictureBytes takePixels(KeptDrawing& kept)
{
    kept.picture = QImage();
    kept.serial = 0;
    kept.capacity = 0;
    return std::move(kept.pixels);
}

// Drops the pictures of views that went, their memory kept as spare.
void collectGone(KeptDrawings& kept)
{
    for (auto it = kept.byView.begin(); it != kept.byView.end();) {
        if (it->second.view.expired()) {
            toSpare(kept, it->second);
            it = kept.byView.erase(it);
        } else {
            ++it;
        }
    }
}

// Whether the picture was shown on the frame before and its view is still
// in a view tree: on screen still, most likely, and yet to be painted on
// this frame (a cell gone to be used again is out of its list).
bool shownBeforeAndStillPlaced(const KeptDrawing& drawing)
{
    if (drawing.shownInFrame + 1 != framesPainted)
        return false;
    const auto view = drawing.view.lock();
    return view && view->superview();
}

// Whether `v`, painted for the first time, is one of a screen shown for the
// first time rather than one cell coming into sight: most of the views in
// sight beside it that keep their drawing, it among them, are new too, and
// what holds them is mostly in sight on the device (not a page sliding in).
// `m` places `v` on the device. Decided once a frame for each superview.
bool amongNewViews(const View& v, const KeptDrawings& all, const QPainter& p, const QTransform& m, const QRect& device)
{
    thread_local const View* askedOf = nullptr;
    thread_local std::uint64_t askedIn = 0;
    thread_local bool answer = false;
    const auto parent = v.superview();
    if (!parent)
        return false;
    if (askedOf == parent.get() && askedIn == framesPainted)
        return answer;
    askedOf = parent.get();
    askedIn = framesPainted;
    const Rect shown = parent->bounds();
    int fresh = 0, known = 0;
    for (const auto& sibling : parent->subviews()) {
        if (sibling->isHidden() || !sibling->keepsDrawing() || !sibling->frame().intersects(shown))
            continue;
        const auto it = all.byView.find(sibling.get());
        const bool seen = it != all.byView.end() && it->second.seen() && it->second.view.lock() == sibling;
        (seen ? known : fresh) += 1;
    }
    answer = fresh >= 2 && fresh > known;
    if (answer) {
        const Point at = v.frame().origin;
        const QRect holder = m.mapRect(QRectF(shown.origin.x - at.x, shown.origin.y - at.y, shown.size.width,
                                              shown.size.height))
                                 .toAlignedRect();
        QRect inSight = holder & device;
        if (p.hasClipping())
            inSight &= m.mapRect(p.clipBoundingRect()).toAlignedRect();
        answer = 2 * qint64(inSight.width()) * inSight.height() >= qint64(holder.width()) * holder.height();
    }
    return answer;
}

// The kept pictures' budget ------------------------------------------------------

// What the kept pictures of a painting thread may take together, with their
// spare memory: half as much again as the frame and a twentieth more, or
// what those shown on the last frame take and a quarter of the frame more,
// whichever is larger, at most kKeptBytes; the ones used longest ago go
// first. The pictures of a screenful of cells take more than the frame
// itself: the cells cut by the screen's edges are kept whole, each picture
// has a margin, and its memory may be a little larger (small cells in a
// grid take the most). A budget
// of the frame's own size would have the pictures on screen push one
// another out, and those coming in could not take the memory of those that
// left; one of twice the frame held as many pictures again out of sight,
// or spare memory no picture asked for. The twentieth is for the free pages
// of the arena, which lie in runs between pictures: with a frame and a half,
// a list scrolled by rows of five heights found no run to take the next
// row's picture in about one row of two, and waited for new pages.
constexpr qsizetype kKeptBytes = 16 * 1024 * 1024;
constexpr qsizetype kKeptShareOfFrame = 31; // twentieths of the frame

// The budget's rule, whole: what the kept pictures of a painting thread may
// take (`forFrame`, and never past kKeptBytes: `withinCeiling`), what counts
// (`held`), and what is given back past it, in this order: spare blocks,
// the largest first; memory being made ready for views not shown on the
// frame being painted (asked for again should they come back); the
// pictures used longest ago (`nextToGo`), never one shown on the frame
// being painted; last the arena's free written pages, the shortest runs
// first (PictureArena::letGoOfFreeBeyond). Every place that takes memory
// for a picture or lets some go goes by it: memoryInUse and newPages make
// room for a new picture, keepDrawing asks the ceiling, the trim after a
// frame, a view going out of sight and a memory warning give back.
struct KeptBudget {
    // What the kept pictures may take on a frame painted into `device`.
    static qsizetype forFrame(const KeptDrawings& all, const QImage& device)
    {
        return std::min(kKeptBytes, std::max(kKeptShareOfFrame * device.sizeInBytes() / 20,
                                             all.shownBytes + device.sizeInBytes() / 4));
    }

    // Whether `bytes` more stay within the most the pictures may ever take.
    static bool withinCeiling(const KeptDrawings& all, qsizetype bytes) { return held(all) + bytes <= kKeptBytes; }

    // What counts: the pictures' memory, the spare memory, the memory being
    // made ready for pictures and the arena's free written pages.
    static qsizetype held(const KeptDrawings& all)
    {
        qsizetype bytes = all.arena ? all.arena->freeWrittenBytes() : 0;
        for (const PictureBytes& memory : all.spare)
            bytes += memory.size();
        for (const auto& entry : all.byView)
            bytes += entry.second.capacity + (entry.second.coming ? entry.second.coming->bytes : 0);
        return bytes;
    }

    // The picture to go next to make room for a new one for `asking`: the
    // one used longest ago that has memory, leaving out those shown on the
    // frame being painted, those shown on the frame before whose view is
    // still placed (most likely on screen, to be painted later in this
    // frame) and `asking`'s own; none (the end) when there is no other.
    static KeptIterator nextToGo(KeptDrawings& all, const View* asking) { return oldestPicture(all, true, asking); }

    // Room within `budget` for a new picture of `bytes` for `asking`: gives
    // back, in the budget's order, while what is held and `bytes` more take
    // more than `budget` (the pictures as `nextToGo` chooses them).
    static void makeRoom(KeptDrawings& all, qsizetype budget, qsizetype bytes, const View* asking)
    {
        giveBackPast(all, budget - bytes, Goes::PicturesAndSpare, true, asking);
    }

    // Once a frame that made a picture is painted: gives back, in the
    // budget's order, what is held past `budget` (any picture not shown on
    // that frame may go), and notes what the pictures shown on it take for
    // the next frames' budget.
    static void trimAfterFrame(KeptDrawings& all, qsizetype budget)
    {
        giveBackPast(all, budget, Goes::PicturesAndSpare, false, nullptr);
        all.shownBytes = 0;
        for (const auto& entry : all.byView)
            if (entry.second.shownInFrame == framesPainted)
                all.shownBytes += entry.second.capacity;
    }

    // Gives back spare blocks and the arena's free written pages, no
    // picture, while what is held takes more than `budget` (a view went out
    // of sight, its memory made spare; a memory warning let all go).
    static void trimSpare(KeptDrawings& all, qsizetype budget)
    {
        giveBackPast(all, budget, Goes::SpareOnly, false, nullptr);
    }

private:
    enum class Goes { SpareOnly, PicturesAndSpare };

    // The picture used longest ago that has memory, those shown on the frame
    // being painted (and with `orBefore` those shown before and still
    // placed) and `except`'s left out; none (the end) when there is no
    // other.
    static KeptIterator oldestPicture(KeptDrawings& all, bool orBefore, const View* except)
    {
        auto oldest = all.byView.end();
        for (auto it = all.byView.begin(); it != all.byView.end(); ++it) {
            if (it->second.capacity == 0 || it->second.shownInFrame == framesPainted || it->first == except
                || (orBefore && shownBeforeAndStillPlaced(it->second)))
                continue;
            if (oldest == all.byView.end() || it->second.used < oldest->second.used)
                oldest = it;
        }
        return oldest;
    }

    // Gives back, in the budget's order, what is held past `budget`: spare
    // memory, the largest first, and then (with `goes` PicturesAndSpare)
    // memory being made ready for views not shown on this frame (nor
    // `except`'s) and the pictures `oldestPicture` chooses; last the arena's
    // free written pages.
    static void giveBackPast(KeptDrawings& all, qsizetype budget, Goes goes, bool orBefore, const View* except)
    {
        qsizetype heldNow = held(all);
        std::sort(all.spare.begin(), all.spare.end(),
                  [](const PictureBytes& a, const PictureBytes& b) { return a.size() < b.size(); });
        while (heldNow > budget && !all.spare.empty()) {
            heldNow -= all.spare.back().size();
            freeOnWorker(std::move(all.spare.back()));
            all.spare.pop_back();
        }
        if (goes == Goes::SpareOnly) {
            freePagesPast(all, budget);
            return;
        }
        // Memory being made ready for views not shown on this frame: asked
        // for again should they come back.
        for (auto it = all.byView.begin(); heldNow > budget && it != all.byView.end(); ++it) {
            KeptDrawing& d = it->second;
            if (!d.coming || d.shownInFrame == framesPainted || it->first == except)
                continue;
            heldNow -= d.coming->bytes;
            if (d.coming->ready.load(std::memory_order_acquire))
                freeOnWorker(std::move(d.coming->pixels));
            d.coming.reset(); // else never mapped, or unmapped by the worker once it is
        }
        while (heldNow > budget) {
            auto oldest = oldestPicture(all, orBefore, except);
            if (oldest == all.byView.end())
                break;
            heldNow -= oldest->second.capacity;
            freeOnWorker(takePixels(oldest->second));
        }
        // Pictures of the arena let go of left their pages free and written.
        freePagesPast(all, budget);
    }

    // Gives back to the system as many of the arena's free written pages as
    // what is held takes past `budget`, on the picture memory thread.
    static void freePagesPast(KeptDrawings& all, qsizetype budget)
    {
        if (!all.arena)
            return;
        const qsizetype past = held(all) - budget;
        if (past > 0)
            all.arena->letGoOfFreeBeyond(all.arena->freeWrittenBytes() - past,
                                         [](std::function<void()> job) { pictureMemoryPool().start(std::move(job)); });
    }
};

// The arena holds what the budget allows and the largest picture more.
constexpr qsizetype kArenaBytes = kKeptBytes + 8 * 1024 * 1024;

PictureArena* arenaOf(KeptDrawings& kept)
{
    if (!kept.arenaTried) {
        kept.arenaTried = true;
        kept.arena = PictureArena::reserve(kArenaBytes);
    }
    return kept.arena.get();
}

// The budget the kept pictures are trimmed to once the frame being painted
// is done (a picture was made on it), those on screen known; 0: none. Not
// after every frame, nor after one that only asked memory for a picture
// (the table's median frame doubled): the memory of the picture of a cell
// that left the screen is what the cell coming in next, the same cell
// reused, takes.
thread_local qsizetype keptBytesToTrimTo = 0;

// Memory already in use for a picture of `bytes`, the kept pictures and
// their spare memory taking about `budget` bytes at most with it: the
// smallest spare block that `holds` it, else written free pages of the
// arena that hold it, else, past the budget, the pages (or, without an
// arena, the memory if it holds it) of the pictures used longest ago
// (KeptBudget::nextToGo). None when neither holds it; past the budget,
// without an arena, room is then made (KeptBudget::makeRoom) so that the new
// memory does not come on top of what is let go of. Pages the process never
// touched cost the painting thread the most (a trap each on first touch,
// milliseconds a megabyte on a busy machine): new memory is taken and
// touched on the picture memory thread instead, but on a screen's first
// frame.
PictureBytes memoryInUse(qsizetype bytes, qsizetype budget, const View* asking)
{
    KeptDrawings& kept = keptDrawings();
    collectGone(kept);
    if (PictureBytes memory = takeSmallestHolding(kept.spare, bytes))
        return memory;
    PictureArena* arena = arenaOf(kept);
    if (arena)
        if (PictureBytes memory = arena->takeWritten(bytes))
            return memory;
    const qsizetype held = KeptBudget::held(kept);
    if (held + bytes <= budget)
        return {};
    if (arena) {
        // Past the budget: the pages of the pictures used longest ago, once
        // enough of them lie together. What is past the budget still is let
        // go of once new pages are taken (`newPages`).
        for (qsizetype past = held + bytes - budget; past > 0;) {
            const auto oldest = KeptBudget::nextToGo(kept, asking);
            if (oldest == kept.byView.end())
                break;
            past -= oldest->second.capacity;
            PictureBytes memory = takePixels(oldest->second);
            if (!memory.inArena()) {
                freeOnWorker(std::move(memory));
                continue;
            }
            memory = PictureBytes(); // its pages free, and written
            if (PictureBytes pages = arena->takeWritten(bytes))
                return pages;
        }
        return {};
    }
    const auto oldest = KeptBudget::nextToGo(kept, asking);
    if (oldest != kept.byView.end() && holds(oldest->second.capacity, bytes)) {
        PictureBytes memory = takePixels(oldest->second);
        if (memory.unshared())
            return memory;
    }
    KeptBudget::makeRoom(kept, budget, bytes, asking);
    return {};
}

// New memory for a picture of `bytes` (none taken from pictures, nor spare):
// free pages of the arena lying together, the fewest of them unwritten,
// else memory mapped on its own (`PictureMemory::pixels` none, for the
// worker to map). The kept pictures are first brought within `budget` with
// it (the arena's pages given back before the new ones are written).
std::shared_ptr<PictureMemory> newPages(KeptDrawings& kept, qsizetype bytes, qsizetype budget, const View* asking)
{
    PictureArena* arena = arenaOf(kept);
    PictureBytes pages = arena ? arena->takeAny(bytes) : PictureBytes();
    auto memory = std::make_shared<PictureMemory>(pages ? pages.size() : bytes);
    memory->pixels = std::move(pages);
    if (arena)
        KeptBudget::makeRoom(kept, budget, memory->bytes, asking);
    return memory;
}

// Drops the pictures of views that went (their memory kept as spare) and,
// past `budget` bytes, spare memory and the pictures used longest ago;
// those shown on the frame just painted stay.
void trimKeptDrawings(qsizetype budget)
{
    KeptDrawings& kept = keptDrawings();
    collectGone(kept);
    KeptBudget::trimAfterFrame(kept, budget);
}

} // namespace

void trimKeptDrawingsAfterFrame()
{
    if (keptBytesToTrimTo > 0)
        trimKeptDrawings(std::exchange(keptBytesToTrimTo, 0));
}

void dropKeptDrawings()
{
    KeptDrawings& kept = keptDrawings();
    kept.byView.clear();
    kept.spare.clear();
    kept.shownBytes = 0;
    KeptBudget::trimSpare(kept, 0); // the arena's free pages
}

qsizetype keptDrawingBytes()
{
    return KeptBudget::held(keptDrawings());
}

void waitForKeptDrawingMemory()
{
    pictureMemoryPool().waitForDone();
}

void letGoOfPixels(QImage& image)
{
    if (image.isNull() || image.sizeInBytes() < kLargeMemory || !image.isDetached()) {
        image = QImage();
        return;
    }
    destroyOnWorker(std::move(image));
    image = QImage();
}

namespace {

// The bytes of a row of a picture laid out in memory of our own: whole 32-bit
// words, as QImage lays its own out; 0 when QImage is to lay it out itself
// (no pixels, or pixels of less than a byte).
qsizetype rowBytesOfOwnLayout(QSize size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth % 8 != 0)
        return 0;
    return (qsizetype(size.width()) * depth / 8 + 3) & ~qsizetype(3);
}

} // namespace

QImage imageOfItsOwnMemory(QSize size, QImage::Format format)
{
    const qsizetype bytesPerLine = rowBytesOfOwnLayout(size, format);
    if (bytesPerLine == 0)
        return QImage(size, format);
    const PictureBytes memory(bytesPerLine * size.height());
    if (!memory)
        return QImage(size, format);
    return memory.image(size, bytesPerLine, format);
}

namespace {

// Memory of pictures made in reused memory and let go of, for the next ones
// (all threads'): the oldest goes past kReusedSpareBytes.
constexpr qsizetype kReusedSpareBytes = 4 * 1024 * 1024;
// Smaller pictures come from the allocator's heaps.
constexpr qsizetype kReadyMemoryFrom = 128 * 1024;
struct ReusedPictureMemory {
    std::mutex mutex;
    std::vector<PictureBytes> spare; // oldest first
    qsizetype bytes = 0;
    std::vector<qsizetype> coming; // the sizes being made ready
};

ReusedPictureMemory& reusedPictureMemory()
{
    // Never destroyed: pictures kept by threads' caches give their memory
    // back as those caches go, whenever that is.
    static auto* memory = new ReusedPictureMemory;
    return *memory;
}

void giveBackPictureMemory(PictureBytes memory)
{
    if (!memory.unshared())
        return;
    std::vector<PictureBytes> unmapped; // unmapped once the lock is let go
    {
        ReusedPictureMemory& reused = reusedPictureMemory();
        std::lock_guard lock(reused.mutex);
        reused.bytes += memory.size();
        reused.spare.push_back(std::move(memory));
        while (reused.bytes > kReusedSpareBytes && !reused.spare.empty()) {
            reused.bytes -= reused.spare.front().size();
            unmapped.push_back(std::move(reused.spare.front()));
            reused.spare.erase(reused.spare.begin());
        }
    }
}

} // namespace

QImage pictureInReadyMemory(QSize size, QImage::Format format)
{
    const qsizetype bytesPerLine = rowBytesOfOwnLayout(size, format);
    if (bytesPerLine == 0)
        return QImage(size, format);
    const qsizetype bytes = bytesPerLine * size.height();
    // A small one comes from the heap, in memory it had written before: a
    // mapping each would cost more, and there could be thousands.
    if (bytes < kReadyMemoryFrom)
        return QImage(size, format);
    PictureBytes memory;
    {
        ReusedPictureMemory& reused = reusedPictureMemory();
        std::lock_guard lock(reused.mutex);
        memory = takeSmallestHolding(reused.spare, bytes);
        if (memory) {
            reused.bytes -= memory.size();
        } else if (std::none_of(reused.coming.begin(), reused.coming.end(),
                                [&](qsizetype coming) { return holds(coming, bytes); })) {
            // Made ready on the picture memory thread, for a later call.
            reused.coming.push_back(bytes);
            pictureMemoryPool().start([bytes] {
                PictureBytes made(bytes);
                {
                    ReusedPictureMemory& reused = reusedPictureMemory();
                    std::lock_guard lock(reused.mutex);
                    reused.coming.erase(std::find(reused.coming.begin(), reused.coming.end(), bytes));
                }
                giveBackPictureMemory(std::move(made));
            });
        }
    }
    if (!memory)
        return QImage();
    uchar* data = memory.get();
    return QImage(
        data, size.width(), size.height(), bytesPerLine, format,
        [](void* held) {
            auto* memory = static_cast<PictureBytes*>(held);
            giveBackPictureMemory(std::move(*memory));
            delete memory;
        },
        new PictureBytes(std::move(memory)));
}

void releaseReusedPictureMemory()
{
    std::vector<PictureBytes> unmapped;
    ReusedPictureMemory& reused = reusedPictureMemory();
    std::lock_guard lock(reused.mutex);
    unmapped.swap(reused.spare);
    reused.bytes = 0;
}

qsizetype reusedPictureMemoryBytes()
{
    ReusedPictureMemory& reused = reusedPictureMemory();
    std::lock_guard lock(reused.mutex);
    return reused.bytes;
}

namespace {

std::optional<QRectF> viewExtent(const View& v, const QTransform& placed, bool presentation, bool clipped);

// Where the views of `v`'s subtree that show are drawn, with their
// shadows, as one rectangle (empty for none); those below a view that clips
// are left out, inside it. None when one of them is not drawn straight
// (moved and scaled at most). `m` maps `v`'s bounds coordinates to the
// device.
std::optional<QRectF> straightExtent(const View& v, const QTransform& m, bool presentation, bool clipped)
{
    QRectF all;
    for (const auto& child : v.subviews()) {
        if (child->isHidden() || (presentation ? child->presentationAlpha() : child->alpha()) <= 0.001)
            continue;
        const std::optional<QRectF> extent =
            viewExtent(*child, placedInSuperview(*child, presentation) * m, presentation, clipped);
        if (!extent)
            return std::nullopt;
        all |= *extent;
    }
    return all;
}

// Where a view and its subtree are drawn, with their shadows (as
// straightExtent); `placed` maps its frame to the device.
std::optional<QRectF> viewExtent(const View& v, const QTransform& placed, bool presentation, bool clipped)
{
    if (!isStraight(placed))
        return std::nullopt;
    QRectF all;
    const Rect b = presentation ? v.presentationBounds() : v.bounds();
    if (!clipped) {
        QRectF extent(0, 0, b.size.width, b.size.height);
        if (paintsShadow(v, presentation ? v.presentationBackgroundColor() : v.backgroundColor()))
            extent |= shadowExtent(v.layer(), shadowShapeBounds(v, b));
        all = placed.mapRect(extent);
    }
    const bool clips = v.clipsToBounds() || v.layer().maskPath() || !v.layer().maskImage().isNull();
    const std::optional<QRectF> below =
        straightExtent(v, scrollTranslation(b.origin, placed) * placed, presentation, clipped || clips);
    if (!below)
        return std::nullopt;
    return all | *below;
}

// Whether nothing is drawn in the picture's margin.
bool marginIsClear(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    auto clear = [](const QRgb* from, const QRgb* to) {
        return std::all_of(from, to, [](QRgb pixel) { return qAlpha(pixel) == 0; });
    };
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const bool ok = y < kKeptMargin || y >= h - kKeptMargin
            ? clear(row, row + w)
            : clear(row, row + kKeptMargin) && clear(row + w - kKeptMargin, row + w);
        if (!ok)
            return false;
    }
    return true;
}

// The one colour every pixel of `area` of the device has, when they are all
// alike and opaque: a cell of no background of its own over a list's plain
// one.
std::optional<QRgb> uniformBackdrop(const QImage& device, QRect area)
{
    area &= device.rect();
    if (area.isEmpty())
        return std::nullopt;
    // A pixel of RGB32 is opaque whatever its first byte holds.
    const QRgb opaque = device.format() == QImage::Format_RGB32 ? 0xff000000 : 0;
    const QRgb colour = device.pixel(area.topLeft()) | opaque;
    if (qAlpha(colour) != 255)
        return std::nullopt;
    // This runs for every such cell on every frame. The last row goes
    // second: what a neighbour spills over (a shadow, a separator) lies at
    // the edges, and a cell over it is told so without reading the rest.
    auto rows = [&](auto&& plain) {
        if (!plain(area.top()) || (area.height() > 1 && !plain(area.bottom())))
            return false;
        for (int y = area.top() + 1; y < area.bottom(); ++y)
            if (!plain(y))
                return false;
        return true;
    };
    if (opaque == 0) {
        // Rows compared whole with a row of the colour.
        thread_local std::vector<QRgb> line;
        line.assign(size_t(area.width()), colour);
        const size_t bytes = line.size() * sizeof(QRgb);
        if (!rows([&](int y) {
                const QRgb* row = reinterpret_cast<const QRgb*>(device.constScanLine(y)) + area.left();
                return std::memcmp(row, line.data(), bytes) == 0;
            }))
            return std::nullopt;
        return colour;
    }
    if (!rows([&](int y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(device.constScanLine(y));
            return std::all_of(row + area.left(), row + area.right() + 1,
                               [colour, opaque](QRgb pixel) { return (pixel | opaque) == colour; });
        }))
        return std::nullopt;
    return colour;
}

// The pixels of `area` but not of `hole` nor of `leftOut`.
QRegion pixelsSeen(const QRect& area, const QRect& hole, const std::vector<QRect>& leftOut)
{
    QRegion seen = QRegion(area) - QRegion(hole);
    for (const QRect& out : leftOut)
        seen -= out;
    return seen;
}

// The one plain colour of the device's pixels in `area` but not in `hole`,
// those outside `clip` or in `leftOut` left out (none to read: none).
std::optional<QRgb> plainAround(const QImage& device, const QRect& area, QRect hole, const QRect& clip,
                                const std::vector<QRect>& leftOut)
{
    if (!leftOut.empty()) {
        std::optional<QRgb> plain;
        for (const QRect& part : pixelsSeen(area & clip, hole, leftOut)) {
            const std::optional<QRgb> colour = uniformBackdrop(device, part);
            if (!colour || (plain && *plain != *colour))
                return std::nullopt;
            plain = colour;
        }
        return plain;
    }
    hole &= area;
    const QRect strips[] = {
        hole.isEmpty() ? area : QRect(QPoint(area.left(), area.top()), QPoint(area.right(), hole.top() - 1)),
        hole.isEmpty() ? QRect() : QRect(QPoint(area.left(), hole.bottom() + 1), QPoint(area.right(), area.bottom())),
        hole.isEmpty() ? QRect() : QRect(QPoint(area.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())),
        hole.isEmpty() ? QRect() : QRect(QPoint(hole.right() + 1, hole.top()), QPoint(area.right(), hole.bottom()))};
    std::optional<QRgb> plain;
    for (const QRect& strip : strips) {
        const QRect shown = strip & clip;
        if (shown.isEmpty())
            continue;
        const std::optional<QRgb> colour = uniformBackdrop(device, shown);
        if (!colour || (plain && *plain != *colour))
            return std::nullopt;
        plain = colour;
    }
    return plain;
}

// A hash of the device's pixels in `area`, those in `hole` and `leftOut`
// left out: what lies under a picture made over a copy of it.
size_t hashOfPixels(const QImage& device, const QRect& area, QRect hole, const std::vector<QRect>& leftOut)
{
    hole &= area;
    size_t hash = 0x9e3779b97f4a7c15u;
    // Each row goes on from the hash so far; a seed of 0 would not take the
    // processor's fast hash.
    auto add = [&](const uchar* row, int from, int to) {
        if (to > from)
            hash = qHashBits(row + qsizetype(from) * 4, size_t(to - from) * 4, hash | 1);
    };
    if (!leftOut.empty()) {
        for (const QRect& part : pixelsSeen(area, hole, leftOut))
            for (int y = part.top(); y <= part.bottom(); ++y)
                add(device.constScanLine(y), part.left(), part.right() + 1);
        return hash;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = device.constScanLine(y);
        if (!hole.isEmpty() && y >= hole.top() && y <= hole.bottom()) {
            add(row, area.left(), hole.left());
            add(row, hole.right() + 1, area.right() + 1);
        } else {
            add(row, area.left(), area.right() + 1);
        }
    }
    return hash;
}

// The pixels of `area` (of a picture) on its edges that are the picture's
// own, not where the device's edge cut it: its outermost ring.
std::vector<QRgb> ringOf(const QImage& picture, const QRect& area)
{
    const QRect all = picture.rect();
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(picture.constScanLine(y)); };
    std::vector<QRgb> ring;
    if (area.top() == all.top())
        ring.insert(ring.end(), row(area.top()) + area.left(), row(area.top()) + area.right() + 1);
    if (area.bottom() == all.bottom())
        ring.insert(ring.end(), row(area.bottom()) + area.left(), row(area.bottom()) + area.right() + 1);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (area.left() == all.left())
            ring.push_back(row(y)[area.left()]);
        if (area.right() == all.right())
            ring.push_back(row(y)[area.right()]);
    }
    return ring;
}

// Whether the view's drawing covers every pixel of its bounds (`onDevice`)
// opaquely before anything of it could blend: its background, or a subview
// that hides all of it. The painter is placed at the view's frame.
bool opaqueOverBounds(View& v, QPainter& p, bool presentation, const Rect& bounds, const QRectF& onDevice)
{
    const Color background = presentation ? v.presentationBackgroundColor() : v.backgroundColor();
    if (background.a() >= 1 && !background.isPattern())
        return true;
    const std::vector<std::shared_ptr<View>>& children = v.subviews();
    if (children.empty())
        return false;
    p.save();
    translateByScroll(p, bounds.origin);
    const bool hidden = std::any_of(children.begin(), children.end(), [&](const auto& child) {
        return hidesVisibleArea(*child, p, presentation, onDevice);
    });
    p.restore();
    return hidden;
}

bool samePhase(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

// What a kept picture is drawn over: one plain colour (`colour`), a copy
// of the device pixels under the picture (`overCopy`: those of `copied`, on
// the device, of hash `hash`), or nothing (the view covers its bounds). The
// picture reaches `margins` past the view's device pixels. Filled `whole`
// (over a copy, or over a colour where the drawing reaches past the view's
// bounds), it is copied back whole, its margin and all; else only the
// view's pixels.
struct Underneath {
    std::optional<QRgb> colour;
    bool overCopy = false;
    bool whole = false;
    QRect copied;
    size_t hash = 0;
    QMargins margins{kKeptMargin, kKeptMargin, kKeptMargin, kKeptMargin};
};

// How far past its device pixels a picture reaches at most.
constexpr int kMaxReach = 48;

// The views of `v`'s subtree drawn apart, those below them left out.
void collectDrawnApart(const View& v, std::vector<std::weak_ptr<View>>& into)
{
    for (const auto& child : v.subviews()) {
        if (child->isDrawnApart())
            into.push_back(child);
        else
            collectDrawnApart(*child, into);
    }
}

// Draws the view's looks, content and subviews into its kept picture, which
// covers the device pixels the view touches (`place.outer`) and a margin
// around them; false when what it draws cannot be kept (or reaches past
// where this picture can hold it: `kept.spills`, to be tried filled whole,
// reaching `kept.reach` around them). Memory that is not at hand is asked
// of a worker for a coming frame, or with `mapNow` mapped at once.
bool keepDrawing(View& v, KeptDrawing& kept, const QImage& device, bool presentation, const QTransform& scale,
                 QPainter::RenderHints hints, const DevicePlace& place, const Underneath& under, qsizetype budget,
                 bool mapNow)
{
    const std::uint64_t serial = v.drawingSerial();
    const Rect bounds = presentation ? v.presentationBounds() : v.bounds();
    const QSize pixels = place.outer.size();
    const QRect pictureOnDevice = place.outer.marginsAdded(under.margins);
    const QSize size = pictureOnDevice.size();
    const QPoint pictureAt = pictureOnDevice.topLeft();
    const QPointF origin = QPointF(under.margins.left(), under.margins.top()) + place.phase;
    const QTransform toPicture = scale * QTransform::fromTranslate(origin.x(), origin.y());
    constexpr double kSlack = 1e-6;
    const std::optional<QRectF> extent =
        straightExtent(v, scrollTranslation(bounds.origin, toPicture) * toPicture, presentation, v.clipsToBounds());
    if (!extent) {
        kept.refused = serial;
        return false;
    }
    const QRect copied = under.overCopy ? under.copied.translated(-pictureAt) : QRect(QPoint(0, 0), size);
    // Within a margin left clear, everything inside the bounds. Filled
    // whole, inside the ring of the picture's pixels; where the device's
    // edge cut a copy, what lies beyond is not seen.
    constexpr double kFar = 1e9;
    const QRectF inside = !under.whole
        ? QRectF(origin, QSizeF(bounds.size.width * scale.m11(), bounds.size.height * scale.m22()))
        : QRectF(QPointF(copied.left() == 0 ? 1 : -kFar, copied.top() == 0 ? 1 : -kFar),
                 QPointF(copied.right() == size.width() - 1 ? size.width() - 1 : kFar,
                         copied.bottom() == size.height() - 1 ? size.height() - 1 : kFar));
    if (!extent->isEmpty() && !inside.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(*extent)) {
        // Tried filled whole, reaching that far and a ring more; far past
        // the bounds, drawn as it is.
        const QRect needed = extent->translated(pictureAt).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRect& o = place.outer;
        // A copy reaches no further than the device; a picture over a colour
        // may come fully into sight later.
        constexpr int kAnywhere = 1 << 28;
        const QRect d = under.overCopy ? device.rect() : QRect(-kAnywhere, -kAnywhere, 2 * kAnywhere, 2 * kAnywhere);
        const QMargins reach(std::max(kKeptMargin, o.left() - std::max(needed.left(), d.left() - 1)),
                             std::max(kKeptMargin, o.top() - std::max(needed.top(), d.top() - 1)),
                             std::max(kKeptMargin, std::min(needed.right(), d.right() + 1) - o.right()),
                             std::max(kKeptMargin, std::min(needed.bottom(), d.bottom() + 1) - o.bottom()));
        if (std::max({reach.left(), reach.top(), reach.right(), reach.bottom()}) > kMaxReach
            || (under.whole && kept.spills == serial && kept.reach == reach)) {
            kept.refused = serial;
        } else {
            kept.spills = serial;
            kept.reach = reach;
            kept.lastUnderHash = 0; // over other pixels next time
        }
        return false;
    }
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    if (!holds(kept.capacity, bytes)) {
        // Its own memory, too small or far too large, is spare for another
        // picture to take (a reused cell of another height).
        if (kept.pixels)
            toSpare(keptDrawings(), kept);
        PictureBytes memory;
        if (kept.coming && kept.coming->ready.load(std::memory_order_acquire)) {
            if (holds(kept.coming->bytes, bytes))
                memory = std::move(kept.coming->pixels);
            else if (kept.coming->pixels && !kept.coming->pixels.inArena())
                keptDrawings().spare.push_back(std::move(kept.coming->pixels)); // for another picture
            kept.coming.reset(); // none to be had, or not holding it: asked for again
        }
        if (!memory)
            memory = memoryInUse(bytes, budget, &v);
        if (!memory && !KeptBudget::withinCeiling(keptDrawings(), bytes)) {
            // No room whatever the screen: drawn as it is, until pictures
            // that are not shown let theirs go.
            return false;
        }
        if (!memory && mapNow) {
            const auto pages = newPages(keptDrawings(), bytes, budget, &v);
            pages->makeReady();
            memory = std::move(pages->pixels);
        }
        if (!memory) {
            if (!kept.coming || !holds(kept.coming->bytes, bytes)) {
                kept.coming.reset(); // its pages free for the new ones
                kept.coming = newPages(keptDrawings(), bytes, budget, &v);
                touchOnWorker(kept.coming);
            }
            return false; // a later frame, however soon the worker is done
        }
        kept.capacity = memory.size();
        kept.pixels = std::move(memory);
    }
    if (kept.picture.size() != size || kept.picture.constBits() != kept.pixels.get())
        kept.picture = kept.pixels.image(size, qsizetype(size.width()) * 4, QImage::Format_ARGB32_Premultiplied);
    kept.picture.setDotsPerMeterX(device.dotsPerMeterX());
    kept.picture.setDotsPerMeterY(device.dotsPerMeterY());
    // The margin clear; the view's pixels clear too, or the colour it lies
    // on; or all of it what lies under it. Each pixel is filled once.
    std::vector<QRgb> ring;
    if (under.overCopy) {
        if (copied != kept.picture.rect())
            kept.picture.fill(Qt::transparent); // the part off the device, never copied back
        // A pixel of RGB32 is opaque whatever its first byte holds.
        const QRgb opaque = device.format() == QImage::Format_RGB32 ? 0xff000000 : 0;
        for (int y = 0; y < copied.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(device.constScanLine(under.copied.top() + y)) + under.copied.left();
            auto* to = reinterpret_cast<QRgb*>(kept.picture.scanLine(copied.top() + y)) + copied.left();
            if (opaque)
                std::transform(from, from + copied.width(), to, [](QRgb pixel) { return pixel | 0xff000000; });
            else
                std::memcpy(to, from, size_t(copied.width()) * sizeof(QRgb));
        }
        ring = ringOf(kept.picture, copied);
    } else if (under.whole) {
        kept.picture.fill(*under.colour);
        ring = ringOf(kept.picture, copied);
    } else if (!under.colour) {
        kept.picture.fill(Qt::transparent);
    } else {
        for (int y = 0; y < size.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(kept.picture.scanLine(y));
            if (y < kKeptMargin || y >= kKeptMargin + pixels.height()) {
                std::fill(row, row + size.width(), QRgb(0));
                continue;
            }
            QRgb* view = row + kKeptMargin;
            std::fill(row, view, QRgb(0));
            std::fill(view, view + pixels.width(), *under.colour);
            std::fill(view + pixels.width(), row + size.width(), QRgb(0));
        }
    }
    picturePixelsMadeThisFrame += qint64(size.width()) * size.height();
    {
        const int outerClips = shapedClipDepth;
        shapedClipDepth = 0;
        ++picturesBeingMade;
        QPainter q(&kept.picture);
        q.setRenderHints(hints);
        q.setTransform(toPicture);
        paintContents(v, q, presentation, QRectF(QPointF(0, 0), QSizeF(size)));
        q.end();
        --picturesBeingMade;
        shapedClipDepth = outerClips;
    }
    kept.serial = 0;
    if (under.whole ? ringOf(kept.picture, copied) != ring : !marginIsClear(kept.picture)) {
        // Past the bounds, with the margin clear: maybe within the margin,
        // to be tried filled whole.
        if (under.whole) {
            kept.refused = serial;
        } else {
            kept.spills = serial;
            kept.reach = Underneath().margins;
        }
        return false;
    }
    kept.serial = serial;
    kept.scale = scale;
    kept.hints = hints;
    kept.presentation = presentation;
    kept.backdrop = under.colour;
    kept.overCopy = under.overCopy;
    kept.whole = under.whole;
    kept.copied = under.overCopy ? copied : QRect();
    kept.margins = under.margins;
    kept.underHash = under.hash;
    kept.phase = place.phase;
    kept.apart.clear();
    collectDrawnApart(v, kept.apart);
    return true;
}

// A view drawn apart from a kept picture, placed to be drawn over it: the
// painter's transform to its superview's bounds coordinates, the clips of
// the views above it (on the device), the opacity and antialiasing they
// give it.
struct ApartPlace {
    std::shared_ptr<View> view;
    QTransform inSuperview;
    std::optional<QRectF> clip;
    double opacity = 1;
    bool antialiased = false;
};

// Where the views drawn apart from `v`'s picture go over it (`m` maps `v`'s
// frame to the device); none when something else of `v` is drawn above one
// of them (a later sibling, an overlay, a border), or a shaped clip or a
// mask lies over it: `v` is then drawn as it is.
std::optional<std::vector<ApartPlace>> placeDrawnApart(View& v, const std::vector<std::weak_ptr<View>>& apart,
                                                       const QTransform& m, bool presentation)
{
    std::vector<ApartPlace> places;
    for (const auto& weak : apart) {
        auto view = weak.lock();
        if (!view)
            continue;
        // The views from `v` down to the one drawn apart.
        std::vector<std::shared_ptr<View>> path{view};
        while (path.back().get() != &v && path.back()->superview())
            path.push_back(path.back()->superview());
        if (path.back().get() != &v)
            continue; // moved away: the picture is made anew
        std::reverse(path.begin(), path.end());
        ApartPlace place;
        place.view = view;
        // Each view's frame, and its bounds coordinates, on the device, as
        // paintContents places them.
        std::vector<QTransform> frames, inside;
        QTransform frame = m;
        bool shown = true;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const View& a = *path[i];
            if (i > 0) {
                if (a.isHidden() || (presentation ? a.presentationAlpha() : a.alpha()) <= 0.001) {
                    shown = false;
                    break;
                }
                place.opacity *= presentation ? a.presentationAlpha() : a.alpha();
                if ((presentation ? a.layer().presentationMaskPath() : a.layer().maskPath())
                    || !a.layer().maskImage().isNull())
                    return std::nullopt;
                frame = placedInSuperview(a, presentation) * inside.back();
            }
            if (frame.type() > QTransform::TxScale)
                return std::nullopt;
            const Rect b = presentation ? a.presentationBounds() : a.bounds();
            const double radius = a.layer().cornerRadius();
            if (radius > 0 && !(presentation ? a.presentationBackgroundColor() : a.backgroundColor()).isClear())
                place.antialiased = true;
            if (a.clipsToBounds()) {
                if (radius > 0)
                    return std::nullopt;
                const QRectF area = frame.mapRect(QRectF(0, 0, b.size.width, b.size.height));
                place.clip = place.clip ? (*place.clip & area) : area;
            }
            frames.push_back(frame);
            inside.push_back(scrollTranslation(b.origin, frame) * frame);
        }
        if (!shown || view->isHidden() || (presentation ? view->presentationAlpha() : view->alpha()) <= 0.001)
            continue;
        place.inSuperview = inside.back();
        std::optional<QRectF> extent =
            viewExtent(*view, placedInSuperview(*view, presentation) * place.inSuperview, presentation, false);
        if (!extent)
            return std::nullopt;
        // A unit more for antialiased edges and glyphs.
        QRectF reach = extent->adjusted(-1, -1, 1, 1);
        if (place.clip)
            reach &= *place.clip;
        if (reach.isEmpty())
            continue;
        // Nothing drawn after it may touch it.
        for (size_t i = inside.size(); i-- > 0;) {
            const View& a = *path[i];
            const auto& children = a.subviews();
            auto after = std::find(children.begin(), children.end(), path[i + 1]);
            if (after == children.end())
                return std::nullopt;
            for (++after; after != children.end(); ++after) {
                const View& later = **after;
                if (later.isHidden() || (presentation ? later.presentationAlpha() : later.alpha()) <= 0.001)
                    continue;
                const std::optional<QRectF> drawn =
                    viewExtent(later, placedInSuperview(later, presentation) * inside[i], presentation, false);
                if (!drawn || drawn->intersects(reach))
                    return std::nullopt;
            }
            const Rect b = presentation ? a.presentationBounds() : a.bounds();
            const Rect overlay = a.overlayExtent(b);
            if (!overlay.isEmpty()
                && inside[i]
                       .mapRect(QRectF(overlay.origin.x, overlay.origin.y, overlay.size.width, overlay.size.height))
                       .intersects(reach))
                return std::nullopt;
            if (const double bw = a.layer().borderWidth(); bw > 0 && !a.layer().borderColor().isClear()) {
                if (!frames[i].mapRect(QRectF(0, 0, b.size.width, b.size.height).adjusted(bw, bw, -bw, -bw))
                         .contains(reach))
                    return std::nullopt;
            }
        }
        places.push_back(std::move(place));
    }
    return places;
}

} // namespace

// Paints a view that keeps its drawing from its kept picture, made anew when
// something in it changed, and the views drawn apart from it over it; false
// when it must be drawn as it is, with `soon` set when its drawing may yet be
// kept on a coming frame. The painter is placed at the view's frame, its
// opacity applied.
bool paintKeptDrawing(View& v, QPainter& p, bool presentation, const QRectF& visible, bool& soon)
{
    if (!v.keepsDrawing() || !FrameOnScreen::isPainting() || shapedClipDepth > 0 || p.opacity() < 1
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPaintEngine* engine = p.paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image
        || device->devicePixelRatio() != 1)
        return false;
    const QImage& image = *static_cast<const QImage*>(device);
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return false;
    const QTransform m = p.combinedTransform();
    if (!isStraight(m))
        return false;
    const Layer& layer = v.layer();
    if (layer.cornerRadius() > 0 || paintsShadow(v, presentation ? v.presentationBackgroundColor() : v.backgroundColor())
        || layer.maskPath() || !layer.maskImage().isNull())
        return false;
    const Rect bounds = presentation ? v.presentationBounds() : v.bounds();
    const QRectF onDevice = m.mapRect(QRectF(0, 0, bounds.size.width, bounds.size.height));
    const DevicePlace place = devicePlace(onDevice);
    if (place.inner.isEmpty() || qint64(place.outer.width()) * place.outer.height() > kMaxKeptPixels)
        return false;
    // A view out of sight (of a list that does not leave out the cells it
    // scrolled away, or beside a page) is drawn as it is, which shows
    // nothing of it: a picture of it would take memory no frame shows. One
    // it had gives its memory to the views coming into sight, within the
    // budget.
    if (!touchesPixelsOf(onDevice, visible)) {
        KeptDrawings& all = keptDrawings();
        if (const auto it = all.byView.find(&v); it != all.byView.end() && (it->second.pixels || it->second.coming)) {
            toSpare(all, it->second);
            it->second.coming.reset();
            KeptBudget::trimSpare(all, KeptBudget::forFrame(all, image));
        }
        return false;
    }
    if (v.hasAnimationsInSubtree())
        return false;
    KeptDrawings& all = keptDrawings();
    KeptDrawing& kept = all.byView[&v];
    if (kept.view.lock().get() != &v) {
        toSpare(all, kept); // of a view that went
        kept = KeptDrawing();
        kept.view = v.weak_from_this();
    }
    const std::uint64_t serial = v.drawingSerial();
    // A view never painted, or placed elsewhere since (a list's cell reused
    // for another row), comes into sight anew: its drawing did not change
    // under the eyes of anyone.
    const bool placedAnew = !kept.seen() || kept.placedAt != v.frame().origin;
    kept.placedAt = v.frame().origin;
    // A screen's first frame: a view painted for the first time among
    // others beside it as new (a new list's cells) is kept at once, past the
    // frame's budget, its memory taken now if need be, so that the screen's
    // later frames only compose. A cell coming into sight among others
    // already shown waits its turn, as do the views inside one waiting and
    // those of a list barely in sight yet (a page sliding in).
    const bool newScreen =
        picturesBeingMade == 0 && drawingsKeptSoon == 0 && !kept.seen() && amongNewViews(v, all, p, m, image.rect());
    // What the view blends with must be the same in its picture as on the
    // device. A view that covers its bounds blends only at its edge pixels
    // when it lies between device pixels, and where it draws past its
    // bounds; one that does not blends everywhere. Over one plain colour
    // there, its picture is first filled with that colour; over anything
    // else, with a copy of what lies under it.
    Underneath under;
    if (kept.spills == serial) {
        // What it draws past its bounds is kept too: the picture reaches that
        // far and is copied back whole.
        under.margins = kept.reach;
        under.whole = true;
    }
    // The picture's pixels on the device, margin and all.
    const QRect picture = place.outer.marginsAdded(under.margins);
    const QPoint pictureAt = picture.topLeft();
    const QTransform scale = QTransform::fromScale(m.m11(), m.m22());
    const QSize size = picture.size();
    const qint64 budget = qint64(image.width()) * image.height() / kPicturesMadeShare;
    const bool inBudget = newScreen || picturePixelsMadeThisFrame == 0
        || picturePixelsMadeThisFrame + qint64(size.width()) * size.height() <= budget;
    // Without a picture that may fit, a view whose picture is not to be made
    // this frame (past the frame's budget, or refused) is drawn as it is
    // without reading what it lies on: a new screen's cells waiting their
    // turn do not read the pixels under them frame after frame.
    const bool mayFit = kept.serial == serial && kept.scale == scale && kept.hints == p.renderHints()
        && kept.presentation == presentation && kept.picture.size() == size && samePhase(kept.phase, place.phase)
        && kept.margins == under.margins;
    if (!mayFit && (kept.refused == serial || !inBudget)) {
        kept.lastSeen = serial;
        kept.lastPhase = place.phase;
        kept.lastUnderHash = 0; // not read
        soon = kept.refused != serial;
        return false;
    }
    const bool opaque = opaqueOverBounds(v, p, presentation, bounds, onDevice);
    const QRect blends = under.whole ? picture : place.outer;
    const QRect covered = opaque ? place.inner : QRect();
    // What later subviews of a view below will paint over is left out of
    // what it is drawn over.
    std::vector<QRect> pending;
    if (blends != covered) {
        pending = pendingCutsWithin(&image, picture);
        const QRect clip = p.hasClipping() ? m.mapRect(p.clipBoundingRect()).toAlignedRect() : image.rect();
        under.colour = plainAround(image, blends, covered, clip, pending);
        under.overCopy = !under.colour;
    }
    if (under.overCopy) {
        under.whole = true;
        under.copied = picture & image.rect();
        if (under.copied.width() < 3 || under.copied.height() < 3)
            return false;
        under.hash = hashOfPixels(image, under.copied, covered, pending);
    }
    const bool fits = kept.serial == serial && kept.scale == scale && kept.hints == p.renderHints()
        && kept.presentation == presentation && kept.backdrop == under.colour && kept.picture.size() == size
        && samePhase(kept.phase, place.phase) && kept.overCopy == under.overCopy && kept.whole == under.whole
        && kept.margins == under.margins
        && (!under.overCopy || (kept.underHash == under.hash && kept.copied == under.copied.translated(-pictureAt)));
    if (!fits) {
        // A drawing that changed since the frame before is drawn as it is:
        // one that changes every frame (or moves by fractions of a pixel, or
        // over something that does) would only cost a picture more. One
        // placed anew is kept at once: a list's row coming in then costs one
        // frame of work, not two.
        const bool settled = newScreen || placedAnew
            || (kept.lastSeen == serial && samePhase(kept.lastPhase, place.phase)
                && (!under.overCopy || kept.lastUnderHash == 0 || kept.lastUnderHash == under.hash));
        kept.lastSeen = serial;
        kept.lastPhase = place.phase;
        kept.lastUnderHash = under.overCopy ? under.hash : 0;
        const qsizetype keptBytes = KeptBudget::forFrame(all, image);
        // Shown on this frame, made now or drawn as it is: the pictures of
        // views inside it, made while it is, do not take its memory.
        kept.shownInFrame = framesPainted;
        if (!settled || kept.refused == serial || !inBudget) {
            soon = kept.refused != serial;
            return false;
        }
        if (!keepDrawing(v, kept, image, presentation, scale, p.renderHints(), place, under, keptBytes, newScreen)) {
            soon = kept.refused != serial;
            return false;
        }
        keptBytesToTrimTo = keptBytes;
        kept.used = ++all.uses;
    }
    // Inside a picture being made, the views drawn apart are left out: the
    // picture's own view draws them over it.
    std::vector<ApartPlace> apart;
    if (!kept.apart.empty() && picturesBeingMade == 0) {
        auto places = placeDrawnApart(v, kept.apart, m, presentation);
        if (!places)
            return false;
        apart = std::move(*places);
    }
    kept.used = ++all.uses;
    kept.shownInFrame = framesPainted;
    p.save();
    p.resetTransform();
    if (under.whole) {
        // The copy, or the colour, with the view drawn over it goes back in
        // place of what lies there, which is what it was filled with.
        const QRect back = picture & image.rect();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        drawImageInBands(p, QRectF(back), kept.picture, QRectF(back.translated(-pictureAt)));
    } else {
        drawImageInBands(p, QRectF(place.outer), kept.picture,
                         QRectF(QPointF(kKeptMargin, kKeptMargin), QSizeF(place.outer.size())));
    }
    p.restore();
    for (const ApartPlace& a : apart) {
        p.save();
        p.resetTransform();
        QRectF area = visible;
        if (a.clip) {
            p.setClipRect(*a.clip, Qt::IntersectClip);
            area &= *a.clip;
        }
        p.setTransform(a.inSuperview);
        p.setOpacity(p.opacity() * a.opacity);
        if (a.antialiased)
            p.setRenderHint(QPainter::Antialiasing);
        paintTree(*a.view, p, presentation, area);
        p.restore();
    }
    return true;
}

} // namespace ui

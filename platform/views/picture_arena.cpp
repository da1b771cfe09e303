#include "platform/views/picture_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace ui {

namespace {

// Each page of [data, data + bytes) written once: the first write to a page
// after it is mapped costs more than the mapping did, however it was
// populated (on a virtual machine whose host keeps the guest's page tables,
// about 6 us a page: 2 ms for the picture of a chat bubble with a photo,
// against 0.04 ms to fill it once written). Done on the picture memory
// thread, that is the worker's time, not a frame's (but on a screen's first
// frame, which takes what it needs at once).
void writeEachPage(uchar* data, qsizetype bytes)
{
    const long page = sysconf(_SC_PAGESIZE);
    auto* pages = static_cast<volatile uchar*>(data);
    for (qsizetype at = 0; at < bytes; at += page)
        pages[at] = 0;
}

} // namespace

PictureBytes::PictureBytes(qsizetype bytes)
{
    // Its pages given by the system as it is mapped, at once, not one
    // trap each on first touch.
    void* mapped =
        mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    writeEachPage(static_cast<uchar*>(mapped), bytes);
    mapping_ = std::make_shared<Mapping>(static_cast<uchar*>(mapped), size_t(bytes), nullptr);
}

PictureBytes::Mapping::~Mapping()
{
    if (arena)
        arena->giveBack(data, size);
    else
        munmap(data, size);
}

void PictureBytes::writePages()
{
    if (!mapping_ || !mapping_->arena)
        return;
    // Populated first, which halves what the writes cost (where the system
    // knows how).
#ifdef MADV_POPULATE_WRITE
    madvise(mapping_->data, mapping_->size, MADV_POPULATE_WRITE);
#endif
    writeEachPage(mapping_->data, qsizetype(mapping_->size));
    mapping_->arena->written(mapping_->data, mapping_->size);
}

std::shared_ptr<PictureArena> PictureArena::reserve(qsizetype bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t pages = (size_t(bytes) + page - 1) / page;
    void* mapped =
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // Pages one at a time: a huge page would make a picture's first
    // write take two megabytes at once.
    madvise(mapped, pages * page, MADV_NOHUGEPAGE);
    return std::shared_ptr<PictureArena>(new PictureArena(static_cast<uchar*>(mapped), page, pages));
}

PictureArena::PictureArena(uchar* base, size_t page, size_t pages)
    : base_(base), page_(page), pages_(pages), state_(pages, kFree)
{
}

PictureArena::~PictureArena()
{
    munmap(base_, pages_ * page_);
}

template <class In>
std::vector<std::pair<size_t, size_t>> PictureArena::runsOf(In in) const
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t at = 0; at < pages_;) {
        if (!in(state_[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < pages_ && in(state_[end]))
            ++end;
        runs.emplace_back(end - at, at);
        at = end;
    }
    return runs;
}

std::vector<std::pair<size_t, size_t>> PictureArena::writtenRuns() const
{
    return runsOf([](std::uint8_t state) { return state == kWritten; });
}

PictureBytes PictureArena::takeWritten(qsizetype bytes)
{
    const size_t wanted = pagesFor(bytes);
    std::lock_guard lock(mutex_);
    size_t best = pages_, bestLength = 0;
    for (const auto& [length, first] : writtenRuns())
        if (length >= wanted && (best == pages_ || length < bestLength)) {
            best = first;
            bestLength = length;
        }
    if (best == pages_)
        return {};
    return takeLocked(best, wanted);
}

PictureBytes PictureArena::takeAny(qsizetype bytes)
{
    const size_t wanted = pagesFor(bytes);
    std::lock_guard lock(mutex_);
    size_t best = pages_, bestUnwritten = 0;
    for (const auto& [length, at] : runsOf([](std::uint8_t state) { return !(state & (kUsed | kLeaving)); })) {
        if (length < wanted)
            continue;
        // The window of the run with the fewest pages to write: it slides
        // down the run a page at a time, counting the unwritten pages it
        // takes in and leaves.
        size_t blank = 0;
        for (size_t i = at; i < at + wanted; ++i)
            blank += state_[i] == kFree;
        for (size_t from = at;; ++from) {
            if (best == pages_ || blank < bestUnwritten) {
                best = from;
                bestUnwritten = blank;
            }
            if (from + wanted >= at + length)
                break;
            if (state_[from + wanted] == kFree)
                ++blank;
            if (state_[from] == kFree)
                --blank;
        }
    }
    if (best == pages_)
        return {};
    return takeLocked(best, wanted);
}

qsizetype PictureArena::freeWrittenBytes() const
{
    std::lock_guard lock(mutex_);
    return qsizetype(freeWritten_ * page_);
}

void PictureArena::letGoOfFreeBeyond(qsizetype keep, const std::function<void(std::function<void()>)>& later)
{
    std::vector<std::pair<size_t, size_t>> runs; // first page, count
    {
        std::lock_guard lock(mutex_);
        const size_t kept = size_t(std::max<qsizetype>(keep, 0)) / page_;
        // The smallest runs first, each from its top: a run between two
        // pictures too short for any is of no use, while a long one
        // takes the next row whatever its height. Giving back the
        // highest pages first cut into the longest run, leaving the
        // free pages in pieces none of which held a coming picture.
        std::vector<std::pair<size_t, size_t>> free = writtenRuns();
        std::sort(free.begin(), free.end());
        for (const auto& [length, first] : free) {
            if (freeWritten_ <= kept)
                break;
            const size_t count = std::min(length, freeWritten_ - kept);
            const size_t from = first + length - count;
            std::fill_n(state_.begin() + qsizetype(from), count, kLeaving);
            freeWritten_ -= count;
            runs.emplace_back(from, count);
        }
    }
    if (runs.empty())
        return;
    later([self = shared_from_this(), runs = std::move(runs)] {
        for (const auto& [first, count] : runs)
            madvise(self->base_ + first * self->page_, count * self->page_, MADV_DONTNEED);
        std::lock_guard lock(self->mutex_);
        for (const auto& [first, count] : runs)
            std::fill_n(self->state_.begin() + qsizetype(first), count, kFree);
    });
}

PictureBytes PictureArena::takeLocked(size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i) {
        freeWritten_ -= state_[i] == kWritten;
        state_[i] |= kUsed;
    }
    return PictureBytes(
        std::make_shared<PictureBytes::Mapping>(base_ + first * page_, count * page_, shared_from_this()));
}

void PictureArena::written(const uchar* data, size_t bytes)
{
    std::lock_guard lock(mutex_);
    const size_t first = size_t(data - base_) / page_;
    for (size_t i = first; i < first + bytes / page_; ++i)
        state_[i] |= kWritten;
}

void PictureArena::giveBack(const uchar* data, size_t bytes)
{
    std::lock_guard lock(mutex_);
    const size_t first = size_t(data - base_) / page_;
    for (size_t i = first; i < first + bytes / page_; ++i) {
        state_[i] &= ~kUsed;
        freeWritten_ += state_[i] == kWritten;
    }
}

} // namespace ui

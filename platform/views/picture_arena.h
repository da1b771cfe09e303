#pragma once

// The memory kept pictures are made in, for kept_drawings.cpp alone: a
// picture's own mapping (`PictureBytes`) or pages of a painting thread's
// arena (`PictureArena`).

#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ui {

class PictureArena;

// A picture's memory: mapped on its own and unmapped when let go of, or
// pages of a painting thread's arena given back to it, whatever the
// allocator's set-up: memory of pictures let go of never stays with the
// process (in a thread's heap that keeps what was freed), so what the kept
// pictures hold is what their budget allows. A picture made over it
// (`image`), and every copy of that picture, holds the memory too: it is
// unmapped or given back when the last of them goes, never under a picture
// still drawn or copied, and it is given to another picture only when
// nothing else points at it (`unshared`).
class PictureBytes {
public:
    PictureBytes() = default;
    // Memory of its own, `bytes` of it, each page written (none when it
    // cannot be mapped).
    explicit PictureBytes(qsizetype bytes);
    PictureBytes(PictureBytes&&) noexcept = default;
    PictureBytes& operator=(PictureBytes&&) noexcept = default;
    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    uchar* get() const { return mapping_ ? mapping_->data : nullptr; }
    qsizetype size() const { return mapping_ ? qsizetype(mapping_->size) : 0; }
    explicit operator bool() const { return mapping_ != nullptr; }
    // Whether this is all that points at the memory: no picture over it, nor
    // a copy of one, is left.
    bool unshared() const { return mapping_ && mapping_.use_count() == 1; }
    bool inArena() const { return mapping_ && mapping_->arena; }
    // Writes each page once (pages of an arena; those written before cost
    // nothing more).
    void writePages();

    // A picture over the memory, rows of `bytesPerLine`; it keeps the memory
    // mapped while it or a copy of it lives.
    QImage image(QSize size, qsizetype bytesPerLine, QImage::Format format) const
    {
        Q_ASSERT(mapping_ && bytesPerLine * size.height() <= this->size());
        return QImage(
            mapping_->data, size.width(), size.height(), bytesPerLine, format,
            [](void* held) { delete static_cast<std::shared_ptr<Mapping>*>(held); },
            new std::shared_ptr<Mapping>(mapping_));
    }

private:
    friend class PictureArena;
    struct Mapping {
        Mapping(uchar* d, size_t s, std::shared_ptr<PictureArena> a) : data(d), size(s), arena(std::move(a)) {}
        ~Mapping();
        Mapping(const Mapping&) = delete;
        Mapping& operator=(const Mapping&) = delete;
        uchar* const data;
        const size_t size;
        const std::shared_ptr<PictureArena> arena; // none: mapped on its own
    };
    explicit PictureBytes(std::shared_ptr<Mapping> mapping) : mapping_(std::move(mapping)) {}
    std::shared_ptr<Mapping> mapping_;
};

// The kept pictures' pages of a painting thread: address space reserved
// once, each page written when a picture first needs it and kept written
// when the picture goes, for the next one. A picture coming into sight
// takes the pages of those that left, whatever their sizes were (a list's
// rows of different heights), without the first write a new mapping costs
// (a frame or more of the worker's time for a row of a list): free pages
// lying together form a block of any size. Free written pages count with
// the pictures' memory in their budget; past it, those of the shortest runs
// are given back to the system (on the picture memory thread), to be
// written again when needed. Safe from any thread: the painting thread
// takes pages, the picture memory thread writes them and gives them back,
// and a picture's last copy may go on either.
class PictureArena : public std::enable_shared_from_this<PictureArena> {
public:
    // `bytes` of address space, pages one at a time (no huge ones); none
    // when the address space cannot be had.
    static std::shared_ptr<PictureArena> reserve(qsizetype bytes);
    ~PictureArena();
    PictureArena(const PictureArena&) = delete;
    PictureArena& operator=(const PictureArena&) = delete;

    // Written free pages lying together that hold `bytes`, the fewest such
    // (the smallest run that holds them); none when no run does.
    PictureBytes takeWritten(qsizetype bytes);

    // Free pages lying together that hold `bytes`, the fewest of them not
    // yet written, taken for a picture whose pages are to be written before
    // it is made (`PictureBytes::writePages`); none when no free pages lie
    // together that long.
    PictureBytes takeAny(qsizetype bytes);

    // What the free written pages take.
    qsizetype freeWrittenBytes() const;

    // Gives back to the system free written pages past `keep` bytes of them,
    // the shortest runs first, each from its top; the system is told on the
    // picture memory thread (`later` runs the job there), and the pages are
    // free again, not written, once it has been.
    void letGoOfFreeBeyond(qsizetype keep, const std::function<void(std::function<void()>)>& later);

private:
    // A page's state: free, not written (or given back); free and written;
    // a picture's (written or not); being given back.
    static constexpr std::uint8_t kFree = 0;
    static constexpr std::uint8_t kWritten = 1;
    static constexpr std::uint8_t kUsed = 2;
    static constexpr std::uint8_t kLeaving = 4;

    PictureArena(uchar* base, size_t page, size_t pages);

    // The runs of pages whose state `in` takes, as (length, first page),
    // lowest first; the lock held.
    template <class In>
    std::vector<std::pair<size_t, size_t>> runsOf(In in) const;
    std::vector<std::pair<size_t, size_t>> writtenRuns() const;

    size_t pagesFor(qsizetype bytes) const { return std::max<size_t>(1, (size_t(bytes) + page_ - 1) / page_); }

    // Marks `count` pages from `first` a picture's and hands them out; the
    // lock held.
    PictureBytes takeLocked(size_t first, size_t count);

    friend class PictureBytes;
    // The pages of [data, data + bytes) were written (PictureBytes::writePages).
    void written(const uchar* data, size_t bytes);
    // The pages of [data, data + bytes) are free again: the last picture
    // over them went (PictureBytes::Mapping).
    void giveBack(const uchar* data, size_t bytes);

    mutable std::mutex mutex_;
    uchar* const base_;
    const size_t page_;
    const size_t pages_;
    std::vector<std::uint8_t> state_;
    size_t freeWritten_ = 0;
};

} // namespace ui

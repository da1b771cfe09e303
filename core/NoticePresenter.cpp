/*
 * Keeps the installed presenter in one function-local static; install replaces it, and installed
 * returns a shared copy, which is null before any install.
 */
#include "core/NoticePresenter.h"

namespace {
std::shared_ptr<NoticePresenter>& slot()
{
    static std::shared_ptr<NoticePresenter> presenter;
    return presenter;
}
} // namespace

void NoticePresenter::install(std::shared_ptr<NoticePresenter> presenter)
{
    slot() = std::move(presenter);
}

std::shared_ptr<NoticePresenter> NoticePresenter::installed()
{
    return slot();
}

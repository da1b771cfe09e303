/*
 * Runs the search screen: a text field, three kinds (suits, goods, users) chosen by tab or swipe,
 * a table that shows recent searches or tag suggestions while typing, and result lists once a word
 * is searched. currentSearchType picks the kind and isSearchResult picks between suggestion mode
 * and result mode. searchResults keeps one holder per kind, and dataSource() returns the current
 * one only in result mode. searchWords builds a holder and hands it to paging_, whose fetch calls
 * requestPage; replies return through searchDoneWithError, which drops any reply not meant for the
 * current holder. Suits and goods show in the waterfall, users in the table.
 */
#include "goods/search/SearchHomeViewController.h"

#include "goods/detail/GoodsDetailViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAAppLinkManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/transition.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

namespace {

const ui::Color kSearchPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kSearchGrey = ui::Color::rgb255(102, 102, 102);
const QString kTabTitles[3] = {QStringLiteral("搭配"), QStringLiteral("单品"), QStringLiteral("用户")};
const int kTabTag = 1000;
const double kContentTop = 103;

double searchWidth() { return device::info().screenWidth; }
// Hairline thickness: half a point on screens of scale 2 or more, one point otherwise.
double searchHairline() { return device::info().scale >= 2 ? 0.5 : 1.0; }

std::shared_ptr<ui::Label> searchLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

} // namespace

// Rows -------------------------------------------------------------------------

SearchCell::SearchCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const double W = searchWidth();
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    titleLabel = searchLabel({{12, 14}, {W - 24, 12}}, ui::Font::systemFont(12), kSearchGrey);
    contentView()->addSubview(titleLabel);
    auto line = std::make_shared<ui::ImageView>(ui::Rect{{0, 38}, {W, 1}});
    line->setImage(ui::Image::named(QStringLiteral("pinkDottedLine")));
    contentView()->addSubview(line);
}

// A character is pink when it occurs in the typed text, taken literally.
void SearchCell::layoutCellWithSearchTitle(const QString& title, const QString& keyWords)
{
    // Each character is escaped on its own before it is wrapped, so a "<" or "&" in a name renders
    // as text. Example: title "red dress" with keyWords "rd" colours r, d, d and r, while e, s and
    // the space stay grey. Empty keyWords colour nothing.
    QString html;
    for (const QChar c : title) {
        const QString one = QString(c).toHtmlEscaped();
        html += !keyWords.isEmpty() && keyWords.contains(c) ? QStringLiteral("<span style='color:#ff79a8'>%1</span>").arg(one) : one;
    }
    ui::StyledText::Options options;
    options.defaultFont = ui::Font::systemFont(12);
    options.defaultColor = kSearchGrey;
    titleLabel->setStyledText(ui::StyledText(html, options));
}

SearchUserResultCell::SearchUserResultCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const double W = searchWidth();
    setBackgroundColor(ui::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{19, 11}, {40, 40}});
    // Touches pass through the avatar to the row, whose selection opens the profile.
    avatarView->setUserInteractionEnabled(false);
    contentView()->addSubview(avatarView);
    nameLabel = searchLabel({{avatarView->right() + 10, avatarView->top() + 5}, {225, 12}}, ui::Font::systemFont(12),
                            ui::Color::rgb255(51, 51, 51));
    contentView()->addSubview(nameLabel);
    infoLabel = searchLabel({{nameLabel->left(), nameLabel->bottom() + 8}, {225, 10}}, ui::Font::systemFont(10), kSearchGrey);
    contentView()->addSubview(infoLabel);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 30, 25}, {7, 11}});
    arrow->setImage(ui::Image::named(QStringLiteral("arrow_notify")));
    contentView()->addSubview(arrow);
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 63}, {W, searchHairline()}});
    line->setBackgroundColor(ui::Color::rgb255(224, 224, 224));
    contentView()->addSubview(line);
}

void SearchUserResultCell::layoutWithFansData(const std::shared_ptr<QOVAFansData>& fans)
{
    // A null record leaves the row unchanged, including values left from an earlier use of a
    // reused cell.
    if (!fans)
        return;
    avatarView->setThumnailImageWithUrl(fans->userHeadPicUrl);
    avatarView->setIsBrandAuth(fans->brandAuth);
    nameLabel->setText(fans->userNickname);
    infoLabel->setText(QString::asprintf("搭配：%d  关注：%d  粉丝：%d", fans->pfeedCount, fans->followCount, fans->fansCount));
}

// Screen -----------------------------------------------------------------------

SearchHomeViewController::SearchHomeViewController()
{
    // Null entries of the cached tag types are skipped.
    for (const auto& t : QOVALocalDataManager::loadTagsTypeDataFromLocal())
        if (t)
            tagTypeArray << t;
    // The three history lists are filled by reference from local storage.
    QOVALocalDataManager::loadSearchHistoryWithSuitHistory(suitSearchHistory, goodsSearchHistory, userSearchHistory);
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    // Only the Asked change is handled. A refresh starts the full-screen waiting view; a load-more
    // shows the spinner in both load-more cells, because either list may be the one on screen.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change != PagedList::Change::Asked)
            return;
        if (ask.refresh) {
            waitingView()->startAnimating();
        } else {
            for (const auto& cell : {loadMoreCellInTableView(), loadMoreCellInCollectionView()})
                paging::showLoadingMore(*cell);
        }
    });
}

SearchHomeViewController::~SearchHomeViewController() = default;

QStringList& SearchHomeViewController::historyOf(int kind)
{
    // 0 is suits, 1 is goods, and any other value is users.
    return kind == 0 ? suitSearchHistory : kind == 1 ? goodsSearchHistory : userSearchHistory;
}

QString SearchHomeViewController::wordOfRow(int row)
{
    // With an empty field the rows are history entries; otherwise they are suggestions of the
    // current kind. A suit suggestion gives the name it matched by, main name or alias, which the
    // suggestion search stored in selectedTagName.
    if (textView->text().isEmpty())
        return historyOf(currentSearchType).value(row);
    if (currentSearchType == 0) {
        const auto tag = suitTagTipsArray.value(row);
        return tag && tag->selectedTagName ? tag->selectedTagName->tagName : QString();
    }
    if (auto tag = goodsTagTipsArray.value(row))
        return tag->selectedTagName;
    return {};
}

std::shared_ptr<QOVAStyleDataSource> SearchHomeViewController::dataSource() const
{
    // Null outside result mode even when holders exist, so suggestion mode never reads results.
    return isSearchResult ? searchResults[size_t(currentSearchType)] : nullptr;
}

void SearchHomeViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = searchWidth(), H = device::info().screenHeight;
    // The strong pointer is used only for the delegate casts below. Button and gesture closures
    // capture weak, so the views this screen owns do not hold it in a cycle.
    auto self = std::static_pointer_cast<SearchHomeViewController>(shared_from_this());
    std::weak_ptr<SearchHomeViewController> weak = self;

    auto bar = NaviBarView::create(0, 0);
    view()->addSubview(bar);
    auto back = std::make_shared<ui::Button>(ui::Rect{{0, 20}, {40, 46}});
    back->setImage(ui::Image::named(QStringLiteral("pinkBackIcon")), ui::ControlStates::Normal);
    back->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
        if (auto s = weak.lock())
            s->naviBarLeftPressed(static_cast<ui::Button&>(c));
    });
    bar->addSubview(back);
    auto box = std::make_shared<ui::View>(ui::Rect{{back->right() + 1, 29}, {W - 90, 28}});
    box->layer().setBorderWidth(searchHairline());
    box->layer().setBorderColor(kSearchPink);
    box->setBackgroundColor(ui::Color::white());
    textView = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{5, 0}, {box->width() - 10, 28}});
    textView->setPlaceholder(QStringLiteral("搜索单品、搭配、用户"));
    textView->setPlaceholderColor(ui::Color::rgb255(153, 153, 153));
    textView->setTextColor(kSearchPink);
    textView->setFont(ui::Font::systemFont(12));
    textView->setScrollEnabled(false);
    textView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    box->addSubview(textView);
    bar->addSubview(box);
    auto search = std::make_shared<ui::Button>(ui::Rect{{box->right() + 1, 20}, {45, 46}});
    search->setTitle(QStringLiteral("搜索"), ui::ControlStates::Normal);
    search->setTitleColor(kSearchPink, ui::ControlStates::Normal);
    search->titleLabel()->setFont(ui::Font::systemFont(12));
    search->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->searchWords();
    });
    bar->addSubview(search);

    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 63}, {W, 40}});
    strip->setBackgroundColor(ui::Color::white(241 / 255.0));
    // The three 80-point tabs share the leftover width in four equal gaps. Example: W 320 gives
    // gap 20 and tabs at x 20, 120 and 220, ending 20 before the edge.
    const double gap = (W - 240) / 4;
    for (int i = 0; i < 3; ++i) {
        auto tab = std::make_shared<ui::Button>(ui::Rect{{(i + 1) * gap + 80 * i, 0}, {80, 40}});
        tab->setTitle(kTabTitles[i], ui::ControlStates::Normal);
        tab->titleLabel()->setFont(ui::Font::systemFont(15));
        tab->setTag(kTabTag + i);
        tab->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto s = weak.lock()) {
                s->endInputWords();
                // A tap ends typing first; tapping the tab already selected changes nothing else.
                if (c.tag() != kTabTag + s->currentSearchType)
                    s->changeSearchTypeTo(c.tag() - kTabTag);
            }
        });
        strip->addSubview(tab);
        tabs_ << tab;
    }
    // The 44-point underline is inset 18 on each side of the 80-point tab, so it sits centred;
    // styleTabs moves it with the same 18.
    selectLine = std::make_shared<ui::View>(ui::Rect{{tabs_[0]->left() + 18, 37}, {44, 3}});
    selectLine->setBackgroundColor(kSearchPink);
    strip->addSubview(selectLine);
    // Inserted at index 0 so the navigation bar added earlier stays above the strip.
    view()->insertSubview(strip, 0);

    auto content = std::make_shared<ui::View>(ui::Rect{{0, kContentTop}, {W, H - kContentTop}});
    listsContentView = content;
    // Both lists fill the same content view; updateHideView keeps exactly one visible.
    tableView = std::make_shared<TouchAbleTableView>(content->bounds());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ui::Color::rgb255(251, 248, 246));
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    content->addSubview(tableView);
    collectionView = std::make_shared<TouchAbleCollectionView>(content->bounds());
    collectionView->edgeBlank = 13;
    collectionView->listBlank = 13;
    collectionView->setBackgroundColor(ui::Color::white(250 / 255.0));
    collectionView->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(self);
    collectionView->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(self);
    // The waterfall's scroll callbacks reach the same scrollViewDidScroll as the table, through
    // the table-delegate base.
    collectionView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::TableViewDelegate>(self)));
    collectionView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    content->addSubview(collectionView);
    for (bool left : {true, false}) {
        // A left swipe moves to the next kind and a right swipe to the previous one.
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak, left](ui::GestureRecognizer&) {
            if (auto s = weak.lock())
                s->handleSwipe(left);
        });
        swipe->direction = left ? ui::SwipeDirection::Left : ui::SwipeDirection::Right;
        content->addGestureRecognizer(swipe);
    }
    view()->insertSubview(content, 0);
    maskView = std::make_shared<ui::View>(content->frame());
    maskView->setBackgroundColor(ui::Color::clear());
    maskView->setHidden(true);
    // Index 1 puts the clear mask above the content view and below the strip and bar; it is shown
    // only while the field is being edited.
    view()->insertSubview(maskView, 1);

    // The tabs are styled, the table is shown because result mode is off, and tag lists are
    // fetched if needed.
    styleTabs();
    updateHideView();
    requestTagLists();
}

void SearchHomeViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    if (isFirstDisPlay) {
        isFirstDisPlay = false;
        // The keyboard is raised only on the first appearance, so returning from a pushed screen
        // does not raise it again.
        textView->becomeFirstResponder();
    }
}

void SearchHomeViewController::requestTagLists()
{
    auto& defaults = base::UserDefaults::standard();
    std::weak_ptr<SearchHomeViewController> weak = std::static_pointer_cast<SearchHomeViewController>(shared_from_this());
    // Tags are refetched when nothing is cached or the server-side update counter exceeds the
    // local one. On success the local counter copies the server one, so the check stays false
    // until the counter rises again. Errors only show a tip.
    if (tagTypeArray.isEmpty() || defaults.integerForKey("tagsUpdated") > defaults.integerForKey("tagsLocalUpdated")) {
        QOVADotNetAPIManager::getTagsWithBlock([weak](const QList<std::shared_ptr<QOVATagTypeData>>& types, const DotNetError& error) {
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            QOVALocalDataManager::saveTagsTypeDataToLocal(types);
            auto& d = base::UserDefaults::standard();
            d.setInteger("tagsLocalUpdated", d.integerForKey("tagsUpdated"));
            d.synchronize();
            if (auto s = weak.lock()) {
                s->tagTypeArray = types;
                // Suggestions are recomputed only when the user is on that kind and has typed
                // something.
                if (s->currentSearchType == 1 && !s->textView->text().isEmpty())
                    s->updateSearchTipsWithKeywords();
            }
        });
    }
    auto& all = QOVAGlobalInstance::sharedInstance()->allSuitTagArray();
    if (all.isEmpty() || defaults.integerForKey("suitUpdated") > defaults.integerForKey("suitLocalUpdated")) {
        QOVADotNetAPIManager::getAllSuitTagList([weak](const QList<std::shared_ptr<QOVASuitTag>>& tags, const DotNetError& error) {
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            QOVALocalDataManager::saveSuitTagsDataToLocal(tags);
            auto& list = QOVAGlobalInstance::sharedInstance()->allSuitTagArray();
            list = tags;
            auto& d = base::UserDefaults::standard();
            d.setInteger("suitLocalUpdated", d.integerForKey("suitUpdated"));
            d.synchronize();
            if (auto s = weak.lock(); s && s->currentSearchType == 0 && !s->textView->text().isEmpty())
                s->updateSearchTipsWithKeywords();
        });
    }
}

// Matching ---------------------------------------------------------------------

// Suggestions contain the typed text literally (a "." or "(" is a character,
// not a pattern), with the letters' case as typed.
QList<std::shared_ptr<QOVASuitTag>> SearchHomeViewController::searchSuitTagsWithKeyWords(const QString& text) const
{
    // The first match per tag wins: the main name is tried before any alias, and alias checking
    // stops at the first hit. selectedTagName records the name that matched, for display in
    // wordOfRow; it is written on the shared tag object itself.
    QList<std::shared_ptr<QOVASuitTag>> found;
    if (text.isEmpty())
        return found;
    for (const auto& tag : QOVAGlobalInstance::sharedInstance()->allSuitTagArray()) {
        if (!tag)
            continue;
        if (tag->suitTagName && tag->suitTagName->tagName.contains(text)) {
            tag->selectedTagName = tag->suitTagName;
            found << tag;
            continue;
        }
        for (const auto& alias : tag->aliasArray)
            if (alias && alias->tagName.contains(text)) {
                tag->selectedTagName = alias;
                found << tag;
                break;
            }
    }
    return found;
}

QList<std::shared_ptr<QOVATagData>> SearchHomeViewController::searchGoodsTagsWithKeyWords(const QString& text) const
{
    QList<std::shared_ptr<QOVATagData>> found;
    if (text.isEmpty())
        return found;
    for (const auto& type : tagTypeArray) {
        if (!type)
            continue;
        // Within each type, fixed tags are searched before flowing ones, in cached order.
        for (const auto* list : {&type->fixTagsArray, &type->flowTagsArray})
            for (const auto& tag : *list) {
                if (!tag)
                    continue;
                if (tag->tagName.contains(text)) {
                    tag->selectedTagName = tag->tagName;
                    found << tag;
                    continue;
                }
                for (const QString& alias : tag->aliasArray)
                    if (alias.contains(text)) {
                        tag->selectedTagName = alias;
                        found << tag;
                        break;
                    }
            }
    }
    return found;
}

std::shared_ptr<QOVASuitTag> SearchHomeViewController::getMatchingSuitTagWithKeyWords(const QString& word) const
{
    // Exact, case-sensitive equality, unlike the substring suggestions; the first tag in list
    // order wins, whether it matches by main name or by alias.
    if (word.isEmpty())
        return nullptr;
    for (const auto& tag : QOVAGlobalInstance::sharedInstance()->allSuitTagArray()) {
        if (!tag)
            continue;
        if (tag->suitTagName && tag->suitTagName->tagName == word)
            return tag;
        for (const auto& alias : tag->aliasArray)
            if (alias && alias->tagName == word)
                return tag;
    }
    return nullptr;
}

std::shared_ptr<QOVATagData> SearchHomeViewController::getMatchingGoodsTagWithKeyWords(const QString& word) const
{
    if (word.isEmpty())
        return nullptr;
    for (const auto& type : tagTypeArray) {
        if (!type)
            continue;
        for (const auto* list : {&type->fixTagsArray, &type->flowTagsArray})
            for (const auto& tag : *list)
                if (tag && (tag->tagName == word || tag->aliasArray.contains(word)))
                    return tag;
    }
    return nullptr;
}

void SearchHomeViewController::updateSearchTipsWithKeywords()
{
    // Users have no suggestions; the table is still reloaded so its rows follow the text.
    const QString text = textView ? textView->text() : QString();
    if (currentSearchType == 1)
        goodsTagTipsArray = searchGoodsTagsWithKeyWords(text);
    else if (currentSearchType == 0)
        suitTagTipsArray = searchSuitTagsWithKeyWords(text);
    if (tableView)
        tableView->reloadData();
}

void SearchHomeViewController::historyInsertKeyWords(const QString& word, QStringList& history)
{
    // Moves the word to the front and keeps at most three. Example: ["a","b","c"] with "b" gives
    // ["b","a","c"], and then "d" gives ["d","b","a"].
    history.removeOne(word);
    history.prepend(word);
    while (history.size() > 3)
        history.removeLast();
}

QString SearchHomeViewController::trimmedTrailing(const QString& text)
{
    qsizetype end = text.size();
    auto isSpace = [](QChar c) {
        // Only these ASCII spaces and U+0085 count, and only at the end; leading spaces and other
        // Unicode spaces stay. Example: "dress \n" becomes "dress".
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85);
    };
    while (end > 0 && isSpace(text.at(end - 1)))
        --end;
    return text.left(end);
}

// Searching --------------------------------------------------------------------

void SearchHomeViewController::searchWords()
{
    textView->resignFirstResponder();
    // The field is rewritten with the trimmed word, so the history and the same-word check both
    // use what was actually searched.
    const QString word = trimmedTrailing(textView->text());
    textView->setText(word);
    // An empty word, or one of trailing spaces only, leaves result mode and shows history or
    // suggestions again.
    isSearchResult = !word.isEmpty();
    updateHideView();
    if (!isSearchResult)
        return;
    const int kind = currentSearchType;
    auto& holder = searchResults[size_t(kind)];
    // The same word again only redraws, unless its first page never came
    // (a failed first page is asked for again).
    if (holder && holder->styleName == word && (holder->page > 0 || holder->isLoading)) {
        reloadLists();
        return;
    }
    // A fresh holder replaces the old one, so late replies for the old holder fail the holder
    // check in searchDoneWithError.
    holder = std::make_shared<QOVAStyleDataSource>(word);
    if (kind == 0) {
        // An exact tag match is kept in anyIdentify, and requestPage then lists by tag instead of
        // searching free text.
        if (auto tag = getMatchingSuitTagWithKeyWords(word))
            holder->anyIdentify = QVariant::fromValue(base::ObjectPtr(tag));
    } else if (kind == 1) {
        if (auto tag = getMatchingGoodsTagWithKeyWords(word))
            holder->anyIdentify = QVariant::fromValue(base::ObjectPtr(tag));
    }
    (kind == 2 ? static_cast<ui::ScrollView&>(*tableView) : static_cast<ui::ScrollView&>(*collectionView)).setContentOffset({0, 0});
    // paging_ is pointed at the new holder before refresh, so the fetch asks for it.
    paging_.setHolder(holder);
    paging_.refresh();
}

void SearchHomeViewController::requestPage(const PagedList::Ask& ask)
{
    // The kind is the index of the slot holding the ask's holder, comparing slots 0 and 1 and
    // otherwise taking 2 (users).
    int kind = 0;
    while (kind < 2 && searchResults[size_t(kind)] != ask.holder)
        ++kind;
    const int page = ask.page;
    const QString word = ask.holder->styleName;
    const base::ObjectPtr tag = ask.holder->anyIdentify.value<base::ObjectPtr>();
    std::weak_ptr<SearchHomeViewController> weak = std::static_pointer_cast<SearchHomeViewController>(shared_from_this());
    // Each service call's typed list is converted to base::ObjectPtr, so one completion handles
    // all three kinds.
    auto done = [weak, ask, kind, word](const QList<base::ObjectPtr>& list, const DotNetError& error) {
        if (auto s = weak.lock())
            s->searchDoneWithError(error, list, ask, kind, word);
    };
    auto objects = [](const auto& records) {
        QList<base::ObjectPtr> out;
        for (const auto& r : records)
            out << r;
        return out;
    };
    if (kind == 0) {
        if (auto suitTag = std::dynamic_pointer_cast<QOVASuitTag>(tag)) {
            // Listing by tag uses the tag's main name even when the word matched one of its
            // aliases.
            QOVADotNetAPIManager::getSuitListByTagWithPage(
                page, 20, suitTag->suitTagName ? suitTag->suitTagName->tagName : word, {},
                [done, objects](const QOVASuitList& suits, bool, const QString&, const QString&, const std::shared_ptr<ExtraImageData>&,
                                const DotNetError& error) { done(objects(suits), error); });
        } else {
            QOVADotNetAPIManager::searchSuitWithPage(page, 20, word, [done, objects](const QOVASuitList& suits, const DotNetError& error) {
                done(objects(suits), error);
            });
        }
    } else if (kind == 1) {
        if (auto goodsTag = std::dynamic_pointer_cast<QOVATagData>(tag)) {
            // Goods listing by tag likewise sends tagName, not the alias that matched.
            QOVADotNetAPIManager::getGoodsListByTag(
                goodsTag->tagName, page, 20, false, {},
                [done, objects](const QOVAGoodsInfoList& goods, const QString&, const std::shared_ptr<ExtraImageData>&,
                                const DotNetError& error) { done(objects(goods), error); });
        } else {
            QOVADotNetAPIManager::getGoodsListWithKeyWords(word, page, 20, [done, objects](const QOVAGoodsInfoList& goods, const DotNetError& error) {
                done(objects(goods), error);
            });
        }
    } else {
        // This call takes the page size before the page number, unlike the others.
        QOVADotNetAPIManager::searchWithUserName(word, 20, page, [done, objects](const QList<std::shared_ptr<QOVAFansData>>& users,
                                                                                const DotNetError& error) {
            done(objects(users), error);
        });
    }
}

void SearchHomeViewController::searchDoneWithError(const std::optional<net::Error>& error, const QList<base::ObjectPtr>& list,
                                                   const PagedList::Ask& ask, int kind, const QString& word)
{
    auto holder = searchResults[size_t(kind)];
    // A reply is the holder's only when it was asked for that very holder: a
    // new search of the same word has a holder of its own.
    const bool current = holder && holder == ask.holder && holder->styleName == word && paging_.isCurrent(ask);
    if (error) {
        // Only the holder the request was made for stops loading.
        if (current) {
            paging_.failed(ask);
            stopLoadingWithSearchType(kind);
        } else {
            // A stale failure stops only the waiting view, and only when the visible holder is not
            // loading.
            stopWaitingUnlessLoading();
        }
        // The error tip shows for stale replies as well.
        CommonUtils::popTipWithMessage(error->message);
        return;
    }
    if (!current) {
        stopWaitingUnlessLoading();
        return;
    }
    if (ask.refresh) {
        // A refresh replaces the list. The word enters history only when the first page brought
        // something.
        holder->mutableListArray().clear();
        if (!list.isEmpty()) {
            // The word the request searched, filed under the kind it searched.
            historyInsertKeyWords(word, historyOf(kind));
            QOVALocalDataManager::saveSearchHistoryWithSuitHistory(suitSearchHistory, goodsSearchHistory, userSearchHistory);
        }
        // The list is emptied already: the page merges as a further one.
        holder->isRefreshing = false;
    }
    holder->addArrayData(list);
    // paging_ is given noMoreData after the page has been merged into the holder.
    paging_.took(ask, holder->noMoreData);
    stopLoadingWithSearchType(kind);
}

void SearchHomeViewController::stopWaitingUnlessLoading()
{
    if (!(dataSource() && dataSource()->isLoading))
        waitingView()->stopAnimating();
}

void SearchHomeViewController::stopLoadingWithSearchType(int kind)
{
    // Replies for a kind not on screen leave the cells and waiting view alone; changeSearchTypeTo
    // stops the waiting view itself.
    if (kind != currentSearchType)
        return;
    const bool noMore = dataSource() && dataSource()->noMoreData;
    // This screen has its own words for the end of the list.
    for (const auto& cell : {loadMoreCellInTableView(), loadMoreCellInCollectionView()}) {
        cell->aivInM->stopAnimating();
        cell->morePromptLabel->setText(noMore ? QStringLiteral("没有更多数据了~") : QStringLiteral("加载更多"));
    }
    waitingView()->stopAnimating();
    reloadLists();
}

void SearchHomeViewController::loadMoreData()
{
    auto holder = dataSource();
    // Nothing to page outside result mode.
    if (!holder)
        return;
    // After a tab switch paging_ may still point at another kind's holder, so it is reset to the
    // visible one before each load-more.
    paging_.setHolder(holder);
    paging_.loadMore();
}

void SearchHomeViewController::updateHideView()
{
    // The waterfall shows only suit or goods results; history, suggestions and user results all
    // use the table.
    const bool waterfall = isSearchResult && currentSearchType != 2;
    collectionView->setHidden(!waterfall);
    tableView->setHidden(waterfall);
}

std::shared_ptr<ui::View> SearchHomeViewController::emptyView()
{
    const double W = searchWidth();
    // Built new on each call; callers keep one copy per list (emptyCollection_ and emptyTable_),
    // since a view can have only one parent.
    auto v = std::make_shared<ui::View>(ui::Rect{{0, 20}, {W, 300}});
    auto row = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, QString());
    row->setFrame({{0, 0}, {W, 300}});
    row->setNoneDisplayText(QStringLiteral("暂无搜索内容哦"), 1);
    v->addSubview(row);
    return v;
}

void SearchHomeViewController::reloadLists()
{
    auto holder = dataSource();
    // Empty means the holder reached its end with no items; a holder still waiting for its first
    // page does not count.
    const bool empty = holder && holder->listArray().isEmpty() && holder->noMoreData;
    if (empty && !emptyCollection_)
        emptyCollection_ = emptyView();
    // Users get their empty row as a table section header instead.
    collectionView->setHeaderView(empty && currentSearchType != 2 ? emptyCollection_ : nullptr);
    // The footer is set once items exist and is not removed here.
    if (holder && !holder->listArray().isEmpty())
        collectionView->setFooterView(loadMoreCellInCollectionView());
    collectionView->reloadData();
    // Both lists are reloaded, because either may be shown next.
    tableView->reloadData();
}

std::shared_ptr<QOVALoadMoreCell> SearchHomeViewController::loadMoreCellInTableView()
{
    if (!loadMoreTable_) {
        loadMoreTable_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
        loadMoreTable_->setFrame({{0, 0}, {searchWidth(), 30}});
    }
    return loadMoreTable_;
}

std::shared_ptr<QOVALoadMoreCell> SearchHomeViewController::loadMoreCellInCollectionView()
{
    if (!loadMoreCollection_) {
        loadMoreCollection_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
        loadMoreCollection_->setFrame({{0, 0}, {searchWidth(), 30}});
    }
    return loadMoreCollection_;
}

// Kinds -----------------------------------------------------------------------

void SearchHomeViewController::styleTabs()
{
    for (int i = 0; i < tabs_.size(); ++i) {
        const bool current = i == currentSearchType;
        tabs_[i]->setTitleColor(current ? kSearchPink : kSearchGrey, ui::ControlStates::Normal);
        tabs_[i]->setTransform(current ? ui::Transform::identity() : ui::Transform::scale(0.8, 0.8));
    }
    // Guards the index in case the tabs were not built yet.
    if (selectLine && currentSearchType < tabs_.size())
        selectLine->setLeft(tabs_[currentSearchType]->left() + 18);
}

void SearchHomeViewController::changeSearchTypeTo(int kind)
{
    // The same kind or an out-of-range one is ignored, so swipes past either end do nothing.
    if (kind == currentSearchType || kind < 0 || kind > 2)
        return;
    waitingView()->stopAnimating();
    // The offset is saved on the outgoing holder before currentSearchType changes, because
    // dataSource() reads currentSearchType.
    if (auto holder = dataSource())
        holder->setLastListOffset(currentSearchType == 2 ? tableView->contentOffset() : collectionView->contentOffset());
    const int oldKind = currentSearchType;
    currentSearchType = kind;
    std::weak_ptr<SearchHomeViewController> weak = std::static_pointer_cast<SearchHomeViewController>(shared_from_this());
    ui::animate(0.3, [weak] {
        if (auto s = weak.lock())
            s->styleTabs();
    });
    const bool fromRight = kind > oldKind;
    // Runs inside the push transition, so the list swap and reload are animated together.
    auto changes = [weak, kind] {
        auto s = weak.lock();
        if (!s)
            return;
        s->updateHideView();
        if (s->isSearchResult) {
            auto holder = s->searchResults[size_t(kind)];
            // A holder is reused only if it was made for the text now in the field, and then its
            // saved offset is restored; otherwise the word is searched again under the new kind.
            if (holder && holder->styleName == s->textView->text()) {
                s->reloadLists();
                (kind == 2 ? static_cast<ui::ScrollView&>(*s->tableView) : static_cast<ui::ScrollView&>(*s->collectionView))
                    .setContentOffset(holder->lastListOffset());
            } else {
                s->searchWords();
            }
        } else {
            s->updateSearchTipsWithKeywords();
        }
        // Reloads again, so the lists also refresh after a suggestion update or a search that
        // returned without reloading.
        s->reloadLists();
    };
    // Before the view loads there is no content view to animate, so the changes run at once.
    if (!listsContentView) {
        changes();
        return;
    }
    ui::Transition push;
    push.type = ui::TransitionType::Push;
    // A higher kind slides in from the right and a lower one from the left, matching the tab
    // order.
    push.subtype = fromRight ? ui::TransitionSubtype::FromRight : ui::TransitionSubtype::FromLeft;
    push.duration = 0.3;
    ui::transitionWithView(*listsContentView, push, changes);
}

void SearchHomeViewController::handleSwipe(bool toLeft)
{
    // Clamped at both ends: no move past suits or past users.
    if (toLeft && currentSearchType < 2)
        changeSearchTypeTo(currentSearchType + 1);
    else if (!toLeft && currentSearchType > 0)
        changeSearchTypeTo(currentSearchType - 1);
}

// Field ------------------------------------------------------------------------

bool SearchHomeViewController::implements(ui::TextViewDelegate::Op op) const
{
    using Op = ui::TextViewDelegate::Op;
    // Only these four text-view callbacks are claimed; the others are not called on this screen.
    return op == Op::ShouldChangeText || op == Op::DidChange || op == Op::DidBeginEditing || op == Op::DidEndEditing;
}

void SearchHomeViewController::textViewDidBeginEditing(ui::TextView&)
{
    // The mask covers the lists while the keyboard is up.
    if (maskView)
        maskView->setHidden(false);
}

void SearchHomeViewController::textViewDidEndEditing(ui::TextView&)
{
    if (maskView)
        maskView->setHidden(true);
}

void SearchHomeViewController::endInputWords()
{
    if (textView)
        textView->resignFirstResponder();
}

void SearchHomeViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    // Any touch that reaches the screen hides the keyboard before the base handling.
    endInputWords();
    QOVAViewController::touchesBegan(touches, event);
}

bool SearchHomeViewController::shouldChangeTextInRange(ui::TextView&, ui::TextRange, const QString& text)
{
    // The return key starts the search and is not inserted into the field.
    if (text == QLatin1String("\n")) {
        searchWords();
        return false;
    }
    return true;
}

void SearchHomeViewController::textViewDidChange(ui::TextView&)
{
    // Editing leaves result mode before the suggestions are recomputed.
    if (isSearchResult) {
        isSearchResult = false;
        updateHideView();
        reloadLists();
    }
    updateSearchTipsWithKeywords();
    // Any edit drops the results of every kind.
    for (auto& holder : searchResults)
        holder.reset();
}

// Table ------------------------------------------------------------------------

bool SearchHomeViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool SearchHomeViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

bool SearchHomeViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

int SearchHomeViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // Two sections while typing or showing history: section 0 has no rows and carries only the
    // history header, section 1 has the entries.
    return isSearchResult ? 1 : 2;
}

int SearchHomeViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (isSearchResult) {
        if (currentSearchType != 2 || !dataSource())
            return 0;
        const int n = int(dataSource()->listArray().size());
        // One extra row for the load-more cell; an empty list has no rows, so its empty header
        // shows alone. Example: 7 users give 8 rows, with row 7 being the load-more cell.
        return n > 0 ? n + 1 : 0;
    }
    if (section == 0)
        return 0;
    if (textView->text().isEmpty())
        return int(historyOf(currentSearchType).size());
    if (currentSearchType == 0)
        return int(suitTagTipsArray.size());
    if (currentSearchType == 1)
        return int(goodsTagTipsArray.size());
    return 0;
}

std::shared_ptr<ui::TableViewCell> SearchHomeViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    if (isSearchResult) {
        // Result rows exist only when numberOfRowsInSection found a user holder, so dataSource()
        // is set here.
        const auto& list = dataSource()->listArray();
        if (indexPath.row >= list.size())
            return loadMoreCellInTableView();
        const QString id = QStringLiteral("SearchUserResultCell");
        auto cell = std::dynamic_pointer_cast<SearchUserResultCell>(table.dequeueReusableCellWithIdentifier(id));
        if (!cell)
            cell = std::make_shared<SearchUserResultCell>(id);
        cell->layoutWithFansData(std::dynamic_pointer_cast<QOVAFansData>(list.at(indexPath.row)));
        return cell;
    }
    const QString id = QStringLiteral("SearchCell");
    auto cell = std::dynamic_pointer_cast<SearchCell>(table.dequeueReusableCellWithIdentifier(id));
    if (!cell)
        cell = std::make_shared<SearchCell>(id);
    // Suggestion and history rows highlight the characters typed in the field.
    cell->layoutCellWithSearchTitle(wordOfRow(indexPath.row), textView->text());
    return cell;
}

double SearchHomeViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    if (isSearchResult)
        return dataSource() && indexPath.row < dataSource()->listArray().size() ? SearchUserResultCell::heightForCell() : 30;
    return SearchCell::heightForCell();
}

double SearchHomeViewController::heightForHeaderInSection(ui::TableView& table, int section)
{
    // The height is taken from the header itself, so the header and its reported height always
    // agree.
    auto v = viewForHeaderInSection(table, section);
    return v ? v->height() : 0;
}

std::shared_ptr<ui::View> SearchHomeViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    if (isSearchResult) {
        auto holder = dataSource();
        if (holder && holder->listArray().isEmpty() && holder->noMoreData) {
            if (!emptyTable_)
                emptyTable_ = emptyView();
            return emptyTable_;
        }
        return nullptr;
    }
    // The history header shows only in section 0, with an empty field and a non-empty history for
    // the current kind.
    if (section != 0 || !textView->text().isEmpty() || historyOf(currentSearchType).isEmpty())
        return nullptr;
    if (!historyHeader_) {
        const double W = searchWidth();
        historyHeader_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 44}});
        auto l = searchLabel({{12, 17}, {100, 14}}, ui::Font::systemFont(14), kSearchPink);
        l->setText(QStringLiteral("最近搜索:"));
        historyHeader_->addSubview(l);
        auto line = std::make_shared<ui::View>(ui::Rect{{0, 43}, {W, searchHairline()}});
        line->setBackgroundColor(kSearchPink);
        historyHeader_->addSubview(line);
    }
    return historyHeader_;
}

void SearchHomeViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    if (isSearchResult) {
        const auto& list = dataSource()->listArray();
        if (indexPath.row >= list.size())
            return; // the load-more row opens nothing
        if (auto user = std::dynamic_pointer_cast<QOVAFansData>(list.at(indexPath.row)))
            QOVAAppLinkManager::sharedManager().goOtherProfile(user->userId, user->userType, false);
        return;
    }
    // A history or suggestion tap puts its word into the field and searches it under the current
    // kind.
    textView->setText(wordOfRow(indexPath.row));
    searchWords();
}

void SearchHomeViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto holder = dataSource();
    if (!holder || holder->noMoreData)
        return;
    const double y = scrollView.contentOffset().y;
    // Loads more once the bottom edge is within 30 points of the content end. Example: content
    // height 1000 and view height 500 trigger at offset 471, since 971 > 970.
    if (y > 0 && y + scrollView.height() > scrollView.contentSize().height - 30)
        loadMoreData();
}

// Waterfall --------------------------------------------------------------------

int SearchHomeViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    auto holder = dataSource();
    // User results never fill the waterfall.
    return holder && currentSearchType != 2 ? int(holder->listArray().size()) : 0;
}

std::shared_ptr<ui::View> SearchHomeViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    // Called only for rows numberOfRowsInCollectionView reported, so dataSource() is set here.
    const auto item = dataSource()->listArray().value(index);
    auto self = std::static_pointer_cast<SearchHomeViewController>(shared_from_this());
    if (currentSearchType == 0) {
        auto cell = view.dequeueReusableViewForClass<ImpressCollectionCell>();
        if (!cell) {
            cell = ImpressCollectionCell::initWithColumnWidth(int(view.colWidth()));
            // The delegate is set only when a cell is created; reused cells keep it.
            cell->setDelegate(self);
        }
        cell->layoutCellWithSuitData(std::dynamic_pointer_cast<QOVASuitData>(item), true);
        return cell;
    }
    auto cell = view.dequeueReusableViewForClass<GoodsCollectionCell>();
    if (!cell) {
        cell = GoodsCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->delegate = std::static_pointer_cast<QOVASelectGoodsDelegate>(self);
    }
    cell->fillCellWithObject(view, item, index);
    return cell;
}

double SearchHomeViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    // Guards a missing holder; value() yields null past the end, and the height functions receive
    // that null.
    const auto item = dataSource() ? dataSource()->listArray().value(index) : nullptr;
    if (currentSearchType == 0)
        return ImpressCollectionCell::heightForCellWithSuitData(std::dynamic_pointer_cast<QOVASuitData>(item), true, view.colWidth());
    return GoodsCollectionCell::rowHeightForObject(item, view.colWidth());
}

bool SearchHomeViewController::implements(QOVASelectSuitDelegate::Op op) const
{
    // Suit taps and their product button are the only suit callbacks claimed.
    return op == QOVASelectSuitDelegate::Op::SelectSuit || op == QOVASelectSuitDelegate::Op::ClickProduct;
}

void SearchHomeViewController::openSuit(const std::shared_ptr<QOVASuitData>& suit, bool toGoods)
{
    if (!suit)
        return;
    screens::OutfitDetailScreens::SuitDetailOptions options;
    options.scrollingToGoods = toGoods;
    // The detail screen gets the whole suit holder and the waterfall as scroll-position delegate;
    // if the directory returns no screen, nothing is pushed.
    if (auto screen = screens::directory().outfitDetail.suitDetailInList(
            suit, searchResults[0], {}, std::static_pointer_cast<QOVAScrollPositionDelegate>(collectionView), options)) {
        screen->hidesBottomBarWhenPushed = true;
        pushViewController(screen, true);
    }
}

void SearchHomeViewController::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    openSuit(suit, false);
}

void SearchHomeViewController::clickProductButton(const std::shared_ptr<QOVASuitData>& suit)
{
    openSuit(suit, true);
}

bool SearchHomeViewController::implements(QOVASelectGoodsDelegate::Op op) const
{
    return op == QOVASelectGoodsDelegate::Op::SelectGoodsInfo;
}

void SearchHomeViewController::selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods)
        return;
    auto screen = std::make_shared<GoodsDetailViewController>();
    screen->setGoodsId(goods->goodsId);
    // The detail screen gets the goods holder and the waterfall, mirroring openSuit.
    screen->setGoodsInfoDataArray(searchResults[1]);
    screen->slideDelegate = std::static_pointer_cast<QOVAScrollPositionDelegate>(collectionView);
    pushViewController(screen, true);
}

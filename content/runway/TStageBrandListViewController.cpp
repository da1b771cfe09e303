// The runway brand index: grouping and order of the brands, the cache, the
// rows of three and the page a brand opens.

#include "content/runway/TStageBrandListViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include <algorithm>

namespace {

double brandIndexRatio()
{
    // The design width is 320 points, so every index layout value is scaled by screen width / 320.
    return device::info().screenWidth / 320.0;
}

QStringList capitals()
{
    // The section order A to Z comes from this list; each entry is a one-character string that is
    // matched against letterOf.
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters << QString(QChar::fromLatin1(c));
    return letters;
}

// Compares from position i and j on: a run of digits against a run of
// digits by value (then by length, so "02" follows "2"), anything else by
// its case-folded character.
int naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a.at(i), cb = b.at(j);
        // Only ASCII digits start a numeric run; other Unicode digits are compared as single
        // case-folded characters.
        if (ca.isDigit() && cb.isDigit() && ca.unicode() < 128 && cb.unicode() < 128) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).unicode() < 128 && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).unicode() < 128 && b.at(ej).isDigit())
                ++ej;
            // Leading zeros do not count for the value.
            qsizetype si = i, sj = j;
            // At least one digit is kept, so "000" has the value "0" and an effective length of 1.
            while (si < ei - 1 && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj < ej - 1 && b.at(sj) == QLatin1Char('0'))
                ++sj;
            const qsizetype li = ei - si, lj = ej - sj;
            // Once leading zeros are gone, a longer run is a larger number: "9" against "10"
            // compares lengths 1 and 2 and returns -1.
            if (li != lj)
                return li < lj ? -1 : 1;
            // The runs have equal length here, so comparing them character by character orders
            // them by value.
            const int c = QStringView(a).mid(si, li).compare(QStringView(b).mid(sj, lj));
            if (c != 0)
                return c;
            // The values are equal, so the run with fewer leading zeros comes first: "2" (length
            // 1) before "02" (length 2).
            if (ei - i != ej - j)
                return (ei - i) < (ej - j) ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Case folding makes "a" and "A" equal, so the loop goes on to the next character.
        const char32_t fa = ca.toCaseFolded().unicode(), fb = cb.toCaseFolded().unicode();
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string is a prefix of the other, the shorter one sorts first.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

// The capital a nickname is filed under, or none.
QChar letterOf(const QString& nickname)
{
    // An empty nickname gives a null QChar, which matches no capital, so that brand ends up under
    // "#".
    if (nickname.isEmpty())
        return {};
    const QChar c = nickname.at(0);
    // Only the ASCII letters a to z and A to Z get a capital; a first character such as "é" or a
    // digit also files the brand under "#".
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        return c.toUpper();
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return c;
    return {};
}

void sortBrands(QList<std::shared_ptr<QOVAUserData>>& brands)
{
    // A stable sort keeps the list order for nicknames that compare equal, for example ones that
    // differ only in case.
    std::stable_sort(brands.begin(), brands.end(), [](const auto& a, const auto& b) {
        return TStageBrandListViewController::nicknameLess(a->userNickname, b->userNickname);
    });
}

} // namespace

// TStageBrandListCell --------------------------------------------------------------

TStageBrandListCell::TStageBrandListCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double r = brandIndexRatio();
    // Positions are in 320-point design units, scaled by r: avatars are 82 wide and start 96
    // apart, and each 92-wide name starts 5 points left of its avatar so the name centres under
    // it.
    const double avatarX[3] = {16, 112, 208};
    const double nameX[3] = {11, 107, 203};
    for (int i = 0; i < 3; ++i) {
        auto avatar = std::make_shared<QOVAImageView>(ui::Rect{{avatarX[i] * r, 10}, {82 * r, 82 * r}});
        avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
        avatar->setClipsToBounds(true);
        avatar->setBackgroundColor(ui::Color::white());
        avatar->layer().setBorderWidth(1);
        avatar->layer().setBorderColor(ui::Color::rgb255(99, 99, 99));
        avatar->setUserInteractionEnabled(true);
        // The tag holds the position 0 to 2, the same index the tap lambda passes to
        // tapInBrandView.
        avatar->setTag(i);
        avatar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this, i](ui::GestureRecognizer&) {
            tapInBrandView(i);
        }));
        contentView()->addSubview(avatar);
        brandImages[i] = avatar;

        // The name sits 13 points below the avatar's bottom (10 + 82r + 3).
        auto name = std::make_shared<ui::Label>(ui::Rect{{nameX[i] * r, 82 * r + 13}, {92 * r, 14}});
        name->setFont(ui::Font::systemFont(10));
        name->setTextAlignment(ui::TextAlignment::Center);
        name->setTextColor(ui::Color::rgb255(45, 45, 45));
        contentView()->addSubview(name);
        brandNameLabels[i] = name;
    }
}

void TStageBrandListCell::setBrandDataArray(const QList<std::shared_ptr<QOVAUserData>>& brands)
{
    brandDataArray = brands;
    for (int i = 0; i < 3; ++i) {
        // A null entry is hidden just like a missing position.
        const bool has = i < brands.size() && brands.at(i);
        brandImages[i]->setHidden(!has);
        brandNameLabels[i]->setHidden(!has);
        if (!has)
            continue;
        // The thumbnail is asked for at 200r pixels, about 2.4 times the 82r display size.
        brandImages[i]->setWebImageWithURL(CommonUtils::thumbnailUrlString(brands.at(i)->userHeadPicUrl, int(200 * brandIndexRatio())));
        brandNameLabels[i]->setText(brands.at(i)->userNickname);
    }
}

void TStageBrandListCell::tapInBrandView(int index)
{
    // A position past the stored brands is ignored, for example the third avatar of a last row
    // that holds two brands.
    if (index < 0 || index >= brandDataArray.size())
        return;
    if (auto d = ui::answering(delegate, QOVASelectUserDelegate::Op::SelectUser))
        d->selectUserDataWithUserData(brandDataArray.at(index));
}

// TStageBrandListViewController ----------------------------------------------------

TStageBrandListViewController::TStageBrandListViewController()
    : cArray(capitals())
{
    trackedViewName = QStringLiteral("T台品牌列表页面");
    // The cached list is applied before any view exists: tableView is still empty, so there is no
    // reload here, and the list is written back to the cache.
    if (const auto cached = QOVALocalDataManager::loadAllTStageBrandUserListFromLocal())
        getBrandListSuccess(*cached);
}

bool TStageBrandListViewController::nicknameLess(const QString& a, const QString& b)
{
    // A brand without a nickname goes after every named one.
    if (a.isEmpty() != b.isEmpty())
        return b.isEmpty();
    // Here both nicknames are empty or both are named; two empty ones compare equal.
    return naturalCompare(a, b) < 0;
}

double TStageBrandListViewController::rowHeight()
{
    // The 42 points are 10 top, 13 gap and 14 of label, plus 5 below: with r = 1, the height is 82
    // + 42 = 124.
    return 82 * brandIndexRatio() + 42;
}

void TStageBrandListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    // shared_from_this needs the controller to be owned by a std::shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    auto self = std::static_pointer_cast<TStageBrandListViewController>(shared_from_this());

    // The table starts 64 points down, under the navigation bar added next, and fills the rest of
    // the screen.
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 64}, {w, h - 64}}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->sectionIndexColor = ui::Color::black();
    table->sectionIndexBackgroundColor = ui::Color::clear();
    table->sectionIndexTrackingBackgroundColor = ui::Color::clear();
    view()->addSubview(table);
    // tableView is weak; the view hierarchy is what keeps the table alive.
    tableView = table;
    mainScrollView = table;

    auto bar = NaviBarView::create(1, 0);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    bar->setTitle(QStringLiteral("品牌"));
    view()->addSubview(bar);
    naviBar = bar;

    // This reload shows the cached sections at once, before refreshData's reply arrives.
    table->reloadData();
    refreshData();
}

void TStageBrandListViewController::refreshData()
{
    // The request holds the screen, so a reply after the user left still
    // rebuilds the sections and writes the cache.
    auto self = std::static_pointer_cast<TStageBrandListViewController>(shared_from_this());
    QOVADotNetAPIManager::getTStageBrandListWithBlock([self](const QList<std::shared_ptr<QOVAUserData>>& list,
                                                            const std::optional<net::Error>& error) {
        // After an error only a tip is shown; the sections on screen stay as they were.
        if (error) {
            CommonUtils::popTipWithMessage(QOVADotNetClient::displayText(*error));
            return;
        }
        self->getBrandListSuccess(list);
    });
}

void TStageBrandListViewController::getBrandListSuccess(const QList<std::shared_ptr<QOVAUserData>>& list)
{
    brandArray.clear();
    brandIndexArray.clear();
    // The header cache is cleared together with the letters, so no header keeps an old letter.
    headerViews_.clear();
    QList<std::shared_ptr<QOVAUserData>> rest;
    // Null entries are dropped before grouping and before the cache is written.
    for (const auto& brand : list)
        if (brand)
            rest.append(brand);
    if (!rest.isEmpty()) {
        QOVALocalDataManager::saveTStageBrandUserListWithArray(rest);
        // Each pass removes the brands it takes from rest, so after the 26 passes rest holds only
        // the brands for the "#" section.
        for (const QString& letter : cArray) {
            QList<std::shared_ptr<QOVAUserData>> group;
            for (auto it = rest.begin(); it != rest.end();) {
                if (letterOf((*it)->userNickname) == letter.at(0)) {
                    group.append(*it);
                    it = rest.erase(it);
                } else {
                    ++it;
                }
            }
            // Letters with no brands get no section, which keeps brandIndexArray and brandArray
            // the same length and in step.
            if (group.isEmpty())
                continue;
            sortBrands(group);
            brandArray.append(group);
            brandIndexArray.append(letter);
        }
        if (!rest.isEmpty()) {
            sortBrands(rest);
            brandArray.append(rest);
            brandIndexArray.append(QStringLiteral("#"));
        }
    }
    // The lock is empty during construction and after the table is gone; the data is rebuilt
    // either way.
    if (auto table = tableView.lock())
        table->reloadData();
}

bool TStageBrandListViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Only the optional operations named here are reported as implemented; the required data
    // source methods are overridden anyway.
    return op == ui::TableViewDataSource::Op::NumberOfSections || op == ui::TableViewDataSource::Op::SectionIndexTitles;
}

bool TStageBrandListViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

int TStageBrandListViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (section < 0 || section >= brandArray.size())
        return 0;
    // This is a rounding-up division: 7 brands give (7 + 2) / 3 = 3 rows.
    return int((brandArray.at(section).size() + 2) / 3);
}

std::shared_ptr<ui::TableViewCell> TStageBrandListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    auto cell = std::dynamic_pointer_cast<TStageBrandListCell>(table.dequeueReusableCellWithIdentifier(TStageBrandListCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<TStageBrandListCell>();
        // The delegate is set only on new cells; a reused cell keeps the one it got when it was
        // made.
        cell->delegate = std::static_pointer_cast<QOVASelectUserDelegate>(
            std::static_pointer_cast<TStageBrandListViewController>(shared_from_this()));
    }
    // For a section out of range, the cell is returned with whatever brands it last held.
    if (path.section < brandArray.size()) {
        const auto& group = brandArray.at(path.section);
        const int from = path.row * 3;
        // The last row takes only what is left: with 7 brands, row 2 starts at 6 and takes min(1,
        // 3) = 1 brand.
        cell->setBrandDataArray(group.mid(from, std::min<qsizetype>(group.size() - from, 3)));
    }
    return cell;
}

std::shared_ptr<ui::View> TStageBrandListViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    // Each section's header is made once per list.
    if (section < 0 || section >= brandIndexArray.size())
        return nullptr;
    // The cache is resized to one empty slot per section whenever the section count changes.
    if (headerViews_.size() != brandIndexArray.size())
        headerViews_ = QList<std::shared_ptr<ui::View>>(brandIndexArray.size());
    if (headerViews_.at(section))
        return headerViews_.at(section);
    const double w = device::info().screenWidth;
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 20}});
    header->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    auto label = std::make_shared<ui::Label>(ui::Rect{{22, 0}, {40, 20}});
    label->setFont(ui::Font::systemFont(13));
    label->setTextColor(ui::Color::black());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clear());
    label->setText(brandIndexArray.at(section));
    header->addSubview(label);
    headerViews_[section] = header;
    return header;
}

void TStageBrandListViewController::selectUserDataWithUserData(const std::shared_ptr<QOVAUserData>& brand)
{
    // The brand's id and user type go to goUserDetailWithUid; a null brand does nothing.
    if (brand)
        goUserDetailWithUid(brand->userId, brand->userType);
}

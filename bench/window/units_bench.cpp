// Each unit kept for speed or memory, against the plain form it replaces,
// side by side in one run at a player's sizes (1,000 and 10,000 files) and
// at 200,000 for how costs grow: the name sort against a sort by
// gameFileNameLess alone, the compare rows kept as values against rows that
// keep their codes, ShownRows against QSortFilterProxyModel, and what the
// compare window's rows cost going in at once (before, they went in time
// slices).
#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "decoder/game_folder.h"
#include "decoder/name_sort_key.h"
#include "demo/demo_data.h"
#include "support/own_home.h"
#include "support/temp_dir.h"
#include "window/compare/compare_model.h"
#include "window/compare/shown_rows.h"

// The heap in use and its peak, for what one step adds beside what stands.
namespace {
std::atomic<std::size_t> heapNow{0}, heapPeak{0};
void* counted(void* p)
{
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = heapNow += malloc_usable_size(p);
    for (std::size_t peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) {}
    return p;
}
void uncounted(void* p) noexcept
{
    if (p) {
        heapNow -= malloc_usable_size(p);
        std::free(p);
    }
}
}  // namespace

void* operator new(std::size_t n)
{
    return counted(std::malloc(n));
}
void* operator new[](std::size_t n)
{
    return counted(std::malloc(n));
}
void operator delete(void* p) noexcept
{
    uncounted(p);
}
void operator delete[](void* p) noexcept
{
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    uncounted(p);
}

namespace {

namespace fs = std::filesystem;

// Median and spread (lowest, highest) of `rounds` runs of `f`, in ms.
struct Timing {
    double median = 0, low = 0, high = 0;
};
Timing timed(int rounds, const std::function<void()>& setUp, const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        setUp();
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}
std::string text(const Timing& t)
{
    char out[64];
    std::snprintf(out, sizeof out, "%.2f ms (%.2f-%.2f)", t.median, t.low, t.high);
    return out;
}

// What `f` takes from the heap at its peak beyond what stood before it, per item.
double peakBytesPer(std::size_t items, const std::function<void()>& f)
{
    const std::size_t before = heapNow;
    heapPeak = before;
    f();
    return static_cast<double>(heapPeak - before) / static_cast<double>(items);
}

std::string nameOf(std::size_t i)
{
    char name[64];
    std::snprintf(name, sizeof name, "Monza qualifying lap %06zu.rp3", i);
    return name;
}

// The names of n files in the order a listing gives them (none in particular).
zelvaro::NameList shuffledNames(std::size_t n)
{
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    zelvaro::NameList names;
    for (const std::size_t i : order) {
        const std::string name = nameOf(i);
        names.push_back(zelvaro::NameView(name.data(), name.size()), true);
    }
    return names;
}

void nameSorts(std::size_t n)
{
    zelvaro::NameList names;
    const auto plain = [&] {
        names.sort([](zelvaro::NameView a, zelvaro::NameView b) { return zelvaro::gameFileNameLess(a, b); });
    };
    for (const bool leads : {true, false}) {
        const std::function<void()> sort = leads ? std::function<void()>([&] { zelvaro::sortByName(names); }) : plain;
        const Timing t = timed(
            7, [&] { names = shuffledNames(n); }, sort);
        names = shuffledNames(n);
        const double bytes = peakBytesPer(n, sort);
        std::printf("| name sort, %s | %zu | %s | %.1f B/name |\n",
                    leads ? "`sortByName` (leads made as compared)" : "`gameFileNameLess` alone", n, text(t).c_str(),
                    bytes);
    }
}

// Sorts and filters CompareModel's rows on the stored values, as ShownRows does.
class ProxyRows : public QSortFilterProxyModel {
public:
    ProxyRows(CompareModel* model, QObject* parent) : QSortFilterProxyModel(parent), model_(model)
    {
        setSourceModel(model);
    }
    void setNameFilter(const QString& text)
    {
        filter_ = text;
        invalidateFilter();
    }

protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        const int ka = model_->sortKey(a.row(), a.column()), kb = model_->sortKey(b.row(), b.column());
        if ((ka == kNoValue) != (kb == kNoValue))
            return (kb == kNoValue) == (sortOrder() == Qt::AscendingOrder);
        return ka < kb;
    }
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        return filter_.isEmpty() || model_->nameOf(row).contains(filter_, Qt::CaseInsensitive);
    }

private:
    CompareModel* model_;
    QString filter_;
};

struct Folder {
    std::shared_ptr<zelvaro::GameFolder> listing;
    CompareTables tables;
    CompareRows rows;
};

// n empty game files named as players name them, and rows as their settings
// would decode, a value for every setting (a file in sixteen without one).
Folder makeFolder(const fs::path& root, std::size_t n)
{
    const fs::path folder = root / ("files " + std::to_string(n));
    fs::create_directories(folder);
    for (std::size_t i = 0; i < n; ++i)
        ::close(::open((folder / nameOf(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    Folder f;
    f.listing = std::make_shared<zelvaro::GameFolder>(folder);
    const fs::path tables = root / "tables";
    if (!fs::exists(tables))
        zelvaro::demo::writeTables(tables, zelvaro::demo::makeTables(1));
    for (const auto& p : zelvaro::kTuningParameters)
        f.tables[p.index()] = zelvaro::loadSignatureTable(p, zelvaro::TableFolders(tables));
    for (std::size_t i = 0; i < n; ++i) {
        zelvaro::CodeBlockRead read;
        for (const auto& p : zelvaro::kTuningParameters) {
            const int value = -100 + static_cast<int>((i * 37 + p.index() * 11) % 201);
            if (i % 16 != 5 || p.index() != 3)
                read.block.codes[p.index()] = f.tables[p.index()].table.entry(p.entryOfValue(value));
        }
        f.rows.add(CompareRows::decode(read, f.tables), read);
    }
    return f;
}

// The rows kept as values, their codes made again where asked for (the
// tooltips, the CSV), against rows that keep their codes beside the values.
void rowForms(const Folder& f)
{
    const std::size_t n = f.rows.size();
    CompareRows values;
    const double valueBytes = peakBytesPer(n, [&] { values = f.rows; });
    std::vector<zelvaro::CodeBlock> codes;
    const double codeBytes = peakBytesPer(n, [&] {
        codes.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            codes.push_back(f.rows.readOf(i, f.tables).block);
    });
    std::size_t held = 0;
    const Timing remade = timed(
        7, [] {},
        [&] {
            for (std::size_t i = 0; i < n; ++i)
                held += f.rows.readOf(i, f.tables).block.codes[0].has_value();
        });
    const Timing kept = timed(
        7, [] {},
        [&] {
            for (std::size_t i = 0; i < n; ++i)
                held += codes[i].codes[0].has_value();
        });
    std::printf("| compare rows as values, codes made again | %zu | every row's codes: %s | %.1f B/row |\n", n,
                text(remade).c_str(), valueBytes);
    std::printf("| compare rows keeping their codes | %zu | every row's codes: %s | %.1f B/row more |\n", n,
                text(kept).c_str(), codeBytes);
    if (held == 0)
        std::printf("(no codes)\n");
}

// Sorting by a setting, filtering by name, and rows arriving while sorted,
// through each sorting model over the same rows, under a shown view.
template <typename Sorted>
void sortingModel(const char* name, const Folder& f, const std::function<void(Sorted&, const QString&)>& filter)
{
    const std::size_t n = f.rows.size();
    CompareModel model;
    QTableView view;
    view.resize(800, 500);
    std::unique_ptr<Sorted> rows;
    const auto fresh = [&] {
        view.setModel(nullptr);
        rows.reset();
        model.setFolder(f.listing, f.tables);
        model.add(f.rows);
        rows = std::make_unique<Sorted>(&model, nullptr);
        view.setModel(rows.get());
        view.show();
        QCoreApplication::processEvents();
    };
    const Timing sort = timed(5, fresh, [&] { rows->sort(2, Qt::AscendingOrder); });
    // What the sorting model holds, sorted, beside the rows themselves.
    double bytes = 0;
    {
        fresh();
        view.setModel(nullptr);
        rows.reset();
        // Qt's containers take their memory from malloc, not from new.
        const std::size_t before = mallinfo2().uordblks;
        rows = std::make_unique<Sorted>(&model, nullptr);
        view.setModel(rows.get());
        rows->sort(2, Qt::AscendingOrder);
        QCoreApplication::processEvents();
        bytes = (static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before)) / static_cast<double>(n);
    }
    const Timing filtered = timed(
        5,
        [&] {
            fresh();
            rows->sort(2, Qt::AscendingOrder);
        },
        [&] { filter(*rows, QStringLiteral("lap 00")); });
    // Rows arriving a block of 4,096 at a time while sorted by a setting.
    std::vector<CompareRows> blocks((n + 4095) / 4096);
    for (std::size_t i = 0; i < n; ++i)
        blocks[i / 4096].add(f.rows.values[i], f.rows.readOf(i, f.tables));
    double longest = 0;
    {
        view.setModel(nullptr);
        rows.reset();
        model.setFolder(f.listing, f.tables);
        rows = std::make_unique<Sorted>(&model, nullptr);
        view.setModel(rows.get());
        rows->sort(2, Qt::AscendingOrder);
        for (const CompareRows& block : blocks) {
            QElapsedTimer t;
            t.start();
            model.add(block);
            longest = std::max(longest, static_cast<double>(t.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
    }
    std::printf("| %s | %zu | sort by a setting %s; filter %s; longest block of 4,096 arriving sorted %.2f ms | "
                "%.1f B/row held, sorted, with its view |\n",
                name, n, text(sort).c_str(), text(filtered).c_str(), longest, bytes);
}

// Every row going in at once, as the compare window puts in the rows that
// arrived (a folder's readers faster than the window), in the listing's
// order and sorted by a setting.
void allAtOnce(const Folder& f)
{
    for (const bool sorted : {false, true}) {
        CompareModel model;
        ShownRows rows(&model, nullptr);
        QTableView view;
        view.resize(800, 500);
        view.setModel(&rows);
        view.show();
        const Timing all = timed(
            5,
            [&] {
                model.setFolder(f.listing, f.tables);
                rows.sort(sorted ? 2 : 0, Qt::AscendingOrder);
                QCoreApplication::processEvents();
            },
            [&] { model.add(f.rows); });
        std::printf("| every row going in at once, %s | %zu | %s | - |\n",
                    sorted ? "sorted by a setting" : "in the listing's order", f.rows.size(), text(all).c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    zelvaro::testing::OwnHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zelvaro::testing::TempDir root;
    std::printf("| unit | files | time | memory |\n|---|---|---|---|\n");
    for (const std::size_t n : {std::size_t{1000}, std::size_t{10000}, std::size_t{200000}}) {
        nameSorts(n);
        const Folder f = makeFolder(root.path(), n);
        rowForms(f);
        sortingModel<ShownRows>("`ShownRows`", f, [](ShownRows& r, const QString& t) { r.setFilter(t); });
        sortingModel<ProxyRows>("`QSortFilterProxyModel`", f,
                                [](ProxyRows& r, const QString& t) { r.setNameFilter(t); });
        allAtOnce(f);
        std::fflush(stdout);
    }
    return 0;
}

// The compare window: a folder's game files side by side, as the command line reads them.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/parallel_reader.h"
#include "support/gate.h"
#include "support/run_program.h"
#include "window/browser/file_list.h"
#include "window/common/palette_colours.h"
#include "window/common/paths.h"
#include "window/compare/compare_window.h"
#include "window/main/setting_row.h"
#include "window_support.h"

namespace {

// The CLI's reading of a folder, a JSON object per file in its order.
std::vector<nlohmann::json> cliReading(const WindowFixture& f)
{
    const auto run = zelvaro::testing::runProgram(
        zelvaro::testing::cliProgram(),
        {"decode", "--format", "json", "--tables", f.tables.path().string(), f.games.path().string()});
    std::vector<nlohmann::json> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

QStringList column(const QTableView* table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        texts << table->model()->index(r, c).data().toString();
    return texts;
}

}  // namespace

class TestCompare : public WindowTest {
    Q_OBJECT

private slots:
    void cleanup()
    {
        compare_ = nullptr;
        WindowTest::cleanup();
    }

    void rowsAreWhatTheCommandLineReads()
    {
        auto* table = open();
        const auto expected = cliReading(*f);
        QCOMPARE(table->model()->rowCount(), static_cast<int>(expected.size()));
        QCOMPARE(column(table, 0), rowTexts(f->find<FileList>("File1")));  // the file list's order
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            const auto& line = expected[static_cast<std::size_t>(r)];
            QCOMPARE(f->games.path() / toFsPath(table->model()->index(r, 0).data().toString()),
                     std::filesystem::path(line["file"].get<std::string>()));
            for (const auto& p : zelvaro::kTuningParameters) {
                const auto& value = line["settings"][std::string(p.key)];
                const QModelIndex cell = table->model()->index(r, p.order);
                QCOMPARE(cell.data().toString(),
                         value.is_null() ? QString("-") : QString::number(value.get<int>()) + " %");
                if (value.is_null()) {
                    QVERIFY(cell.data(Qt::FontRole).value<QFont>().strikeOut());
                    QCOMPARE(cell.data(Qt::ToolTipRole).toString().toLower(),
                             QString::fromStdString(line["missing"][std::string(p.key)].get<std::string>()));
                }
            }
        }
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QString("Engine tuning"));
    }

    // Numbers as numbers, cells without a value last in either order.
    void sortingBySettingPutsUndecodedLast()
    {
        for (const char* copy : {"Copy A.rp3", "Copy Z.rp3"})  // the same settings as Baseline.rp3
            std::filesystem::copy_file(f->games / "Baseline.rp3", f->games / copy);
        auto* table = open();
        const int brakes = 2;
        table->sortByColumn(brakes, Qt::AscendingOrder);
        QStringList ascending = column(table, brakes);
        QCOMPARE(ascending.last(), QString("-"));  // "Damaged save.rp3"
        ascending.removeLast();
        QStringList sorted = ascending;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return a.section(' ', 0, 0).toInt() < b.section(' ', 0, 0).toInt();
        });
        QCOMPARE(ascending, sorted);
        QVERIFY(ascending.first().startsWith('-'));  // -100 before 12: not sorted as text
        table->sortByColumn(brakes, Qt::DescendingOrder);
        QCOMPARE(column(table, brakes).last(), QString("-"));
        QCOMPARE(column(table, brakes).first(), sorted.last());

        // Ties keep the listing's order, not the order of the sort before.
        table->sortByColumn(0, Qt::DescendingOrder);
        table->sortByColumn(brakes, Qt::AscendingOrder);
        QStringList tied;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (table->model()->index(r, brakes).data().toString() == "0 %")
                tied << table->model()->index(r, 0).data().toString();
        QCOMPARE(tied, (QStringList{"Baseline.rp3", "Copy A.rp3", "Copy Z.rp3"}));
    }

    void cellsThatDifferFromTheReferenceAreMarked()
    {
        zelvaro::testing::writeText(f->games / "short.rp3", "x");
        auto* table = open();
        compare_->setReference(f->games / "Baseline.rp3");  // every setting 0
        const auto* model = table->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const bool reference = model->index(r, 0).data().toString() == "Baseline.rp3";
            QCOMPARE(model->index(r, 0).data(Qt::FontRole).value<QFont>().bold(), reference);
            for (int c = 1; c <= kRows; ++c) {
                const QModelIndex cell = model->index(r, c);
                const bool differs = cell.data().toString() != "0 %";
                QCOMPARE(cell.data(Qt::BackgroundRole).isValid(), differs && !reference);
                if (differs && !reference)
                    QVERIFY(cell.data(Qt::ToolTipRole).toString().contains("0 % in Baseline.rp3"));
            }
        }
        const QColor mark = model->index(2, 1).data(Qt::BackgroundRole).value<QColor>();  // Monza: engine -38
        QVERIFY(mark.isValid());
        QVERIFY(mark != table->palette().color(QPalette::Highlight));
        QVERIFY(contrastRatio(mark, table->palette().color(QPalette::Text)) >= 4.5);

        // A reference that could not be read has nothing to differ from.
        compare_->setReference(f->games / "short.rp3");
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 1; c <= kRows; ++c)
                QVERIFY2(!model->index(r, c).data(Qt::BackgroundRole).isValid(),
                         qPrintable(model->index(r, 0).data().toString()));

        // The main window's extracted file is the reference when the window opens.
        f->select("Monza qualifying.rp3");
        f->find<QPushButton>("Command3")->click();
        f->form->compareFolder();
        QVERIFY(QTest::qWaitFor([this] { return !compare_->isDecoding(); }, kPatience));
        QCOMPARE(model->index(2, 0).data(Qt::FontRole).value<QFont>().bold(), true);
    }

    void ctrlCCopiesTheSelectedRowsAsTabSeparatedText()
    {
#ifdef _WIN32
        const char* odd = "=SUM(A1) lap.rp3";  // Windows names hold no tab or line break
        const char* broken = "=SUM(B1) lap.rp3";
#else
        const char* odd = "=SUM(A1)\tlap.rp3";
        const char* broken = "=SUM(B1)\nlap.rp3";
#endif
        zelvaro::demo::writeFile(
            f->games / odd, zelvaro::demo::makeGameFile(f->set, zelvaro::demo::rowSettings(2, 4, 6, 8, 10, 12, 20), 9));
        zelvaro::demo::writeFile(f->games / broken, zelvaro::demo::makeGameFile(
                                                        f->set, zelvaro::demo::rowSettings(0, 4, 6, 8, 10, 12, 20), 9));
        auto* table = open();
        table->sortByColumn(1, Qt::DescendingOrder);  // engine: the copy keeps the order shown
        table->selectionModel()->clearSelection();
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            const QString name = table->model()->index(r, 0).data().toString();
            if (name == "Damaged save.rp3" || name.startsWith("=SUM"))
                table->selectionModel()->select(table->model()->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        table->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(
            QApplication::clipboard()->text(),
            QString("File\tEngine tuning\tBrake balance\tSteering speed\tGear ratios\tSuspension\tAerodynamics\tTires\n"
                    "Damaged save.rp3\t22\t\t-6\t\t14\t50\t\n"
                    "'=SUM(A1) lap.rp3\t2\t4\t6\t8\t10\t12\t20\n"
                    "'=SUM(B1) lap.rp3\t0\t4\t6\t8\t10\t12\t20\n"));
    }

    void doubleClickExtractsInTheMainWindow()
    {
        auto* table = open();
        int row = 0;
        while (table->model()->index(row, 0).data().toString() != "Rally stage 3.rp3")
            ++row;
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        QSignalSpy asked(compare_, &CompareWindow::openRequested);
        // As a double-click arrives: a press and release, then the second press as a double-click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(asked.count(), 1);
        QCOMPARE(chosenFile(), std::optional(f->games / "Rally stage 3.rp3"));
        QCOMPARE(f->form->row(1).target(), zelvaro::SettingValue{40});
        QVERIFY(f->form->row(1).timer()->isActive());  // with its glide
        QVERIFY(f->messages.messages.isEmpty());

        // Enter on a row does the same.
        int monza = 0;
        while (table->model()->index(monza, 0).data().toString() != "Monza qualifying.rp3")
            ++monza;
        table->setCurrentIndex(table->model()->index(monza, 3));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(asked.count(), 2);
        QCOMPARE(chosenFile(), std::optional(f->games / "Monza qualifying.rp3"));
        // The keypad's Enter too, which carries the keypad modifier.
        QTest::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(asked.count(), 3);
    }

    // Enter opens the row shown under the cursor, sorted or filtered, and
    // opened, a row is current at once.
    void enterOpensTheRowShownSortedOrFiltered()
    {
        auto* table = open();
        QSignalSpy asked(compare_, &CompareWindow::openRequested);
        const auto shownFile = [&](int row) {
            return f->games / toFsPath(table->model()->index(row, 0).data().toString());
        };
        const auto enterOn = [&](int row) {
            table->setCurrentIndex(table->model()->index(row, 2));
            QTest::keyClick(table, Qt::Key_Return);
        };
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(chosenFile(), std::optional(shownFile(table->currentIndex().row())));
        table->sortByColumn(0, Qt::DescendingOrder);
        enterOn(0);
        QCOMPARE(asked.count(), 2);
        QCOMPARE(chosenFile(), std::optional(shownFile(0)));
        QCOMPARE(shownFile(0).filename(), std::filesystem::path("WET RACE.RP3"));
        compare_->findChild<QLineEdit*>("compareFilter")->setText("rally");
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, kPatience);
        enterOn(0);
        QCOMPARE(asked.count(), 3);
        QCOMPARE(chosenFile(), std::optional(f->games / "Rally stage 3.rp3"));
    }

    // An unreadable file's reason runs across its own row's setting cells,
    // and no other's, however the rows are sorted or filtered.
    void anUnreadableFilesReasonSpansItsOwnRow()
    {
        if (!zelvaro::testing::symlinksWork())
            QSKIP(zelvaro::testing::kNoSymlinks);
        std::filesystem::create_symlink(f->games / "nowhere", f->games / "Gone.rp3");  // listed, not readable
        auto* table = open();
        const auto spans = [table] {
            QStringList spanned;
            for (int r = 0; r < table->model()->rowCount(); ++r)
                if (table->columnSpan(r, 1) > 1)
                    spanned << table->model()->index(r, 0).data().toString() + ":" +
                                   QString::number(table->columnSpan(r, 1));
            return spanned;
        };
        const QStringList gone{"Gone.rp3:" + QString::number(kRows)};
        QCOMPARE(spans(), gone);
        for (const auto order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
            table->sortByColumn(0, order);
            QCOMPARE(spans(), gone);
            table->sortByColumn(3, order);
            QCOMPARE(spans(), gone);
        }
        auto* filter = compare_->findChild<QLineEdit*>("compareFilter");
        filter->setText("monza");
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, kPatience);
        QCOMPARE(spans(), QStringList());
        filter->setText("gone");
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, kPatience);
        QCOMPARE(spans(), gone);
    }

    // A CSV that cannot be written is said so, never reported as saved.
    void aCsvThatCannotBeWrittenIsSaidSo()
    {
        open();
        std::filesystem::create_directory(f->tools / "setups.csv");  // a folder where the file would go
        QSignalSpy done(compare_, &CompareWindow::csvSaved);
        compare_->saveCsv(f->tools / "setups.csv");
        QVERIFY(!done.isEmpty() || done.wait(kPatience));
        QCOMPARE(done.front().front().toBool(), false);
        QCOMPARE(f->messages.messages.size(), 1);
        QVERIFY(f->messages.messages.front().warning);
        QVERIFY2(f->messages.messages.front().text.contains("setups.csv"),
                 qPrintable(f->messages.messages.front().text));
        QVERIFY(std::filesystem::is_directory(f->tools / "setups.csv"));
    }

    // It opens wholly on the screen's free area, however small the screen
    // (offscreen's is 800x600, less than the window's own size), and its
    // filter's clear button has a name for screen readers.
    void itOpensWhollyOnTheScreen()
    {
        open();
        const QRect free = compare_->screen()->availableGeometry();
        QVERIFY2(free.contains(compare_->frameGeometry()), qPrintable(QString("%1x%2+%3+%4 in %5x%6")
                                                                          .arg(compare_->frameGeometry().width())
                                                                          .arg(compare_->frameGeometry().height())
                                                                          .arg(compare_->frameGeometry().x())
                                                                          .arg(compare_->frameGeometry().y())
                                                                          .arg(free.width())
                                                                          .arg(free.height())));
        const auto* save = compare_->findChild<QPushButton*>("compareSave");
        QVERIFY(save);
        QVERIFY(free.contains(QRect(save->mapToGlobal(QPoint(0, 0)), save->size())));
        // In the main window's family, not the platform's dialog font.
        QCOMPARE(compare_->findChild<QTableView*>("compareTable")->font().family(), f->form->font().family());
        QCOMPARE(MessageBoxSink::makeBox(MessageBoxSink::Kind::warn, f->form.get(), "t", "x")->font().family(),
                 f->form->font().family());
        bool named = false;
        for (const auto* button : compare_->findChild<QLineEdit*>("compareFilter")->findChildren<QToolButton*>())
            named = named || button->accessibleName() == "Clear the filter";
        QVERIFY(named);
    }

    // With a large font the names still show whole, up to what the settings
    // leave at their narrowest (and at least half the width), beyond which
    // the longest is elided; the settings share the rest, each at least as
    // wide as its widest value.
    // The widest name is whole, though another has more letters.
    void theWidestNameFitsNotTheLongest()
    {
        const QString narrow = "Setup " + QString(40, 'i') + ".rp3", wide = "Setup " + QString(16, 'W') + ".rp3";
        for (const QString& name : {narrow, wide})
            std::filesystem::copy_file(f->games / "Baseline.rp3", f->games / toFsPath(name));
        auto* table = open();
        const QFontMetrics metrics = table->fontMetrics();
        QVERIFY(metrics.horizontalAdvance(wide) > metrics.horizontalAdvance(narrow));
        QVERIFY(metrics.horizontalAdvance(wide) < table->viewport()->width() / 2);
        QVERIFY2(table->horizontalHeader()->sectionSize(0) >= metrics.horizontalAdvance(wide),
                 qPrintable(QString("%1 for %2")
                                .arg(table->horizontalHeader()->sectionSize(0))
                                .arg(metrics.horizontalAdvance(wide))));
    }

    void theNameColumnFitsItsNames_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("points");
        QTest::newRow("a long name in 14 points, whole") << 26 << 14;
        QTest::newRow("a name too long for any share") << 160 << 0;
    }
    void theNameColumnFitsItsNames()
    {
        QFETCH(int, length);
        QFETCH(int, points);
        const std::string name = "Damaged " + std::string(static_cast<std::size_t>(length) - 12, 'w') + ".rp3";
        zelvaro::testing::writeText(f->games / name, "x");
        const QFont before = QApplication::font();
        QFont font = before;
        if (points > 0)
            font.setPointSize(points);
        QApplication::setFont(font);
        auto* table = open();
        QApplication::setFont(before);
        const auto* header = table->horizontalHeader();
        const int wanted = table->fontMetrics().horizontalAdvance(QString::fromStdString(name));
        const int width = table->viewport()->width();
        const auto sizes = QString("name %1 of %2, wanted %3").arg(header->sectionSize(0)).arg(width).arg(wanted);
        if (wanted < width / 2)
            QVERIFY2(header->sectionSize(0) >= wanted, qPrintable(sizes));
        else  // what the settings leave at their narrowest, and at least half
            QVERIFY2(header->sectionSize(0) >= width / 2 &&
                         header->sectionSize(0) <=
                             std::max(width - (header->count() - 1) * header->minimumSectionSize(), width / 2) + 1,
                     qPrintable(sizes));
        int all = 0;
        for (int c = 0; c < header->count(); ++c) {
            all += header->sectionSize(c);
            if (c > 0)
                QVERIFY(header->sectionSize(c) >= table->fontMetrics().horizontalAdvance("-100 %"));
        }
        QVERIFY2(all >= width - 1, qPrintable(QString("%1 in %2").arg(all).arg(width)));  // no gap at the right
        if (points == 0)
            QVERIFY2(all <= width + 1, qPrintable(QString("%1 in %2").arg(all).arg(width)));
    }

    // The file extracted is the reference only in its own folder, not in
    // another one that holds a file of the same name.
    void theExtractedFileIsTheReferenceOnlyInItsFolder()
    {
        // The folder's first file as well as any other.
        const QString first = rowTexts(f->find<FileList>("File1")).front();
        f->form->openGameFile(f->games / toFsPath(first));
        QVERIFY(open()->model()->index(0, 0).data(Qt::ToolTipRole).toString().contains("reference"));
        compare_->close();

        f->form->openGameFile(f->games / "Monza qualifying.rp3");
        zelvaro::testing::TempDir other;
        std::filesystem::copy_file(f->games / "Baseline.rp3", other / "Monza qualifying.rp3");
        QVERIFY(f->form->openFolder(other.path()));
        auto* table = open();
        for (int r = 0; r < table->model()->rowCount(); ++r)
            QVERIFY2(!table->model()->index(r, 0).data(Qt::ToolTipRole).toString().contains("reference"),
                     "a file of another folder made the reference");
    }

    // A selected cell that differs from the reference keeps a mark of the
    // difference's hue at its left edge; one that does not, none.
    void theSelectionKeepsTheDifferenceMarks()
    {
        auto* table = open();
        compare_->setReference(f->games / "Monza qualifying.rp3");
        const auto rowNamed = [table](const QString& name) {
            int r = 0;
            while (table->model()->index(r, 0).data().toString() != name)
                ++r;
            return r;
        };
        const int rally = rowNamed("Rally stage 3.rp3"), monza = rowNamed("Monza qualifying.rp3");
        table->selectRow(rally);
        table->setFocus();
        QTest::qWait(20);
        const QImage shot = table->viewport()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const auto at = [&](QPoint p) { return shot.pixelColor((QPointF(p) * ratio).toPoint()); };
        // A setting that differs from the reference and, where there is one, one that does not.
        int differs = -1, same = -1;
        for (const auto& p : zelvaro::kTuningParameters) {
            const bool alike =
                table->model()->index(rally, p.order).data() == table->model()->index(monza, p.order).data();
            (alike ? same : differs) = p.order;
        }
        QVERIFY(differs > 0);
        const QRect cell = table->visualRect(table->model()->index(rally, differs));
        const QColor edge = at(QPoint(cell.left() + 1, cell.center().y()));
        const QColor inside = at(QPoint(cell.left() + 8, cell.top() + 2));
        QVERIFY2(edge != inside, qPrintable(edge.name() + " at the edge, " + inside.name() + " inside"));
        if (same > 0) {
            const QRect plain = table->visualRect(table->model()->index(rally, same));
            QCOMPARE(at(QPoint(plain.left() + 1, plain.center().y())), at(QPoint(plain.left() + 8, plain.top() + 2)));
        }
    }

    // The filter finds names whatever their case, and the status says how many it shows.
    void theFilterIgnoresCase()
    {
        auto* table = open();
        const int all = table->model()->rowCount();
        QTest::keyClicks(compare_->findChild<QLineEdit*>("compareFilter"), "mONZA");
        QCOMPARE(column(table, 0), QStringList{"Monza qualifying.rp3"});
        QVERIFY2(compare_->findChild<QLabel*>("compareStatus")->text().endsWith(", 1 shown"),
                 qPrintable(compare_->findChild<QLabel*>("compareStatus")->text()));
        compare_->findChild<QLineEdit*>("compareFilter")->clear();
        QCOMPARE(table->model()->rowCount(), all);
    }

    // Rows that come while the table is sorted and filtered take their
    // places among those shown, and the current row stays on its file.
    void rowsThatComeWhileSortedAndFilteredTakeTheirPlaces()
    {
        if (zelvaro::batch::defaultReaders() < 2)
            QSKIP("one reader reads in place, with no block to hold back");
        for (int i = 0; i < 200; ++i) {
            const int engine = (i * 37) % 101 * 2 - 100;  // every step, in no order, some alike
            zelvaro::demo::writeFile(
                f->games / ("lap " + std::to_string(1000 + i) + ".rp3"),
                zelvaro::demo::makeGameFile(f->set, zelvaro::demo::rowSettings(engine, 0, 0, 0, 0, 0, 0), i));
        }
        open();
        zelvaro::testing::Gate gate;
        const auto release = qScopeGuard([&gate] { gate.open(); });
        QTableView* table = comparedHeldAfterTheFirstBlock(gate);
        QVERIFY(table);
        table->sortByColumn(1, Qt::DescendingOrder);  // engine
        QTest::keyClicks(compare_->findChild<QLineEdit*>("compareFilter"), "7");
        QVERIFY(table->model()->rowCount() > 0);
        table->setCurrentIndex(table->model()->index(table->model()->rowCount() / 2, 0));
        const QString current = table->currentIndex().data().toString();
        gate.open();
        QVERIFY(QTest::qWaitFor([this] { return !compare_->isDecoding(); }, kPatience));
        compare_->setBeforeBlock({});

        // As the command line reads them: the names with a 7, by engine from
        // the highest, ties in the listing's order.
        std::vector<std::pair<int, QString>> expected;
        for (const auto& line : cliReading(*f)) {
            const QString name = fromFsPath(std::filesystem::path(line["file"].get<std::string>()).filename());
            const auto& engine = line["settings"]["engine"];
            if (name.contains('7'))
                expected.emplace_back(engine.is_null() ? INT_MIN : engine.get<int>(), name);  // none last
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList names;
        for (const auto& [engine, name] : expected)
            names << name;
        QCOMPARE(column(table, 0), names);
        QCOMPARE(table->currentIndex().data().toString(), current);
    }

    // A folder without game files says so where the rows would be.
    void aFolderWithoutGameFilesSaysSo()
    {
        zelvaro::testing::TempDir empty;
        zelvaro::testing::writeText(empty / "notes.txt", "x");
        open();
        compare_->compare(empty.path());
        QTRY_VERIFY_WITH_TIMEOUT(!compare_->isDecoding(), kPatience);
        auto* label = compare_->findChild<QLabel*>("compareEmpty");
        QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), kPatience);
        QCOMPARE(label->text(), "No game files (.rp3) in " + QDir::toNativeSeparators(fromFsPath(empty.path())));
        QVERIFY(!compare_->findChild<QTableView*>("compareTable")->isVisible());
        QCOMPARE(compare_->findChild<QLabel*>("compareStatus")->text(), QString("0 files"));
        // One file is one file.
        std::filesystem::copy_file(f->games / "Baseline.rp3", empty / "Baseline.rp3");
        compare_->compare(empty.path());
        QTRY_VERIFY_WITH_TIMEOUT(!compare_->isDecoding(), kPatience);
        QCOMPARE(compare_->findChild<QLabel*>("compareStatus")->text(), QString("1 file"));
        // A folder with some brings the rows back.
        compare_->compare(f->games.path());
        QTRY_VERIFY_WITH_TIMEOUT(compare_->findChild<QTableView*>("compareTable")->isVisible(), kPatience);
        QVERIFY(!label->isVisible());
    }

    // Save as CSV offers the folder's own name in it, and a name without an extension gets ".csv".
    void saveAsCsvSuggestsTheFoldersName()
    {
        const std::filesystem::path folder = std::filesystem::path("games") / "Season 2";
        QCOMPARE(CompareWindow::csvSuggestion(folder), folder / "Season 2.csv");
        QCOMPARE(CompareWindow::csvSuggestion(std::filesystem::path("games") / ""),
                 std::filesystem::path("games") / "" / "games.csv");
        QCOMPARE(CompareWindow::withCsvExtension("out/setups"), std::filesystem::path("out/setups.csv"));
        QCOMPARE(CompareWindow::withCsvExtension("out/setups.txt"), std::filesystem::path("out/setups.txt"));
    }

    void saveAsCsvWritesTheCommandLinesBytes()
    {
        std::filesystem::create_directory(f->games / "Folder.rp3");  // not listed, as the command line lists
        zelvaro::testing::writeText(f->games / "short.rp3", "x");
        open();
        const auto [saved, printed] = savedAndPrinted();
        QCOMPARE(saved, printed);
        QVERIFY(f->messages.messages.isEmpty());
    }

    // Stop keeps the rows read so far; Save as CSV still writes every file,
    // reading the rest on the readers while the window stays free, and a
    // save stopped writes nothing.
    void stopKeepsWhatWasReadAndSavingReadsTheRest()
    {
        if (zelvaro::batch::defaultReaders() < 2)
            QSKIP("one reader reads in place, with no block to hold back");
        QVERIFY(openStoppedOnManyFiles());
        zelvaro::testing::Gate gate;
        QTableView* table = comparedHeldAfterTheFirstBlock(gate);
        QVERIFY(table);
        compare_->stop();
        gate.open();
        QVERIFY(QTest::qWaitFor([this] { return !compare_->isDecoding(); }, kPatience));
        QCOMPARE(table->model()->rowCount(), 64);
        QCOMPARE(compare_->findChild<QLabel*>("compareStatus")->text(), QString("Stopped: 64 of 207 files decoded"));

        zelvaro::testing::Gate held;
        std::atomic<int> onWindowThread = 0;
        compare_->setBeforeBlock([&](unsigned, std::size_t) {
            if (QThread::currentThread() == qApp->thread()) {
                ++onWindowThread;
                return;
            }
            held.pass(std::chrono::seconds(5));  // given up only where the save holds the window
        });
        const auto target = f->tools / "stopped.csv";
        QSignalSpy done(compare_, &CompareWindow::csvSaved);
        compare_->saveCsv(target);  // returns with its readers held
        QVERIFY(compare_->findChild<QProgressBar*>("compareProgress")->isVisible());
        compare_->stop();
        held.open();
        QVERIFY(done.wait(kPatience));
        QCOMPARE(done.front().front().toBool(), false);
        QVERIFY(!std::filesystem::exists(target));
        QCOMPARE(onWindowThread.load(), 0);

        const auto [saved, printed] = savedAndPrinted();
        QCOMPARE(saved, printed);
        compare_->setBeforeBlock({});
    }

    // Save as CSV while rows still come reads nothing beside the readers:
    // one reading of the folder at a time, the save's after the rows'.
    void savingWhileRowsComeWaitsForTheReaders()
    {
        if (zelvaro::batch::defaultReaders() < 2)
            QSKIP("one reader reads in place, with no block to hold back");
        QVERIFY(openStoppedOnManyFiles());
        zelvaro::testing::Gate gate;
        std::atomic<int> blocks = 0;
        const auto release = qScopeGuard([&gate] { gate.open(); });
        QVERIFY(comparedHeldAfterTheFirstBlock(gate, &blocks));
        QTest::qWait(50);  // every reader at the gate
        const int held = blocks;
        QSignalSpy done(compare_, &CompareWindow::csvSaved);
        compare_->saveCsv(f->tools / "setups.csv");
        QTest::qWait(100);
        QCOMPARE(blocks.load(), held);
        gate.open();
        QVERIFY(done.wait(kPatience));
        QVERIFY(done.front().front().toBool());
        compare_->setBeforeBlock({});
        const auto bytes = zelvaro::testing::readBytes(f->tools / "setups.csv");
        const auto [saved, printed] = savedAndPrinted();
        QCOMPARE(std::string(bytes.begin(), bytes.end()), printed);
    }

    // A reference the player picks while rows come stays when the file the
    // window opened with as its reference arrives in a later block.
    void aReferencePickedWhileRowsComeStays()
    {
        if (zelvaro::batch::defaultReaders() < 2)
            QSKIP("one reader reads in place, with no block to hold back");
        QVERIFY(openStoppedOnManyFiles());
        zelvaro::testing::Gate gate;
        const auto release = qScopeGuard([&gate] { gate.open(); });
        // After the 200 laps in the listing's order: blocks later.
        QTableView* table = comparedHeldAfterTheFirstBlock(gate, nullptr, f->games / "Monza qualifying.rp3");
        QVERIFY(table);
        compare_->setReference(f->games / "Baseline.rp3");
        gate.open();
        QVERIFY(QTest::qWaitFor([this] { return !compare_->isDecoding(); }, kPatience));
        compare_->setBeforeBlock({});
        QStringList bold;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (table->model()->index(r, 0).data(Qt::FontRole).value<QFont>().bold())
                bold << table->model()->index(r, 0).data().toString();
        QCOMPARE(bold, QStringList{"Baseline.rp3"});
    }

    // Save as CSV asked for while rows come, then Stop: nothing is written,
    // and the window says so; a save's progress reaches its end.
    void stopWhileASaveWaitsWritesNothing()
    {
        if (zelvaro::batch::defaultReaders() < 2)
            QSKIP("one reader reads in place, with no block to hold back");
        QVERIFY(openStoppedOnManyFiles());
        zelvaro::testing::Gate gate;
        const auto release = qScopeGuard([&gate] { gate.open(); });
        QVERIFY(comparedHeldAfterTheFirstBlock(gate));
        const auto target = f->tools / "setups.csv";
        QSignalSpy done(compare_, &CompareWindow::csvSaved);
        compare_->saveCsv(target);
        compare_->stop();
        gate.open();
        QVERIFY(done.wait(kPatience));
        QCOMPARE(done.front().front().toBool(), false);
        QVERIFY(!std::filesystem::exists(target));
        QCOMPARE(compare_->findChild<QLabel*>("compareStatus")->text(),
                 "Stopped: " + QDir::toNativeSeparators(fromFsPath(target)) + " was not saved");
        compare_->setBeforeBlock({});

        auto* progress = compare_->findChild<QProgressBar*>("compareProgress");
        QSignalSpy moved(progress, &QProgressBar::valueChanged);
        done.clear();
        compare_->saveCsv(target);
        QVERIFY(done.wait(kPatience));
        QVERIFY(done.front().front().toBool());
        QVERIFY(!moved.isEmpty());
        QCOMPARE(moved.last().front().toInt(), 207);
        QCOMPARE(progress->maximum(), 207);
    }

    // Save as CSV before the folder is listed says there is nothing yet.
    void savingBeforeTheListingSaysSo()
    {
        open();
        compare_->compare(f->games.path());  // listed on a worker; its word waits for the event loop
        QSignalSpy done(compare_, &CompareWindow::csvSaved);
        compare_->saveCsv(f->tools / "setups.csv");
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.front().front().toBool(), false);
        QCOMPARE(f->messages.messages.size(), 1);
        QVERIFY(f->messages.messages.front().warning);
        QCOMPARE(f->messages.messages.front().text,
                 QString("There is nothing to save yet: the folder is still being listed."));
        QVERIFY(QTest::qWaitFor([this] { return !compare_->isDecoding(); }, kPatience));
        QVERIFY(!std::filesystem::exists(f->tools / "setups.csv"));
    }

    // Save as CSV through its dialog keeps nothing between runs: Qt's file
    // dialog leaves the settings of Qt programs (a file; the registry on
    // Windows) as they were, before and after it.
    void saveAsCsvThroughItsDialogKeepsNothing()
    {
        open();
        const auto config = toFsPath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        const auto qtSettings = [] {
            QSettings settings(QSettings::UserScope, "QtProject");
            QStringList entries;
            for (const QString& key : settings.allKeys())
                entries << key + '=' + settings.value(key).toString();
            return entries;
        };
        for (const bool played : {false, true}) {
            if (played) {  // another Qt program's dialog was there first
                QSettings settings(QSettings::UserScope, "QtProject");
                settings.setValue("FileDialog/viewMode", "Detail");
            }
            const auto files = zelvaro::testing::snapshot(config);
            const QStringList settingsBefore = qtSettings();
            const auto target = f->tools / (played ? "second.csv" : "first.csv");
            QTimer answer;
            connect(&answer, &QTimer::timeout, [&] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    answer.stop();
                    // Typed, as the player would: selectFile() may wait for the dialog's listing.
                    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(fromFsPath(target));
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            });
            answer.start(10);
            QSignalSpy done(compare_, &CompareWindow::csvSaved);
            compare_->findChild<QPushButton*>("compareSave")->click();
            QVERIFY(!done.isEmpty() || done.wait(kPatience));
            QVERIFY(done.front().front().toBool());
            QVERIFY(std::filesystem::exists(target));
            QCOMPARE(zelvaro::testing::snapshot(config), files);
            QCOMPARE(qtSettings(), settingsBefore);
        }
    }

    void screenReadersHearTheTableHeadersAndCells()
    {
        auto* table = open();
        // A window of its own, with its title as its name, not a pane of the main window.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(compare_);
        QCOMPARE(window->role(), QAccessible::Window);
        QVERIFY(window->text(QAccessible::Name).startsWith("Compare: "));
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(table);
        QCOMPARE(view->role(), QAccessible::Table);
        QCOMPARE(view->text(QAccessible::Name), QString("Settings of the game files"));
        QAccessibleTableInterface* cells = view->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->columnDescription(1), QString("Engine tuning"));
        QCOMPARE(cells->cellAt(2, 0)->text(QAccessible::Name), QString("Monza qualifying.rp3"));
        QCOMPARE(cells->cellAt(2, 1)->text(QAccessible::Name), QString("Engine tuning: -38 %"));
        // A cell without a value says why rather than "-".
        QCOMPARE(cells->cellAt(1, 2)->text(QAccessible::Name), QString("Brake balance: Not found in brakes.sig"));
    }

    // Escape closes it; the program goes on, though the main window is a
    // tool window that Qt's last-window rule passes over.
    void closingItLeavesTheProgramRunning()
    {
        open();
        QSignalSpy last(qApp, &QGuiApplication::lastWindowClosed);
        compare_->setFocus();
        QTest::keyClick(compare_, Qt::Key_Escape);
        QVERIFY(!compare_->isVisible());
        QCOMPARE(last.count(), 0);
        QVERIFY(f->form->isVisible());
        // Ctrl+Shift+E brings it back.
        f->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->form.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(compare_->isVisible(), kPatience);

        // Under the program's own event loop, which a closed last window ends.
        QTimer::singleShot(0, compare_, [this] { compare_->close(); });
        QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(!compare_->isVisible());
    }

private:
    // What Save as CSV wrote (nothing when it failed), and what `zelvaro-cli
    // decode --format csv FOLDER` prints.
    std::pair<std::string, std::string> savedAndPrinted()
    {
        const auto target = f->tools / "setups.csv";
        std::string saved;
        QSignalSpy done(compare_, &CompareWindow::csvSaved);
        compare_->saveCsv(target);
        if ((!done.isEmpty() || done.wait(kPatience)) && done.front().front().toBool()) {
            const auto bytes = zelvaro::testing::readBytes(target);
            saved.assign(bytes.begin(), bytes.end());
        }
        const auto run = zelvaro::testing::runProgram(
            zelvaro::testing::cliProgram(),
            {"decode", "--format", "csv", "--tables", f->tables.path().string(), f->games.path().string()});
        return {saved, run.out};
    }

    // The games folder with 200 laps more (207 files, several blocks of the
    // readers), the compare window opened on it and stopped at once.
    bool openStoppedOnManyFiles()
    {
        const auto game = zelvaro::testing::readBytes(f->games / "Monza qualifying.rp3");
        for (int i = 0; i < 200; ++i)
            zelvaro::demo::writeFile(f->games / ("lap " + std::to_string(1000 + i) + ".rp3"), game);
        f->form->compareFolder();
        compare_ = f->form->compareWindow();
        compare_->stop();
        return QTest::qWaitFor([this] { return !compare_->isDecoding(); }, kPatience);
    }
    // The compare window on the games folder again (with `reference`), its
    // readers held at `gate` after the first block (counted in `blocks`):
    // the table once its first 64 rows are in, or none.
    QTableView* comparedHeldAfterTheFirstBlock(zelvaro::testing::Gate& gate, std::atomic<int>* blocks = nullptr,
                                               const std::optional<std::filesystem::path>& reference = {})
    {
        compare_->setBeforeBlock([&gate, blocks](unsigned, std::size_t block) {
            if (blocks)
                ++*blocks;
            if (block > 0)
                gate.pass();  // the first 64 files come, the rest wait
        });
        compare_->compare(f->games.path(), reference);
        auto* table = compare_->findChild<QTableView*>("compareTable");
        return QTest::qWaitFor([&] { return table->model()->rowCount() == 64; }, kPatience) ? table : nullptr;
    }
    // The main window's chosen file, once File1 has the names (a loaded
    // machine may list for longer than the window waits).
    std::optional<std::filesystem::path> chosenFile() const
    {
        auto* files = f->find<FileList>("File1");
        if (!untilListed(files))
            qWarning("File1 is still listing its folder after %d s", kPatience / 1000);
        return f->form->ChosenFilePath();
    }
    QTableView* open()
    {
        f->form->compareFolder();
        compare_ = f->form->compareWindow();
        if (!compare_ || !QTest::qWaitFor([this] { return !compare_->isDecoding(); }, kPatience) ||
            !QTest::qWaitForWindowExposed(compare_))
            qFatal("the compare window did not decode the folder");
        return compare_->findChild<QTableView*>("compareTable");
    }
    CompareWindow* compare_ = nullptr;
};

ZELVARO_TEST_MAIN(TestCompare)
#include "tst_compare.moc"

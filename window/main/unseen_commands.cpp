/*
 * Two buttons run the aerodynamics table tools on one fixed folder, and the outcome is told in
 * message boxes. The constructor makes the buttons as children of the window and ties each click
 * to its tool, whose outcome goes straight to report(). The tools run inside the click's handler,
 * so the window's thread is held until they return.
 */
#include "window/main/unseen_commands.h"

#include <QStringList>

#include "tools/table_tools.h"
#include "window/common/message_sink.h"
#include "window/common/paths.h"
#include "window/common/reading_text.h"
#include "window/main/focus_button.h"
#include "window/main/focus_notices.h"
#include "window/main/form_layout.h"

namespace {

// The unseen commands' captions are their names, as they were designed.
QPushButton* unseenButton(const char* name, QWidget* window)
{
    auto* b = new FocusButton(QString::fromLatin1(name), window);
    b->setObjectName(name);
    return b;
}

}  // namespace

UnseenCommands::UnseenCommands(QWidget* window, CreditsLine* line, MessageSink& messages, QString title,
                               std::filesystem::path toolFolder)
    : QObject(window),
      window_(window),
      messages_(messages),
      title_(std::move(title)),
      toolFolder_(std::move(toolFolder)),
      build_(unseenButton(form_layout::kBuildTableName, window)),
      dump_(unseenButton(form_layout::kDumpTableName, window))
{
    // These names serve only the notices and accessible texts below. The tools are given the
    // folder alone, so changing a name here changes nothing they read or write.
    const auto& aero = *zelvaro::findParameter("aero");
    const QString table = fromUtf8(aero.tableFile);
    const QString text = fromUtf8(aero.key) + ".txt";
    // Read from the member, since the parameter was moved from in the initialiser list.
    const QString folder = fromFsPath(toolFolder_);
    connect(build_, &QPushButton::clicked, this,
            [this] { report(zelvaro::BuildAeroTable(toolFolder_), tr("The aerodynamics table could not be built.")); });
    connect(dump_, &QPushButton::clicked, this, [this] {
        report(zelvaro::DumpAeroTable(toolFolder_), tr("The aerodynamics table could not be written out."));
    });
    // The commands sit outside the client area: say what Enter would do there.
    new FocusNotices(line,
                     {{build_, tr("Enter builds %1 from the samples in %2").arg(table, folder)},
                      {dump_, tr("Enter writes %1 out as %2 in %3").arg(table, text, folder)}},
                     this);
    build_->setAccessibleName(tr("Build %1 from the samples").arg(table));
    build_->setAccessibleDescription(tr("Reads the samples in %1").arg(folder));
    dump_->setAccessibleName(tr("Write %1 out as %2").arg(table, text));
    dump_->setAccessibleDescription(tr("Writes into %1").arg(folder));
}

void UnseenCommands::report(const zelvaro::ToolOutcome& outcome, const QString& what)
{
    // Warnings do not mean failure: they share one box, a line each, shown before the outcome. A
    // run with two warnings and no error thus gives two boxes, the warnings and then the closing
    // note.
    if (!outcome.warnings.empty()) {
        QStringList warnings;
        for (const auto& warning : outcome.warnings)
            warnings << sentenceText(warning) + '.';
        messages_.warn(window_, title_, warnings.join('\n'));
    }
    if (outcome.error)
        messages_.warn(window_, title_,
                       what + "\n\n" + fromFsPath(outcome.error->path) + "\n" +
                           QString::fromStdString(outcome.error->reason()));
    else
        messages_.inform(window_, title_, QStringLiteral("gotowe"));
}

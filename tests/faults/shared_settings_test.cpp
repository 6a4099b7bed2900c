// Both programs on one settings file for a minute, with two more processes writing and reading it
// the way the programs do: tessmain started again and again (each start reads its settings and
// writes channel 1 when it is missing), showone running throughout, and the store never reports
// a lock to anyone; the final values are the last ones written.
#include "platform/sqlite_settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace tess {
namespace {

constexpr int kSeconds = 60;

QString CopyProgram(const QString& from, const QString& folder)
{
    const QString to = folder + QStringLiteral("/") + QFileInfo(from).fileName();
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return {};
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return to;
}

bool MentionsALock(const std::string& text)
{
    return text.find("locked") != std::string::npos || text.find("could not be read or saved") != std::string::npos;
}

void Stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

TEST(SharedSettingsTest, BothProgramsAndTwoWritersShareTheFileForAMinute)
{
    const QString base = QString::fromLocal8Bit(qgetenv("TESS_TEST_APP_DIR"));
    ASSERT_FALSE(base.isEmpty()) << "run through tests/run-test.sh";
    const QString app = base + QStringLiteral("/shared");
    QDir(app).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(app));
    // The programs find their settings file here, through XDG_CONFIG_HOME.
    const std::string file = SqliteSettingsStore::DefaultPath();
    const QString tessmain = CopyProgram(QStringLiteral(TESSMAIN_PATH), app);
    const QString showone = CopyProgram(QStringLiteral(SHOWONE_PATH), app);
    ASSERT_FALSE(tessmain.isEmpty());
    ASSERT_FALSE(showone.isEmpty());
    const std::string expectedAction = app.toStdString() + "/showone";

    std::unique_ptr<QProcess> hammers[2];
    for (int id = 0; id < 2; ++id) {
        hammers[id] = std::make_unique<QProcess>();
        hammers[id]->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--hammer-child"), QString::fromStdString(file), QString::number(id),
                            QString::number(kSeconds)});
        ASSERT_TRUE(hammers[id]->waitForStarted(10000));
    }
    QProcess channel;
    channel.setWorkingDirectory(app);
    channel.start(showone, {});
    ASSERT_TRUE(channel.waitForStarted(10000));

    SqliteSettingsStore settings(file);
    QElapsedTimer elapsed;
    elapsed.start();
    int starts = 0;
    std::string mainOutput;
    while (elapsed.elapsed() < kSeconds * 1000) {
        // Each start must write channel 1 afresh into the busy file.
        ASSERT_TRUE(settings.DeleteKey("Channels", "1")) << settings.ErrorText();
        ASSERT_TRUE(settings.DeleteKey("Chanact", "1")) << settings.ErrorText();
        QProcess main;
        main.setWorkingDirectory(app);
        main.setProcessChannelMode(QProcess::MergedChannels);
        main.start(tessmain, {});
        ASSERT_TRUE(main.waitForStarted(10000));
        ++starts;
        QElapsedTimer waited;
        waited.start();
        bool written = false;
        while (!written && waited.elapsed() < 60000 && main.state() == QProcess::Running) {
            QThread::msleep(100);
            written = settings.Read("Channels", "1", "0") == "TESSARINE CHANNEL 1";
            EXPECT_EQ(settings.ErrorText(), "");
        }
        EXPECT_TRUE(written) << "start " << starts << ": channel 1 was not written";
        // Let it run a while with its settings loaded.
        main.waitForFinished(2000);
        EXPECT_EQ(main.state(), QProcess::Running) << "tessmain ended by itself";
        EXPECT_EQ(settings.Read("Chanact", "1", "0"), expectedAction);
        Stop(main);
        mainOutput += main.readAll().toStdString();
        if (!written)
            break;
    }
    std::cout << "tessmain started " << starts << " times in " << kSeconds << " s" << std::endl;
    RecordProperty("tessmain_starts", std::to_string(starts));
    EXPECT_FALSE(MentionsALock(mainOutput)) << mainOutput;

    for (int id = 0; id < 2; ++id) {
        ASSERT_TRUE(hammers[id]->waitForFinished(kSeconds * 1000 + 30000));
        const std::string out = hammers[id]->readAllStandardOutput().toStdString();
        EXPECT_EQ(hammers[id]->exitCode(), 0) << out;
        EXPECT_EQ(("\n" + out).find("\nERROR "), std::string::npos) << out;
        // The last value each writer wrote is the one the file holds.
        std::istringstream lines(out);
        int checked = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("ROUNDS ", 0) == 0)
                std::cout << "writer " << id << ": " << line << std::endl;
            if (line.rfind("LAST ", 0) != 0)
                continue;
            const auto space = line.find(' ', 5);
            const std::string key = line.substr(5, space - 5);
            EXPECT_EQ(settings.Read("Hammer" + std::to_string(id), key, "(none)"), line.substr(space + 1));
            ++checked;
        }
        EXPECT_EQ(checked, 8) << out;
        EXPECT_EQ(settings.Read("Hammer" + std::to_string(id), "gone", "(none)"), "(none)");
    }
    const auto shared = settings.ReadSection("Shared");
    EXPECT_EQ(shared.size(), 2u);

    // showone shared the file all along and is still there.
    EXPECT_EQ(channel.state(), QProcess::Running) << "showone ended";
    Stop(channel);
    const std::string channelOutput = channel.readAllStandardOutput().toStdString() +
                                      channel.readAllStandardError().toStdString();
    EXPECT_FALSE(MentionsALock(channelOutput)) << channelOutput;
}

}  // namespace
}  // namespace tess

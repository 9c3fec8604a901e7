#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "ShowroomTestSupport.h"
#include "VornicCommandLineHandler.h"
#include "VornicVRShowroomApplication.h"
#include "VornicViewerLauncher.h"
#include "VornicZDecoder.h"

using namespace ShowroomTest;

namespace
{

QJsonObject ReadRecord(const QString& argument)
{
	EXPECT_TRUE(argument.startsWith("-tcjson="));
	return QJsonDocument::fromJson(ReadFile(argument.mid(8))).object();
}

} // namespace

TEST(ShowroomStartUp, OpenedFilesAndLinksBecomeOptions)
{
	const QList<QString> program {"/bin/showroom"};
	EXPECT_EQ(Vornic::CVornicVRShowroomApplication::RewriteArguments(program, "vornicvr://x", true, false, false),
		(QList<QString> {"/bin/showroom", "-dl", "vornicvr://x"}));
	EXPECT_EQ(Vornic::CVornicVRShowroomApplication::RewriteArguments(program, "vornic://riziziri.launch/a", false, false, true),
		(QList<QString> {"/bin/showroom", "vornic://riziziri.launch/a"}));
	EXPECT_EQ(Vornic::CVornicVRShowroomApplication::RewriteArguments({"/bin/showroom", "-x"}, "/p.vrpackage", false, false, false),
		(QList<QString> {"/bin/showroom", "-l", "/p.vrpackage", "-x"}));
	EXPECT_EQ(Vornic::CVornicVRShowroomApplication::RewriteArguments(program, "vornicinvite://i", false, true, false),
		(QList<QString> {"/bin/showroom", "-invite", "vornicinvite://i"}));
	EXPECT_EQ(Vornic::CVornicVRShowroomApplication::RewriteArguments(program, "", true, false, false), program);
	EXPECT_EQ(Vornic::CVornicVRShowroomApplication::RepairLostColon("vornicvr://https//h/p"), "vornicvr://https://h/p");

	// An invitation link handed over as an argument is taken out and opened like an event's link.
	QList<QString> arguments {"/bin/showroom", "VornicInvite://join?invite=a%20b", "-x"};
	QString link;
	ASSERT_TRUE(Vornic::CVornicVRShowroomApplication::TakeInvitationArgument(arguments, link));
	EXPECT_EQ(link, "VornicInvite://join?invite=a%20b");
	EXPECT_EQ(Vornic::CVornicVRShowroomApplication::RewriteArguments(arguments, link, false, true, false),
		(QList<QString> {"/bin/showroom", "-invite", "VornicInvite://join?invite=a%20b", "-x"}));
	for (QList<QString> other : {QList<QString> {"/bin/showroom"}, QList<QString> {"/bin/showroom", "vornicvr://h"},
			 QList<QString> {"/bin/showroom", "-invite", "vornicinvite://i"}})
	{
		const QList<QString> before = other;
		EXPECT_FALSE(Vornic::CVornicVRShowroomApplication::TakeInvitationArgument(other, link));
		EXPECT_EQ(other, before);
	}
}

TEST(ShowroomStartUp, FileOpenEventClassifiesLinks)
{
	Vornic::CVornicVRShowroomApplication* application = App();
	struct Case
	{
		const char* link;
		bool oldUrl, invite, portal;
		const char* name;
	};
	for (const Case& c : {Case {"VORNICVR://h/https//cdn/p", true, false, false, "vornicvr://h/https://cdn/p"},
			 Case {"vornicinvite://i?invite=1", false, true, false, "vornicinvite://i?invite=1"},
			 Case {"vornic://riziziri.launch/x", false, false, true, "vornic://riziziri.launch/x"},
			 Case {"other://x", false, false, false, "other://x"}})
	{
		QFileOpenEvent event {QUrl(QString::fromLatin1(c.link))};
		QCoreApplication::sendEvent(application, &event);
		EXPECT_EQ(application->isOldURL(), c.oldUrl) << c.link;
		EXPECT_EQ(application->isInvite(), c.invite) << c.link;
		EXPECT_EQ(application->isVRPortal(), c.portal) << c.link;
		EXPECT_EQ(application->getFileName(), QString::fromLatin1(c.name)) << c.link;
	}
	QFileOpenEvent file {QString("/tmp/a.vrpackage")};
	QCoreApplication::sendEvent(application, &file);
	EXPECT_EQ(application->getFileName(), "/tmp/a.vrpackage");
	EXPECT_FALSE(application->isOldURL() || application->isInvite() || application->isVRPortal());
	application->setFileName(QString());
}

TEST(ShowroomLearningLink, RecordAndViewerArguments)
{
	App();
	CVornicCommandLineHandler handler({"/bin/showroom", "-dl"});
	QString link = "https://lms.example/p?tcapi=true&endpoint=https%3A%2F%2Flrs.example%2F&auth=Basic%20abc"
				   "&actor=%7B%22name%22%3A%22Ann%22%7D&registration=reg-1&context=notjson&guid=%22G1%22"
				   "&lesson_guid=%22L1%22&lms_offline=1&lesson_title=Intro%20Lesson&vrpackage=https%3A%2F%2Fcdn.example%2Fp.vrpackage%2F%2F";
	handler.ApplyLearningLaunchLink(link);
	EXPECT_EQ(link, "https://cdn.example/p.vrpackage/");
	const QList<QString> extra = handler.viewerExtraArguments();
	ASSERT_EQ(extra.size(), 2);
	EXPECT_EQ(extra[0], "-tcapi");
	const QJsonObject record = ReadRecord(extra[1]);
	EXPECT_EQ(record.value("endpoint").toString(), "https://lrs.example/");
	EXPECT_EQ(record.value("auth").toString(), "Basic abc");
	EXPECT_EQ(record.value("actor").toObject().value("name").toString(), "Ann");
	EXPECT_FALSE(record.contains("context"));
	EXPECT_EQ(record.value("registration").toString(), "reg-1");
	EXPECT_EQ(record.value("pkg_guid").toString(), "G1");
	EXPECT_EQ(record.value("lesson_guid").toString(), "L1");
	EXPECT_EQ(record.value("lms_offline"), QJsonValue(true));
	EXPECT_EQ(record.value("lesson_title").toString(), "Intro Lesson");
	const QFileInfo info(extra[1].mid(8));
	EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
	const QFileInfo folder(info.path());
	EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
		QFileDevice::Permissions());
}

TEST(ShowroomLearningLink, OnlyExactTrueStartsALearningLaunch)
{
	App();
	CVornicCommandLineHandler handler({"/bin/showroom", "-dl"});
	QString capital = "https://lms.example/p?tcapi=TRUE&vrpackage=x";
	handler.ApplyLearningLaunchLink(capital);
	EXPECT_EQ(capital, "https://lms.example/p?tcapi=TRUE&vrpackage=x");
	EXPECT_TRUE(handler.viewerExtraArguments().isEmpty());

	QString online = "https://lms.example/p.vrpackage?tcapi=true&guid=g";
	handler.ApplyLearningLaunchLink(online);
	EXPECT_EQ(online, "https://lms.example/p.vrpackage?tcapi=true&guid=g");
	ASSERT_EQ(handler.viewerExtraArguments().size(), 2);
	const QJsonObject record = ReadRecord(handler.viewerExtraArguments()[1]);
	EXPECT_FALSE(record.contains("lms_offline"));
	EXPECT_FALSE(record.contains("lesson_title"));
	EXPECT_EQ(record.value("endpoint").toString(), "");
}

TEST(ShowroomToolCommands, ConfigurationFileAndToolDetection)
{
	App();
	CVornicCommandLineHandler handler({"/bin/showroom", "-c"});
	EXPECT_EQ(handler.installationFiles().size(), 35);
	const QString base = NewFolder("cfg");
	QFile configuration(base + "/config.txt");
	QFile package(base + "/deep/folder/My Scene.vrpackage");
	ASSERT_TRUE(handler.createExeConfigFile(configuration, package));
	EXPECT_EQ(ReadFile(base + "/config.txt"), QByteArray(";!@Install@!UTF-8!\nTitle=\"Vornic VR Viewer\"\nBeginPrompt=\"View Vornic VR Model?\"\n"
														"RunProgram=\"VornicVRShowroom.exe -see -l My Scene.vrpackage\"\n"
														"InstallPath=\"C:\\Install\"\n;!@InstallEnd@!\n"));
	QFile other(base + "/other.txt");
	for (const char* name : {"/bad\"name.vrpackage", "/bad\nname.vrpackage", "/bad\rname.vrpackage"})
	{
		QFile refused(base + name);
		EXPECT_FALSE(handler.createExeConfigFile(other, refused)) << name;
		EXPECT_FALSE(QFileInfo::exists(base + "/other.txt")) << name;
	}

	for (const char* tool : {"-v", "-P", "-c", "-a", "-e", "-g", "-registration-name", "-t", "-unknown"})
		EXPECT_TRUE(CVornicCommandLineHandler::IsToolCommand({"/bin/showroom", tool})) << tool;
	for (const char* launch : {"-l", "-DL", "-invite", "-transfer", "x.VRPACKAGE", "vornicvr://h", "VORNIC://h", "vornicINVITE://h"})
		EXPECT_FALSE(CVornicCommandLineHandler::IsToolCommand({"/bin/showroom", launch})) << launch;
	EXPECT_TRUE(CVornicCommandLineHandler::IsToolCommand({"/bin/showroom", "-see", "-v"}));
	EXPECT_FALSE(CVornicCommandLineHandler::IsToolCommand({"/bin/showroom"}));
}

TEST(ShowroomViewerInstaller, IsSavedFromHttpsOnlyIntoAFreshFolderOfItsOwn)
{
	App();
	for (const char* refused : {"http://downloads.example/viewer.pkg", "ftp://downloads.example/viewer.pkg", "/tmp/viewer.pkg", ""})
		EXPECT_TRUE(CVornicCommandLineHandler::ViewerInstallerPathFor(refused).isEmpty()) << refused;
	const QString first = CVornicCommandLineHandler::ViewerInstallerPathFor("https://downloads.example/viewer.pkg");
	const QString second = CVornicCommandLineHandler::ViewerInstallerPathFor("HTTPS://downloads.example/viewer.pkg");
	ASSERT_FALSE(first.isEmpty());
	ASSERT_FALSE(second.isEmpty());
	EXPECT_NE(QFileInfo(first).path(), QFileInfo(second).path());
	for (const QString& path : {first, second})
	{
		const QFileInfo folder(QFileInfo(path).path());
		EXPECT_EQ(QFileInfo(path).fileName(), "Vornic_VR_Viewer_Latest_Version.pkg");
		EXPECT_TRUE(folder.isDir());
		EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
											   QFileDevice::WriteOther | QFileDevice::ExeOther),
			QFileDevice::Permissions());
		ASSERT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
		// Nothing was downloaded: only the empty folder goes again.
		QDir().rmdir(folder.absoluteFilePath());
	}
}

TEST(ShowroomViewerLauncher, BundlePathsAndSplashTwins)
{
	App();
	EXPECT_EQ(Vornic::CVornicViewerLauncher::BundlePathFor("/A/Viewer.app/Contents/MacOS/Viewer"), "/A/Viewer.app");
	EXPECT_EQ(Vornic::CVornicViewerLauncher::BundlePathFor("/A/viewer"), "/A/viewer");
	const QString base = NewFolder("splash");
	QPixmap one(10, 10);
	one.fill(Qt::red);
	ASSERT_TRUE(one.save(base + "/s.png"));
	QPixmap twin(20, 20);
	twin.fill(Qt::blue);
	EXPECT_EQ(Vornic::CVornicViewerLauncher::SplashImage(base + "/s.png").devicePixelRatio(), 1.0);
	ASSERT_TRUE(twin.save(base + "/s@2x.png"));
	const QPixmap loaded = Vornic::CVornicViewerLauncher::SplashImage(base + "/s.png");
	EXPECT_EQ(loaded.devicePixelRatio(), 2.0);
	EXPECT_EQ(loaded.width(), 20);
	EXPECT_TRUE(Vornic::CVornicViewerLauncher::SplashImage(base + "/none.png").isNull());
}

TEST(ShowroomStartUp, ContentFolderIsPopulatedOnceAndAfterAnUpdate)
{
	App();
	const QString base = NewFolder("datafolder");
	const QString installation = base + "/install";
	const QString content = base + "/content";
	WriteFile(installation + "/Local Catalogs/c.json", "{}");
	WriteFile(installation + "/Shared Packages/p1/p1.json", "new");
	WriteFile(installation + "/VR Viewer/viewer", "v1");
	QSettings settings(base + "/settings.ini", QSettings::IniFormat);

	EXPECT_TRUE(Vornic::UpdateContentFolder(installation, content, "1.0", settings));
	EXPECT_TRUE(settings.value("DataInitialized").toBool());
	EXPECT_EQ(settings.value("Version").toString(), "1.0");
	EXPECT_EQ(ReadFile(content + "/Shared Packages/p1/p1.json"), "new");
	EXPECT_FALSE(Vornic::UpdateContentFolder(installation, content, "1.0", settings));

	WriteFile(content + "/Shared Packages/p1/stale.txt", "stale");
	WriteFile(content + "/VR Viewer/old-only", "old");
	WriteFile(content + "/mine.txt", "user file");
	WriteFile(installation + "/VR Viewer/viewer", "v2");
	EXPECT_TRUE(Vornic::UpdateContentFolder(installation, content, "2.0", settings));
	EXPECT_EQ(settings.value("Version").toString(), "2.0");
	EXPECT_FALSE(QFileInfo::exists(content + "/Shared Packages/p1/stale.txt"));
	EXPECT_FALSE(QFileInfo::exists(content + "/VR Viewer/old-only"));
	EXPECT_EQ(ReadFile(content + "/VR Viewer/viewer"), "v2");
	EXPECT_EQ(ReadFile(content + "/mine.txt"), "user file");

	QSettings fresh(base + "/fresh.ini", QSettings::IniFormat);
	EXPECT_FALSE(Vornic::UpdateContentFolder(base + "/missing", base + "/other", "1.0", fresh));
	EXPECT_FALSE(fresh.contains("DataInitialized"));

	// A copy that fails part-way records neither the initialisation nor the version.
	WriteFile(base + "/blocked/Local Catalogs", "a file where the folder goes");
	EXPECT_FALSE(Vornic::UpdateContentFolder(installation, base + "/blocked", "1.0", fresh));
	EXPECT_FALSE(fresh.contains("DataInitialized"));
	EXPECT_FALSE(fresh.contains("Version"));
}

// A package's record is read into memory only within its cap (a setting, lowered here); past it
// the package has no version and that is said once.
TEST(ShowroomPackageVersion, ARecordPastItsCapIsNotRead)
{
	App();
	const QString work = NewFolder("pkgrecord");
	ASSERT_TRUE(WriteFile(work + "/staging/Scene.json",
		R"({"Package":{"ResourcesID":["a"]},"Resources":[{"GUID":"a","Version":"5"}]})"));
	Vornic::CVornicZDecoder zip;
	ASSERT_TRUE(zip.CreateZip(V(work + "/p.vrpackage")));
	ASSERT_TRUE(zip.AddToZip(V(work + "/staging/Scene.json"), false, Vornic::eCompressionType_Default, false));
	ASSERT_TRUE(zip.CloseZip());
	CVornicCommandLineHandler handler({"/bin/showroom", "-v"});
	QFile package(work + "/p.vrpackage");
	EXPECT_EQ(handler.readPackageVersion(package), 5);
	const ScopedLimit cap("PackageRecordMaxBytes", 16);
	MessageCapture messages;
	EXPECT_EQ(handler.readPackageVersion(package), 0);
	EXPECT_EQ(messages.Lines().filter("larger than 16 bytes and is not read").size(), 1) << messages.Lines().join("\n").toStdString();
}

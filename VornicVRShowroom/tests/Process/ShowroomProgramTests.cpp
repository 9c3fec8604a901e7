// Runs the showroom program itself: tool commands, opening packages in a stand-in viewer and
// downloading packages from a local stand-in web service.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <zip.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Builds the application object on the first call and hands back the same one afterwards. It is
// not deleted, so it outlives the fixture of a single test; SetUp calls this first so that Qt
// objects made later find an application.
QCoreApplication* App()
{
	static QCoreApplication* app = []() {
		// QCoreApplication keeps referring to argc and argv after its constructor returns, so both
		// must live as long as it does. Plain locals of the lambda would dangle.
		static int argc = 1;
		static char name[] = "VornicVRShowroomProcessTests";
		static char* argv[] = {name, nullptr};
		return new QCoreApplication(argc, argv);
	}();
	return app;
}

// An unreadable or absent file gives the same empty array as an empty one, so tests that must tell
// these apart check for existence separately.
QByteArray ReadFile(const QString& path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders and replaces earlier content. ASSERT_TRUE leaves only this
// helper, which must return void for that; the calling test carries on after a failure here.
void WriteFile(const QString& path, const QByteArray& bytes)
{
	QDir().mkpath(QFileInfo(path).path());
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
	file.write(bytes);
}

// A package archive whose JSON record gives the scene resource the version.
void WritePackage(const QString& path, const QByteArray& version, const QByteArray& recordName = "p1.JSON")
{
	QDir().mkpath(QFileInfo(path).path());
	// APPEND_STATUS_CREATE starts a new archive, so a test can write the same path again and get
	// only the new entries.
	zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
	ASSERT_NE(zip, nullptr);
	// The version is spliced in as a JSON string: the argument 5 gives "Version":"5" on resource
	// r1, the one of type vrsim that the package lists in ResourcesID.
	const QByteArray json = R"({"Package":{"GUID":"p1","ResourcesID":["r1"]},"Resources":[{"GUID":"r1","Type":"vrsim","Version":")" +
		version + R"("}]})";
	// Two entries go in: the record under recordName, then 5000 bytes as the scene r1.vrsim. A
	// test passes another recordName to see how the program treats unusual entry names.
	for (const auto& entry : {qMakePair(recordName, json), qMakePair(QByteArray("r1.vrsim"), QByteArray(5000, 's'))})
	{
		zip_fileinfo info {};
		ASSERT_EQ(zipOpenNewFileInZip(zip, entry.first.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
		zipWriteInFileInZip(zip, entry.second.constData(), static_cast<unsigned>(entry.second.size()));
		zipCloseFileInZip(zip);
	}
	zipClose(zip, nullptr);
}

// The initial -1 and the -2 that Run stores after a crash lie outside what a test expects as an
// exit code, so neither passes for a normal end.
struct Result
{
	int code = -1;
	QByteArray out;
	QByteArray err;
};

// GoogleTest makes a new fixture for each test, so folder tree, environment and program copy are
// private to it. Tests prepare files and adjust the environment first, then call Run, which starts
// a real process with that environment and collects its exit code and output.
class ShowroomProgram : public ::testing::Test
{
protected:
	// The folders come first because the environment set at the end points into them. A test that
	// needs other values changes them after this has run.
	void SetUp() override
	{
		App();
		ASSERT_TRUE(m_root.isValid());
		root = m_root.path();
		QDir().mkpath(root + "/home");
		QDir().mkpath(root + "/tmp");
		QDir().mkpath(root + "/vtmp");
		// Only the path is worked out here; the folder is not created. The test of a fresh home
		// relies on that when it checks that the program made the folder itself.
		content = root + "/home/.local/share/Vornic/Vornic VR Showroom/data/Showroom";
		// A copy of the program in a folder of its own: no viewer and no bundle file beside it,
		// unless a test puts them there.
		QDir().mkpath(root + "/bin");
		showroom = root + "/bin/VornicVRShowroom";
		const QByteArray built = QFile::encodeName(VORNIC_SHOWROOM_EXE);
		// A hard link is a full name of its own, so the program takes root/bin as its folder,
		// where a symbolic link would resolve back to the build folder. Linking fails across file
		// systems, for instance when the temporary folder is on another device, and then the file
		// is copied.
		if (::link(built.constData(), QFile::encodeName(showroom).constData()) != 0)
		{
			ASSERT_TRUE(QFile::copy(VORNIC_SHOWROOM_EXE, showroom));
		}
		// Starts from the caller's environment and redirects what could reach the user's own data:
		// home, settings and temporary folders. The offscreen platform lets the program run
		// without a display, and removing the service host keeps a value from the caller's shell
		// out of the tests.
		environment = QProcessEnvironment::systemEnvironment();
		environment.insert("HOME", root + "/home");
		environment.insert("XDG_CONFIG_HOME", root + "/home/.config");
		environment.insert("TMPDIR", root + "/tmp");
		environment.insert("VORNIC_TEMP_DIR", root + "/vtmp/");
		environment.insert("QT_QPA_PLATFORM", "offscreen");
		environment.remove("VORNIC_REST_API_HOST");
	}

	// GoogleTest runs this after a failed assertion too, so the service process ends with its test
	// and while the folder it serves still exists.
	void TearDown() override
	{
		if (m_server.state() != QProcess::NotRunning)
		{
			m_server.kill();
			m_server.waitForFinished(5000);
		}
	}

	// Blocks until the process ends. An empty program means the showroom copy, an empty folder
	// means root. On a timeout the process is killed and a failure recorded, yet a Result still
	// comes back, with code -2 because a killed process counts as crashed.
	Result Run(const QStringList& arguments, int timeoutMs = 60000, const QString& program = QString(), const QString& folder = QString())
	{
		QProcess process;
		process.setProcessEnvironment(environment);
		process.setWorkingDirectory(folder.isEmpty() ? root : folder);
		process.start(program.isEmpty() ? showroom : program, arguments);
		Result result;
		if (!process.waitForFinished(timeoutMs))
		{
			process.kill();
			process.waitForFinished(5000);
			ADD_FAILURE() << "the showroom did not end: " << arguments.join(' ').toStdString();
		}
		// exitCode has no meaning after a crash or a kill, so -2 takes its place.
		result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
		result.out = process.readAllStandardOutput();
		result.err = process.readAllStandardError();
		return result;
	}

	// Installs the stand-in viewer where the showroom looks for the viewer.
	QString InstallViewer()
	{
		const QString viewer = content + "/VR Viewer/Vornic VR Viewer.app";
		QDir().mkpath(QFileInfo(viewer).path());
		QFile::copy(QString(VORNIC_SHOWROOM_FIXTURES) + "/stand_in_viewer.sh", viewer);
		// The copy has to be executable whatever permissions the fixture file carries.
		QFile::setPermissions(viewer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
		return content + "/VR Viewer/viewer-arguments.txt";
	}

	// The viewer runs detached; its record appears shortly after the showroom ends.
	QStringList ViewerArguments(const QString& record)
	{
		// Waits at most 100 times 50 ms, about five seconds, and then reads what is there. A
		// record that has not appeared by then ends up as an empty list, which the caller's
		// comparison reports.
		for (int i = 0; i < 100 && !QFileInfo::exists(record); ++i)
			QThread::msleep(50);
		// The record has one argument per line with a closing newline: "-scene=x\n-sm\n" splits
		// into three pieces, of which the empty last one is dropped, leaving two.
		QStringList lines = QString::fromUtf8(ReadFile(record)).split('\n');
		if (!lines.isEmpty() && lines.last().isEmpty())
			lines.removeLast();
		return lines;
	}

	// Starts the stand-in web service over the folder; returns its base address.
	QString StartServer(const QString& folder)
	{
		// The first line the service prints is its port, so waiting for output also tells that it
		// is running. An empty return means it did not start or stayed silent for ten seconds;
		// callers assert on that before they use the address.
		m_server.start("python3", {QString(VORNIC_SHOWROOM_FIXTURES) + "/showroom_http_server.py", folder});
		if (!m_server.waitForStarted(10000) || !m_server.waitForReadyRead(10000))
			return QString();
		const QString address = "http://127.0.0.1:" + QString::fromUtf8(m_server.readLine()).trimmed();
		// Takes effect for programs started after this call, so the server has to be started
		// before Run.
		environment.insert("VORNIC_REST_API_HOST", address);
		return address;
	}

	// Searches subfolders and hidden files as well, so a partial download under a dot name counts
	// as left behind. A folder that was not created gives an empty list.
	QStringList SharedPackagesLeft() const
	{
		QStringList names;
		QDirIterator it(root + "/vtmp/Shared Packages", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
		while (it.hasNext())
			names.append(it.next());
		return names;
	}

	// Set from m_root in SetUp. Expected paths in the tests are built from it, so they can be
	// compared as whole strings.
	QString root;
	QString content;
	QString showroom;
	// Run copies this into the process it starts; a change applies to later runs in the same test
	// and is gone with the fixture.
	QProcessEnvironment environment;

private:
	// Removes the folder with all its content on destruction. It is declared before m_server and
	// therefore destroyed after it.
	QTemporaryDir m_root;
	QProcess m_server;
};

} // namespace

TEST_F(ShowroomProgram, VersionAndRegistrationName)
{
	Result version = Run({"-v"});
	EXPECT_EQ(version.code, 0);
	// Compared as a whole, so any additional output beside the number and its newline would fail
	// the test.
	EXPECT_EQ(version.out, "160005\n");
	// The system's own version heads the usage text.
	Result help = Run({"--help"});
	EXPECT_EQ(help.code, 0);
	EXPECT_TRUE(help.out.startsWith("Vornic VR Showroom " VORNIC_SHOWROOM_VERSION "\nUsage: ")) << help.out.toStdString();
	Result name = Run({"-registration-name"});
	EXPECT_EQ(name.code, 0);
	EXPECT_EQ(name.out, "Vornic VR Showroom\n");
	// Options are matched without regard to case, so -V must do what -v does.
	Result capital = Run({"-V"});
	EXPECT_EQ(capital.code, 0);
}

TEST_F(ShowroomProgram, HelpListsTheOptions)
{
	// Long, short and upper-case spellings must lead to the same text.
	for (const char* option : {"--help", "-h", "-HELP"})
	{
		const Result help = Run({option});
		EXPECT_EQ(help.code, 0) << option;
		for (const char* listed : {"-l, -load-package <file>", "-dl, -download-load-package <link>", "-v, -version", "-g, -generate-exe",
				 "-invite <link>"})
			EXPECT_TRUE(help.out.contains(listed)) << option << ": " << listed << "\n" << help.out.toStdString();
	}
	// An unknown option is an error that goes to standard error and points the user to the help.
	const Result unknown = Run({"-frobnicate"});
	EXPECT_EQ(unknown.code, 1);
	EXPECT_TRUE(unknown.err.contains("--help")) << unknown.err.toStdString();
}

TEST_F(ShowroomProgram, WithoutAViewerItSaysSoAndFails)
{
	// Covers a plain start and an invitation: SetUp leaves no viewer in the content folder and no
	// bundle file beside the program, so both have to fail.
	for (const QStringList& arguments : {QStringList {}, QStringList {"-invite", "vornicinvite://join?invite=abc"}})
	{
		const Result result = Run(arguments);
		EXPECT_EQ(result.code, 1) << arguments.join(' ').toStdString();
		EXPECT_TRUE(result.err.contains("Vornic VR Viewer is not installed.")) << result.err.toStdString();
		// The text must not show a folder of the macOS layout on this platform.
		EXPECT_FALSE(result.err.contains("/Library/")) << result.err.toStdString();
	}
}

TEST_F(ShowroomProgram, WithoutADisplayItSaysWhatIsMissingAndEnds)
{
	// SetUp's offscreen platform would hide the missing display, and a Wayland session of the
	// caller would supply one, so both variables have to go.
	environment.remove("QT_QPA_PLATFORM");
	environment.remove("WAYLAND_DISPLAY");
	// A display number with no server: no socket and no lock file of an X server.
	int number = 90;
	// Climbs until neither file exists: if only display 90 has a socket or lock, number ends at 91
	// and absent becomes ":91".
	while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number)) || QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number)))
		++number;
	const QString absent = QString(":%1").arg(number);
	struct Case
	{
		QString display;
		QStringList arguments;
		QByteArray reason;
	};
	// The package named here does not exist either. Expecting the display reason shows that the
	// lack of a display is reported ahead of the missing file.
	const Case cases[] = {
		{QString(), {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
		{QString(), {"-l", "missing.vrpackage"}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
		{absent, {"-l", "missing.vrpackage"}, "the display DISPLAY=" + absent.toUtf8() + " cannot be opened"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE((c.display + " " + c.arguments.join(' ')).toStdString());
		// An empty display stands for an unset variable, which is a different case from a display
		// that cannot be opened.
		if (c.display.isEmpty())
			environment.remove("DISPLAY");
		else
			environment.insert("DISPLAY", c.display);
		const Result result = Run(c.arguments);
		EXPECT_EQ(result.code, 1) << result.err.toStdString();
		const QList<QByteArray> lines = result.err.trimmed().split('\n');
		// Other lines may come before the program's message, so only the last one is checked.
		EXPECT_TRUE(lines.last().startsWith("The showroom needs a display")) << result.err.toStdString();
		EXPECT_TRUE(lines.last().contains(c.reason)) << result.err.toStdString();
	}
	// Tool commands need none.
	EXPECT_EQ(Run({"-v"}).code, 0);
}

// The viewer is a separate process, so the showroom has to turn a relative name into a full path
// before passing it on.
TEST_F(ShowroomProgram, RelativePackagePathsAreTakenFromTheCallersFolder)
{
	const QString record = InstallViewer();
	const QString work = root + "/work";
	WritePackage(work + "/scenes/My Scene.vrpackage", "160005");
	WritePackage(work + "/b.vrpackage", "160005");
	struct Case
	{
		QStringList arguments;
		QString scene;
	};
	// The third case also has its dots resolved: from root/work, "../work/./b.vrpackage" must
	// arrive as root/work/b.vrpackage.
	const Case cases[] = {
		{{"-l", "scenes/My Scene.vrpackage"}, work + "/scenes/My Scene.vrpackage"},
		{{"b.vrpackage"}, work + "/b.vrpackage"},
		{{"-l", "../work/./b.vrpackage"}, work + "/b.vrpackage"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.arguments.join(' ').toStdString());
		// With the record of the previous case still there, ViewerArguments would return at once
		// and compare the wrong arguments.
		QFile::remove(record);
		const Result result = Run(c.arguments, 60000, QString(), work);
		EXPECT_EQ(result.code, 0) << result.err.toStdString();
		EXPECT_EQ(ViewerArguments(record), (QStringList {"-scene=" + c.scene, "-sm"}));
	}

	// A name that is not there: the documented text, with the path it was looked for at.
	QFile::remove(record);
	const Result missing = Run({"-l", "gone.vrpackage"}, 60000, QString(), work);
	EXPECT_EQ(missing.code, 1);
	EXPECT_EQ(missing.out, "The Package is not exist in the given path.\n");
	// The error names the full path, so a user can see which folder the relative name was resolved
	// against.
	EXPECT_TRUE(missing.err.contains("No package file at " + (work + "/gone.vrpackage").toUtf8() + ".")) << missing.err.toStdString();
	EXPECT_FALSE(QFileInfo::exists(record));
}

TEST_F(ShowroomProgram, PackageVersionCommand)
{
	WritePackage(root + "/a.vrpackage", "5");
	Result result = Run({"-p", root + "/a.vrpackage"});
	EXPECT_EQ(result.code, 0);
	EXPECT_TRUE(result.out.contains("Package version: 5\n")) << result.out.toStdString();
	EXPECT_EQ(Run({"-p", root + "/missing.vrpackage"}).code, 1);
	// A record whose name leaves the archive's folder is not read.
	for (const QByteArray name : {"../p1.json", "/tmp/p1.json", "a/../../p1.json"})
	{
		// The third name begins harmlessly but goes down one folder and up two, so it ends one
		// level above the start. A check of the first characters alone would miss it.
		WritePackage(root + "/escape.vrpackage", "5", name);
		EXPECT_EQ(Run({"-p", root + "/escape.vrpackage"}).code, 1) << name.constData();
		QFile::remove(root + "/escape.vrpackage");
	}
	Result usage = Run({"-p"});
	EXPECT_EQ(usage.code, 1);
	EXPECT_EQ(usage.out, "Must specify Package file to get package version\n");
	WriteFile(root + "/junk.vrpackage", "not a zip");
	const Result junk = Run({"-p", root + "/junk.vrpackage"});
	EXPECT_EQ(junk.code, 1);
	// The message begins with the path of the package, which differs from run to run, so only its
	// end is compared.
	EXPECT_TRUE(junk.err.trimmed().endsWith(".vrpackage records no package version: it is no package archive, or its JSON record names no "
											"version of its scene resource."))
		<< junk.err.toStdString();
	// The project's own sample records the version of the document it holds.
	if (QFileInfo::exists(VORNIC_SAMPLE_SCENE))
	{
		// Runs only where the sample file exists; otherwise this part is passed over and the rest
		// of the test still counts.
		const Result sample = Run({"-p", VORNIC_SAMPLE_SCENE});
		EXPECT_EQ(sample.code, 0) << sample.err.toStdString();
		EXPECT_EQ(sample.out, "Package version: 160005\n");
	}
}

TEST_F(ShowroomProgram, ConfigurationAndUsageErrors)
{
	// The command needs a second path, the package. With one path it must stop before it creates
	// the file, as the existence check shows.
	Result usage = Run({"-c", root + "/cfg.txt"});
	EXPECT_EQ(usage.code, 1);
	EXPECT_EQ(usage.out, "Must specify path to config file to create.\n");
	EXPECT_FALSE(QFileInfo::exists(root + "/cfg.txt"));
	WriteFile(root + "/cfg.txt", "old");
	// The earlier content is replaced, and the package need not exist. Only its bare name goes
	// into the configuration: some/where/scene.vrpackage becomes scene.vrpackage.
	EXPECT_EQ(Run({"-c", root + "/cfg.txt", root + "/some/where/scene.vrpackage"}).code, 0);
	EXPECT_TRUE(ReadFile(root + "/cfg.txt").contains("RunProgram=\"VornicVRShowroom.exe -see -l scene.vrpackage\"\n"));
	// Tool commands that cannot do their work end with 1.
	EXPECT_EQ(Run({"-c", root + "/cfg2.txt", root + "/bad\"name.vrpackage"}).code, 1);
	WriteFile(root + "/pkg/m.json", "{}");
	// cfg.txt is a file here, so no archive can be created beneath it. The 7z case below fails for
	// the same reason.
	EXPECT_EQ(Run({"-a", root + "/cfg.txt/out.zip", root + "/pkg"}).code, 1);
	if (!QStandardPaths::findExecutable("7z").isEmpty())
	{
		EXPECT_EQ(Run({"-a", root + "/cfg.txt/out.7z", root + "/pkg/m.json"}).code, 1);
	}
	EXPECT_EQ(Run({"-unknown-option"}).code, 1);
	EXPECT_EQ(Run({"-t"}).code, 0);
}

// "-a" hands every archive to 7-Zip, a package folder under a package name too: the archive is
// 7-Zip's own, of the format its name asks for (7z for an extension 7-Zip does not know).
TEST_F(ShowroomProgram, AnArchiveOfAFolderIsMadeBy7Zip)
{
	if (QStandardPaths::findExecutable("7z").isEmpty())
		GTEST_SKIP() << "7z (p7zip-full) is not installed";
	WriteFile(root + "/pkg/a.bin", "a");
	WriteFile(root + "/pkg/m.json", "{}");
	WriteFile(root + "/pkg/sub/z.bin", "z");
	for (const QString name : {"out.vrpackage", "out.7z"})
	{
		const Result made = Run({"-a", root + "/" + name, root + "/pkg"});
		EXPECT_EQ(made.code, 0) << made.err.toStdString();
		// These six bytes open a 7z archive. Finding them in out.vrpackage too shows that the
		// unknown extension fell back to that format.
		EXPECT_TRUE(ReadFile(root + "/" + name).startsWith(QByteArray("7z\xBC\xAF\x27\x1C", 6))) << name.toStdString();
		QProcess list;
		list.start("7z", {"l", root + "/" + name});
		ASSERT_TRUE(list.waitForFinished(10000));
		// The listed path starts with pkg, so the folder itself is stored, along with its
		// subfolders, and not just its content.
		EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput()).contains("pkg/sub/z.bin")) << name.toStdString();
	}
	EXPECT_EQ(Run({"-a", root + "/out.zip", root + "/pkg"}).code, 0);
	// A zip archive begins with PK, so here the .zip extension decided the format.
	EXPECT_TRUE(ReadFile(root + "/out.zip").startsWith("PK"));
	// Hidden entries are included, so no part file from the three runs can go unnoticed.
	EXPECT_EQ(QDir(root).entryList({"*.part*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// 7-Zip is told to write a part file that ends as the archive's name does; the earlier archive
// is replaced only by a whole one. Here a stand-in 7-Zip says what it was given and fails after
// writing half an archive.
TEST_F(ShowroomProgram, AnArchiveThatCannotBeWrittenKeepsTheEarlierOne)
{
	// The script writes its arguments one per line to RECORD, puts "half" into its second
	// argument, which is the archive path after the command "a", and exits with CODE.
	WriteFile(root + "/tools/7z", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$RECORD\"\nprintf half > \"$2\"\nexit \"$CODE\"\n");
	QFile::setPermissions(root + "/tools/7z", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
	// With only this folder on PATH an installed 7-Zip cannot be picked up. The script gets by
	// without PATH, since it names /bin/sh in full and uses shell builtins.
	environment.insert("PATH", root + "/tools");
	environment.insert("RECORD", root + "/arguments.txt");
	environment.insert("CODE", "2");
	WriteFile(root + "/pkg/m.json", "{}");
	WriteFile(root + "/out.vrpackage", "earlier");
	EXPECT_EQ(Run({"-a", root + "/out.vrpackage", root + "/pkg"}).code, 1);
	// The failing run wrote "half" to the part file only, so the earlier archive still has its
	// content.
	EXPECT_EQ(ReadFile(root + "/out.vrpackage"), "earlier");
	const QStringList given = QString::fromUtf8(ReadFile(root + "/arguments.txt")).split('\n', Qt::SkipEmptyParts);
	// Guards the slice below; more arguments may follow the four that are compared.
	ASSERT_GE(given.size(), 4);
	// The "--" ends the options, so a path that starts with a dash would still be read as a path.
	EXPECT_EQ(given.mid(0, 4), (QStringList {"a", root + "/out.vrpackage.part.vrpackage", "--", root + "/pkg"}));
	EXPECT_FALSE(QFileInfo::exists(root + "/out.vrpackage.part.vrpackage"));
	// A run that ends well puts what it wrote in the archive's place.
	environment.insert("CODE", "0");
	EXPECT_EQ(Run({"-a", root + "/out.vrpackage", root + "/pkg"}).code, 0);
	// The same script with exit code 0 now replaces "earlier", which shows that the exit code
	// decides whether the part file is moved into place.
	EXPECT_EQ(ReadFile(root + "/out.vrpackage"), "half");
	EXPECT_FALSE(QFileInfo::exists(root + "/out.vrpackage.part.vrpackage"));
}

TEST_F(ShowroomProgram, SelfExtractingExecutables)
{
	if (QStandardPaths::findExecutable("7z").isEmpty())
		GTEST_SKIP() << "7z (p7zip-full) is not installed";
	WritePackage(root + "/a.vrpackage", "5");
	Result generated = Run({"-g", root + "/a.vrpackage", root + "/out.exe"});
	EXPECT_EQ(generated.code, 0) << generated.err.toStdString();
	const QByteArray exe = ReadFile(root + "/out.exe");
	// The executable is several pieces in one file. The installer's configuration marker and the
	// 7z signature must both be found, though their offsets are not fixed here.
	EXPECT_TRUE(exe.contains(";!@Install@!UTF-8!\n"));
	EXPECT_TRUE(exe.contains(QByteArray("7z\xBC\xAF\x27\x1C", 6)));
	QDir folder(root);
	// Only the source package may remain, so a working copy made during generation has to be gone.
	EXPECT_EQ(folder.entryList({"*.vrpackage"}, QDir::Files), QStringList {"a.vrpackage"});
	EXPECT_EQ(Run({"-g", root + "/missing.vrpackage", root + "/x.exe"}).code, 1);

	WriteFile(root + "/c.txt", "config");
	WriteFile(root + "/a.7z", "archive");
	// The configuration and the archive are appended unchanged, one straight after the other: the
	// texts "config" and "archive" give an ending of "configarchive".
	EXPECT_EQ(Run({"-e", root + "/e.exe", "-c", root + "/c.txt", "-a", root + "/a.7z"}).code, 0);
	EXPECT_TRUE(ReadFile(root + "/e.exe").endsWith("configarchive"));
	// Both inputs are required. Leaving out either one must fail before an output file appears.
	EXPECT_EQ(Run({"-e", root + "/e2.exe", "-c", root + "/c.txt"}).code, 1);
	EXPECT_EQ(Run({"-e", root + "/e3.exe", "-a", root + "/a.7z"}).code, 1);
	EXPECT_FALSE(QFileInfo::exists(root + "/e2.exe") || QFileInfo::exists(root + "/e3.exe"));

	// A generation that fails (here: no 7-Zip to be found) keeps the executable made before and
	// leaves no working copy of the package beside it.
	const QByteArray before = ReadFile(root + "/out.exe");
	QDir().mkpath(root + "/nothing");
	// An empty folder as PATH hides 7-Zip from the program. The change lasts for the rest of the
	// test, so this step comes after those that need 7-Zip.
	environment.insert("PATH", root + "/nothing");
	EXPECT_EQ(Run({"-g", root + "/a.vrpackage", root + "/out.exe"}).code, 1);
	EXPECT_EQ(ReadFile(root + "/out.exe"), before);
	EXPECT_EQ(folder.entryList({"*.vrpackage"}, QDir::Files), QStringList {"a.vrpackage"});
}

TEST_F(ShowroomProgram, LoadPackageStartsTheViewer)
{
	const QString record = InstallViewer();
	WritePackage(root + "/My Scene.vrpackage", "160005");
	// The upper-case option and the space in the file name are both deliberate: the path must
	// reach the viewer as one argument.
	Result result = Run({"-L", root + "/My Scene.vrpackage"});
	EXPECT_EQ(result.code, 0) << result.err.toStdString();
	EXPECT_EQ(ViewerArguments(record), (QStringList {"-scene=" + root + "/My Scene.vrpackage", "-sm"}));
	// The load flow prints the version it compares, as the version command does.
	EXPECT_TRUE(result.out.startsWith("160005\n")) << result.out.toStdString();

	QFile::remove(record);
	// One above the 160005 that -v prints, so the package counts as newer than the showroom and
	// must be refused without starting a viewer.
	WritePackage(root + "/new.vrpackage", "160006");
	EXPECT_EQ(Run({"-l", root + "/new.vrpackage"}).code, 1);
	EXPECT_FALSE(QFileInfo::exists(record));
	EXPECT_EQ(Run({"-l", root + "/none.vrpackage"}).code, 1);
}

TEST_F(ShowroomProgram, DownloadThenLoad)
{
	const QString record = InstallViewer();
	const QString served = root + "/served";
	WritePackage(served + "/pkg.vrpackage", "7");
	// The package has to be in place and the server running before Run, because the service
	// address travels in the environment.
	const QString address = StartServer(served);
	ASSERT_FALSE(address.isEmpty());

	Result result = Run({"-dl", address + "/files/pkg.vrpackage"});
	EXPECT_EQ(result.code, 0) << result.err.toStdString();
	const QStringList arguments = ViewerArguments(record);
	ASSERT_EQ(arguments.size(), 2) << arguments.join(' ').toStdString();
	// The download goes below the folder given in VORNIC_TEMP_DIR. Its file name is left open;
	// only the folder and the extension are checked.
	EXPECT_TRUE(arguments[0].startsWith("-scene=" + root + "/vtmp/Shared Packages/"));
	EXPECT_TRUE(arguments[0].endsWith(".vrpackage"));
	// mid(7) cuts off the seven characters of "-scene=" and leaves the path, whose bytes must
	// equal the served package.
	EXPECT_EQ(ReadFile(arguments[0].mid(7)), ReadFile(served + "/pkg.vrpackage"));
	EXPECT_EQ(arguments[1], "-sm");
	const QByteArray log = ReadFile(served + "/requests.log");
	// The log must begin with the permission request, so the service is asked before the file is
	// fetched.
	EXPECT_TRUE(log.startsWith("POST /content/can/download ")) << log.toStdString();
	EXPECT_TRUE(log.contains("GET /files/pkg.vrpackage"));

	// A package link's scheme is recognised in any case; the address it carries keeps its own.
	QFile::copy(served + "/pkg.vrpackage", served + "/Pkg.vrpackage");
	QFile::remove(record);
	// Clears the requests of the first download, so the checks below see only what this link
	// caused.
	QFile::remove(served + "/requests.log");
	const Result upper = Run({"VORNICVR://" + QString(address).replace("http://", "http//") + "/files/Pkg.vrpackage"});
	EXPECT_EQ(upper.code, 0) << upper.err.toStdString();
	EXPECT_EQ(ViewerArguments(record).size(), 2);
	const QByteArray upperLog = ReadFile(served + "/requests.log");
	EXPECT_TRUE(upperLog.contains("GET /files/Pkg.vrpackage")) << upperLog.toStdString();
	// The link's own scheme must be stripped before anything is sent to the service.
	EXPECT_FALSE(upperLog.toLower().contains("vornicvr:")) << upperLog.toStdString();

	// Without a setting the check sends the built-in key, which the service holds; a user setting
	// overrides it, and the service refuses a key it does not hold.
	const QString settings = root + "/home/.config/Vornic/Vornic VR Showroom.conf";
	// The file lies below XDG_CONFIG_HOME of the fixture, so the user's real settings are not
	// touched.
	WriteFile(settings, "[General]\nCanDownloadSecretKey=NotTheServicesKey\n");
	const Result overridden = Run({"-dl", address + "/files/pkg.vrpackage"});
	EXPECT_EQ(overridden.code, 1);
	EXPECT_TRUE(overridden.err.contains("The download key is not valid.")) << overridden.err.toStdString();
	// The refusal may be reported, but the key itself must not show up in the output.
	EXPECT_FALSE(overridden.err.contains("NotTheServicesKey")) << overridden.err.toStdString();
	QFile::remove(settings);
}

TEST_F(ShowroomProgram, LearningLinkPassesItsRecord)
{
	const QString record = InstallViewer();
	const QString served = root + "/served";
	WritePackage(served + "/pkg.vrpackage", "7");
	const QString address = StartServer(served);
	ASSERT_FALSE(address.isEmpty());
	// The package address is a value inside another link, so it is encoded as a whole; its own
	// colon and slashes then cannot be taken for parts of the outer link. It also ends in a slash,
	// and the package must load all the same.
	const QString package = QString::fromLatin1(QUrl::toPercentEncoding(address + "/files/pkg.vrpackage/"));
	// The guid value decodes to "G" with its quotes, while the record checked at the end holds the
	// bare G.
	const QString link = "VORNICVR://" + QString(address).replace("http://", "http//") +
		"/lesson?tcapi=true&guid=%22G%22&registration=r&vrpackage=" + package;
	Result result = Run({link});
	EXPECT_EQ(result.code, 0) << result.err.toStdString();
	const QStringList arguments = ViewerArguments(record);
	ASSERT_EQ(arguments.size(), 4) << arguments.join(' ').toStdString();
	EXPECT_EQ(arguments[1], "-sm");
	EXPECT_EQ(arguments[2], "-tcapi");
	ASSERT_TRUE(arguments[3].startsWith("-tcjson="));
	// mid(8) cuts off "-tcjson=". What remains is the path of a file, so the record reaches the
	// viewer by file and not on the command line.
	EXPECT_TRUE(ReadFile(arguments[3].mid(8)).contains("\"pkg_guid\":\"G\""));
}

TEST_F(ShowroomProgram, ToolCommandsRunBesideALaunchingShowroomThatRefusesASecondLaunchAndGivesUpOnASilentService)
{
	InstallViewer();
	// A web service on loopback that takes the connection and never answers keeps the first
	// showroom waiting in its download flow.
	const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	// SOCK_CLOEXEC keeps this descriptor out of the showrooms started below, which would otherwise
	// hold the port open as well.
	ASSERT_GE(listener, 0);
	sockaddr_in address {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	// The port is zero in the zeroed address, so the system picks a free one. getsockname reads it
	// back, and ntohs turns it into host byte order for the URL.
	ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	// The kernel completes connections from the backlog without an accept call, so the showroom
	// connects, sends its request and then waits.
	ASSERT_EQ(::listen(listener, 8), 0);
	ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
	environment.insert("VORNIC_REST_API_HOST", "http://127.0.0.1:" + QString::number(ntohs(address.sin_port)));
	// The request's time limit is a setting of the user's: twelve seconds here, time enough for the
	// second showroom and the version to run meanwhile.
	const QString settings = root + "/home/.config/Vornic/Vornic VR Showroom.conf";
	WriteFile(settings, "[Limits]\nServiceTimeoutSeconds=12\n");

	QProcess first;
	first.setProcessEnvironment(environment);
	first.setWorkingDirectory(root);
	// The service is asked before the file is fetched, so the address in this link need not
	// answer.
	first.start(showroom, {"-dl", "http://127.0.0.1:1/pkg.vrpackage"});
	pollfd waiting {listener, POLLIN, 0};
	// A pending connection makes the listener readable, which proves that the first showroom has
	// reached its download flow. Starting the second one without this wait would be a race.
	const bool asked = ::poll(&waiting, 1, 30000) == 1;
	EXPECT_TRUE(asked) << "the first showroom never asked the web service";
	if (asked)
	{
		// Two launches may not overlap, so this one must end with an error while the first is
		// still waiting.
		const Result second = Run({"-dl", "http://127.0.0.1:1/pkg.vrpackage"});
		EXPECT_EQ(second.code, 1);
		EXPECT_TRUE(second.err.contains("Another Instance of Vornic Showroom is Running")) << second.err.toStdString();
		// A tool command launches nothing and must work in spite of the running showroom.
		const Result version = Run({"-v"});
		EXPECT_EQ(version.code, 0) << version.err.toStdString();
		EXPECT_EQ(version.out, "160005\n");
	}
	// The service that never answers costs the first showroom its request's time limit, then a
	// network error, whose question nobody answers: it ends with 1.
	const bool ended = first.waitForFinished(60000);
	EXPECT_TRUE(ended) << "the silent web service kept the showroom waiting";
	if (!ended)
	{
		// Ends the stuck process, so it does not outlive the test.
		first.kill();
		first.waitForFinished(5000);
	}
	else
	{
		EXPECT_EQ(first.exitCode(), 1);
		EXPECT_TRUE(first.readAllStandardError().contains("Network Error"));
	}
	QFile::remove(settings);
	::close(listener);
}

TEST_F(ShowroomProgram, FailedOrRefusedDownloadsLeaveNothing)
{
	InstallViewer();
	const QString served = root + "/served";
	// The served folder stays empty, so both results below come from the way the service answers
	// these paths and not from a package file.
	QDir().mkpath(served);
	const QString address = StartServer(served);
	ASSERT_FALSE(address.isEmpty());
	Result broken = Run({"-dl", address + "/broken/pkg.vrpackage"});
	EXPECT_EQ(broken.code, 1);
	EXPECT_TRUE(broken.err.contains("Download Failed")) << broken.err.toStdString();
	// A download that breaks off must take its partial file with it.
	EXPECT_TRUE(SharedPackagesLeft().isEmpty()) << SharedPackagesLeft().join(' ').toStdString();

	Result refused = Run({"-dl", address + "/files/refuse.vrpackage"});
	EXPECT_EQ(refused.code, 1);
	EXPECT_TRUE(refused.err.contains("This package is not shared.")) << refused.err.toStdString();
	// The refusal has to stop the flow before the file itself is requested.
	EXPECT_FALSE(ReadFile(served + "/requests.log").contains("GET /files/refuse"));

	Result usage = Run({"-dl"});
	EXPECT_EQ(usage.code, 1);
	EXPECT_EQ(usage.out, "Must specify Package file to load\n");

	// A web service that cannot be reached: its error text and the question to try again; declining
	// ends the showroom. No secret of the link is shown.
	environment.insert("VORNIC_REST_API_HOST", "http://127.0.0.1:1");
	// Nothing is expected to listen on port 1 of loopback, so the connection is refused at once.
	// The name under .invalid is reserved and cannot resolve, and the key in the query is there to
	// be looked for in the output.
	Result unreachable = Run({"-dl", "http://packages.invalid/pkg.vrpackage?key=secret"});
	EXPECT_EQ(unreachable.code, 1);
	EXPECT_TRUE(unreachable.err.contains("Network Error: Connection refused, try again ?")) << unreachable.err.toStdString();
	EXPECT_FALSE(unreachable.err.contains("secret")) << unreachable.err.toStdString();
}

TEST_F(ShowroomProgram, InvitationAndPortalLinksStartTheViewer)
{
	const QString record = InstallViewer();
	// One link comes with the option and one alone with an upper-case scheme. Both must yield the
	// same value, and the extra x=1 must not be passed on.
	for (const QStringList& arguments :
		{QStringList {"-invite", "vornicinvite://join?invite=ab%20c%22d&x=1"}, QStringList {"VORNICINVITE://join?invite=ab%20c%22d"}})
	{
		QFile::remove(record);
		Result result = Run(arguments);
		EXPECT_EQ(result.code, 0) << result.err.toStdString();
		// The value reaches the viewer still encoded.
		EXPECT_EQ(ViewerArguments(record), QStringList {"-invite=ab%20c%22d"}) << arguments.join(' ').toStdString();
	}
	QFile::remove(record);
	// Without a link the command ends normally but has nothing to hand over, so no viewer may
	// start.
	EXPECT_EQ(Run({"-invite"}).code, 0);
	EXPECT_FALSE(QFileInfo::exists(record));

	// A portal launch link reaches the viewer whole and still encoded.
	const Result launch = Run({"vornic://riziziri.launch/open?scene=a%20b%22c&user=x%0Ay"});
	EXPECT_EQ(launch.code, 0) << launch.err.toStdString();
	// Even %0A stays encoded; decoded, it would be a line break inside the argument and split the
	// line-based record.
	EXPECT_EQ(ViewerArguments(record), QStringList {"-protocol=vornic://riziziri.launch/open?scene=a%20b%22c&user=x%0Ay"});
	QFile::remove(record);
	// The scheme and host keep the case they were written in; what needs encoding is encoded.
	struct Case
	{
		QString link;
		QString passed;
	};
	// In the second link the space becomes %20, the quote %22 and the accented letter its UTF-8
	// bytes %C3%A9. The existing %41 must stay as it is, neither decoded to A nor encoded again to
	// %2541.
	const Case cases[] = {
		{"VORNIC://Riziziri.Launch/Open?Scene=A", "VORNIC://Riziziri.Launch/Open?Scene=A"},
		{"vornic://Riziziri.LAUNCH/Open?scene=a b\"c&user=%41\u00e9", "vornic://Riziziri.LAUNCH/Open?scene=a%20b%22c&user=%41%C3%A9"},
	};
	for (const Case& c : cases)
	{
		const Result upper = Run({c.link});
		EXPECT_EQ(upper.code, 0) << upper.err.toStdString();
		EXPECT_EQ(ViewerArguments(record), QStringList {"-protocol=" + c.passed}) << c.link.toStdString();
		// Removed at the end of the round, so the next one waits for a new record.
		QFile::remove(record);
	}
}

namespace
{

// The arguments of a running program started from Executable whose command line holds Needle.
bool FindProcess(const QString& executable, const QString& needle, qint64& pid, QStringList& arguments)
{
	// Both sides of the comparison are resolved to canonical paths, so symbolic links on the way
	// do not matter.
	const QString wanted = QFileInfo(executable).canonicalFilePath();
	// Entries of /proc whose names are not numbers are no processes. A process that has ended
	// meanwhile, or whose exe link may not be read, does not match the wanted path and is passed
	// over.
	for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
	{
		bool number = false;
		const qint64 candidate = entry.toLongLong(&number);
		if (!number || QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() != wanted)
			continue;
		// The kernel separates the words with NUL bytes. Word 0 is the program name and is
		// skipped; the closing NUL yields an empty piece, which is dropped together with any empty
		// argument.
		const QList<QByteArray> words = ReadFile("/proc/" + entry + "/cmdline").split('\0');
		QStringList found;
		for (qsizetype i = 1; i < words.size(); ++i)
			if (!words[i].isEmpty())
				found.append(QString::fromLocal8Bit(words[i]));
		// Joining with newlines keeps neighbouring arguments apart, so the needle matches within
		// one argument. The output parameters are written only on a match.
		if (found.join('\n').contains(needle))
		{
			pid = candidate;
			arguments = found;
			return true;
		}
	}
	return false;
}

} // namespace

TEST_F(ShowroomProgram, AFreshHomeGetsItsContentFolderAndTheViewerBuiltBesideOpensThePackage)
{
	const QString package = root + "/Fresh Scene.vrpackage";
	WritePackage(package, "160005");
	// The program as built, with the real viewer beside it; "-see" waits until the viewer ends.
	QProcess process;
	process.setProcessEnvironment(environment);
	process.setWorkingDirectory(root);
	process.start(VORNIC_SHOWROOM_EXE, {"-see", "-l", package});
	ASSERT_TRUE(process.waitForStarted(10000));

	const QString viewer = QFileInfo(VORNIC_SHOWROOM_EXE).path() + "/VornicRIZiziri";
	qint64 pid = 0;
	QStringList arguments;
	// Looks up to 600 times with 50 ms between, at least thirty seconds in all, because the real
	// viewer takes time to start. The successful call fills pid and arguments.
	for (int i = 0; i < 600 && !FindProcess(viewer, "-scene=" + package, pid, arguments); ++i)
		QThread::msleep(50);
	// Has to be fatal: with pid still 0 the kill below would signal the test's own process group.
	ASSERT_GT(pid, 0) << "no viewer was started; the showroom said: " << process.readAllStandardError().toStdString();
	EXPECT_EQ(arguments, (QStringList {"-scene=" + package, "-sm"}));
	::kill(static_cast<pid_t>(pid), SIGKILL);

	// Killing the viewer is what ends the showroom's wait. The exit code must still be 0, so a
	// viewer that ends by a signal does not count as a failure of the showroom.
	EXPECT_TRUE(process.waitForFinished(30000));
	EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
	// SetUp did not create this folder, so the program must have done so during the run.
	EXPECT_TRUE(QFileInfo(content).isDir()) << content.toStdString();
	EXPECT_FALSE(QFileInfo::exists(root + "/home/Library"));
}

TEST_F(ShowroomProgram, ARelativePathFromAnotherFolderOpensTheSceneInTheRealViewer)
{
	const QString viewer = QFileInfo(VORNIC_SHOWROOM_EXE).path() + "/VornicRIZiziri";
	if (!QFileInfo(viewer).isExecutable() || !QFileInfo::exists(VORNIC_SAMPLE_SCENE))
		GTEST_SKIP() << "the viewer or the sample scene was not built";
	const QString work = root + "/work";
	QDir().mkpath(work + "/scenes");
	ASSERT_TRUE(QFile::copy(VORNIC_SAMPLE_SCENE, work + "/scenes/SampleScene.vrpackage"));
	// The bundle file names the real viewer behind a shim that asks it for the scene's summary,
	// so that it says what it opened and ends.
	const QString shim = root + "/viewers/summarising-viewer";
	// exec puts the viewer in the shell's place, so the process the showroom waits for is the
	// viewer itself. "$@" passes the arguments on unchanged, and both output streams go to
	// summary.txt in the shim's own folder.
	WriteFile(shim, "#!/bin/sh\nexec \"" + viewer.toUtf8() + "\" \"$@\" -SceneSummary -SceneSummaryTimeout=200 > \"$(dirname \"$0\")/summary.txt\" 2>&1\n");
	QFile::setPermissions(shim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	// Written next to the program copy in root/bin, so the build folder gets no bundle file.
	WriteFile(root + "/bin/VornicVRShowroom.ini", "[General]\nRIZiziriExe=" + shim.toUtf8() + "\n");

	// "-see" waits for the viewer to end.
	const Result result = Run({"-see", "-l", "scenes/SampleScene.vrpackage"}, 240000, QString(), work);
	EXPECT_EQ(result.code, 0) << result.err.toStdString();
	const QString summary = QString::fromUtf8(ReadFile(root + "/viewers/summary.txt"));
	// The showroom was given a relative name, and the viewer reports the full path it received.
	EXPECT_TRUE(summary.contains("-scene=" + work + "/scenes/SampleScene.vrpackage")) << summary.toStdString();
	EXPECT_TRUE(summary.contains("Scene:     SampleScene.vrpackage")) << summary.toStdString();
	EXPECT_TRUE(summary.contains("Nodes:")) << summary.toStdString();
	EXPECT_FALSE(summary.contains("The network could not be reached")) << summary.toStdString();
}

TEST_F(ShowroomProgram, TheBundleFileBesideTheProgramNamesTheViewer)
{
	const QString stand = root + "/viewers/stand-in";
	QDir().mkpath(QFileInfo(stand).path());
	ASSERT_TRUE(QFile::copy(QString(VORNIC_SHOWROOM_FIXTURES) + "/stand_in_viewer.sh", stand));
	QFile::setPermissions(stand, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	// The viewer in the content folder is never asked when the bundle file names one.
	const QString contentRecord = InstallViewer();
	WritePackage(root + "/a.vrpackage", "160005");

	struct Case
	{
		const char* name;
		QString viewer;
		int code;
		QStringList started;
	};
	// The second case names a file that does not exist. It must end as not installed and must not
	// fall back to the viewer in the content folder.
	const Case cases[] = {
		{"an existing viewer is started", stand, 0, {"-scene=" + root + "/a.vrpackage", "-sm"}},
		{"a viewer that is not there is not installed", root + "/viewers/missing", 1, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		QFile::remove(root + "/viewers/viewer-arguments.txt");
		// Rewritten for each case; the Version entry stands before the viewer's to show that other
		// keys do no harm.
		WriteFile(root + "/bin/VornicVRShowroom.ini", "[General]\nVersion=7\nRIZiziriExe=" + c.viewer.toUtf8() + "\n");
		const Result result = Run({"-l", root + "/a.vrpackage"});
		EXPECT_EQ(result.code, c.code) << result.err.toStdString();
		// An empty list means that no start is expected, so the error text and the absent record
		// are checked instead of arguments.
		if (c.started.isEmpty())
		{
			EXPECT_TRUE(result.err.contains("Vornic VR Viewer is not installed.")) << result.err.toStdString();
			EXPECT_FALSE(QFileInfo::exists(root + "/viewers/viewer-arguments.txt"));
		}
		else
			EXPECT_EQ(ViewerArguments(root + "/viewers/viewer-arguments.txt"), c.started);
		// Holds in both cases, including the one where the named viewer is missing and the content
		// folder has a working one.
		EXPECT_FALSE(QFileInfo::exists(contentRecord));
	}
}

/*
 * Carries out the showroom's file work through Qt and a few POSIX calls, taking core strings in
 * through Q and handing them back through V. Failures come back as false or an empty string, and
 * several methods ignore the result of a single step and judge by what is on disk afterwards. The
 * temporary-name methods all start from one private folder, and the tree methods either recurse or
 * collect first and delete afterwards. Apart from the application base name, which sits in a
 * function-local static, the methods work from their arguments and the disk.
 */
#include "VornicFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "VornicConvert.h"

namespace Vornic
{

namespace
{

// A folder the current user owns, not a link, with no access for others.
bool IsPrivateFolder(const QString& path)
{
	// lstat describes the link itself where stat would describe its target, so a link planted
	// under the name fails the S_ISDIR test below.
	struct stat info {};
	const QByteArray native = QFile::encodeName(path);
	if (::lstat(native.constData(), &info) != 0)
		return false;
	// The mask 077 covers the group and other bits: mode 0700 leaves 0 and passes, mode 0750
	// leaves 050 and fails.
	return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Compares the end of the whole path, so "/cache" matches only a folder of exactly that name,
// while "cache" matches "mycache" too. Empty suffixes are skipped because every path ends with the
// empty string and all would be excluded.
bool EndsWithAny(const QString& path, const std::list<CVornicString>& suffixes)
{
	for (const CVornicString& s : suffixes)
		if (!s.IsEmpty() && path.endsWith(Q(s), Qt::CaseSensitive))
			return true;
	return false;
}

// The tree copy. Copying names the real folders being copied and written, from the top down to
// this one: a linked folder is copied as the folder it names, except where it leads back into one
// of them, which would copy for ever.
bool CopyTree(const QString& src, const QString& dst, const std::list<CVornicString>& excludedFolders,
	const std::list<CVornicString>& excludedFiles, QStringList& copying)
{
	// A missing source fails here, before a destination folder is made for it.
	if (!QFileInfo(src).isDir())
		return false;
	if (!QFileInfo(dst).isDir() && !QDir().mkpath(dst))
		return false;
	// Canonical paths make a link and its target compare equal. The destination is noted only
	// after mkpath, since a path that does not exist has no canonical form. Noting it also keeps a
	// destination that lies inside the source from being copied into itself.
	copying.append(QFileInfo(src).canonicalFilePath());
	copying.append(QFileInfo(dst).canonicalFilePath());

	// Every file copy and every sub-tree counts: one failure makes the whole copy fail.
	bool result = true;
	const QStringList files = QDir(src).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
	for (const QString& name : files)
	{
		const QString from = src + "/" + name;
		const QString to = dst + "/" + name;
		if (EndsWithAny(from, excludedFiles))
			continue;
		// QFile::copy refuses to replace an existing file, so the old one has to go first.
		// Excluded files have already been passed over, and their counterparts in the destination
		// stay untouched.
		if (QFileInfo::exists(to))
			QFile::remove(to);
		if (!QFile::copy(from, to))
			result = false;
	}
	const QStringList folders = QDir(src).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
	for (const QString& name : folders)
	{
		const QString from = src + "/" + name;
		// A skipped folder is not a failure; the result stays true.
		if (EndsWithAny(from, excludedFolders) || copying.contains(QFileInfo(from).canonicalFilePath()))
			continue;
		if (!CopyTree(from, dst + "/" + name, excludedFolders, excludedFiles, copying))
			result = false;
	}
	// Takes off the two entries this call added, so the list holds just the chain of folders above
	// the current one. Without this, a second link to an already finished folder would be skipped
	// instead of copied. The early returns come before the additions, which keeps the list
	// balanced.
	copying.removeLast();
	copying.removeLast();
	return result;
}

} // namespace

CVornicString CVornicFile::TheTempFolderName()
{
	// The override is returned as it stands. GetTempFullFileName appends the file name directly to
	// it, so the value needs its own trailing "/".
	const QByteArray overridden = qgetenv("VORNIC_TEMP_DIR");
	if (!overridden.isEmpty())
		return V(QString::fromUtf8(overridden));

	// A per-user folder below the system temporary folder, readable by its owner only.
	const QString root = QDir::tempPath();
	QDir().mkpath(root);
	// The user id keeps accounts that share one temporary root apart: user 501 gets
	// "VornicShowroom-501". The result of mkdir below is ignored because the folder normally
	// exists from an earlier call; the check after it decides.
	const QString folder = root + "/VornicShowroom-" + QString::number(::getuid());
	const QByteArray native = QFile::encodeName(folder);
	::mkdir(native.constData(), 0700);
	if (!IsPrivateFolder(folder))
	{
		// A folder of our own with a wider mode is tightened. The type and owner are tested first
		// because chmod follows links and would otherwise change the target of one.
		struct stat info {};
		if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
			::chmod(native.constData(), 0700);
	}
	if (!IsPrivateFolder(folder))
	{
		// Someone else holds the name: fall back to a fresh private folder.
		QByteArray pattern = QFile::encodeName(root + "/VornicShowroom-XXXXXX");
		// mkdtemp writes the generated letters over the X characters in the array and creates the
		// folder with mode 0700. In this branch each call yields a different folder, so callers
		// should keep the name they got.
		if (::mkdtemp(pattern.data()) != nullptr)
			return V(QFile::decodeName(pattern) + "/");
	}
	return V(folder + "/");
}

CVornicString CVornicFile::GetTempFullFileName(CVornicString extension)
{
	// Only a name is made, no file. The extension is passed without its dot: "png" gives
	// "{...}.png", and an empty one leaves the name without a dot.
	QString name = Q(TheTempFolderName()) + QUuid::createUuid().toString(QUuid::WithBraces);
	if (!extension.IsEmpty())
		name += "." + Q(extension);
	return V(name);
}

CVornicString CVornicFile::CreateTempFolder()
{
	CVornicString folder = TheTempFolderName();
	folder.CD(V(QUuid::createUuid().toString(QUuid::WithBraces)));
	CreateFolder(folder);
	return folder;
}

CVornicString CVornicFile::GetPublicFolder()
{
	return CVornicString(L"/Users/Shared/");
}

CVornicString CVornicFile::GetUserHomeDirectory()
{
	return V(QDir::homePath());
}

CVornicString CVornicFile::CreateFolder(CVornicString path)
{
	const QString absolute = QDir(Q(path)).absolutePath();
	// The result of mkpath is not needed: the isDir test accepts a folder that was already there
	// and rejects a path occupied by a file.
	QDir().mkpath(absolute);
	if (!QFileInfo(absolute).isDir())
		return CVornicString();
	QString result = absolute;
	// The root folder "/" already ends with a slash, and a second one must not be added.
	if (!result.endsWith('/'))
		result += '/';
	return V(result);
}

bool CVornicFile::DirectoryExists(CVornicString path)
{
	const QString p = Q(path);
	return !p.isEmpty() && QDir(p).exists() && QFileInfo(p).isDir();
}

bool CVornicFile::IsDirectory(CVornicString path)
{
	return QFileInfo(Q(path)).isDir();
}

bool CVornicFile::IsDirectoryWritable(CVornicString folder)
{
	const QString f = Q(folder);
	// The question has a side effect: a missing folder is created, and stays. The answer then
	// comes from really creating a file, which also accounts for read-only volumes that permission
	// bits would not show.
	QDir().mkpath(f);
	std::srand(static_cast<unsigned>(std::time(nullptr)));
	const int first = std::rand();
	const int second = std::rand();
	QFile probe(f + "/VornicTemp_" + QString::number(first) + "_" + QString::number(second) + ".txt");
	// NewOnly makes the open fail if the name is taken, so the probe cannot truncate, and then
	// remove, a file that belongs to someone else.
	if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
		return false;
	probe.close();
	probe.remove();
	return true;
}

bool CVornicFile::HaveSamePath(CVornicString first, CVornicString second)
{
	// QDir compares the folders the paths lead to, so a relative and an absolute spelling of one
	// existing folder are equal where the plain strings would differ.
	return QDir(Q(first)) == QDir(Q(second));
}

void CVornicFile::GetFoldersInDirectory(CVornicString folder, std::vector<CVornicString>& out)
{
	// Bare names are appended to whatever the vector already holds; hidden folders are not listed.
	const QStringList names = QDir(Q(folder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
	for (const QString& name : names)
		out.push_back(V(name));
}

void CVornicFile::GetFilesInDirectory(CVornicString folder, std::vector<CVornicString>& out, bool topLevelOnly)
{
	const QString f = Q(folder);
	const QStringList names = QDir(f).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
	for (const QString& name : names)
		out.push_back(V(name));
	if (topLevelOnly)
		return;
	std::vector<CVornicString> subfolders;
	GetFoldersInDirectory(folder, subfolders);
	for (const CVornicString& sub : subfolders)
	{
		const QString subName = Q(sub);
		// Links to folders are not followed, so a link loop cannot recurse for ever.
		if (QFileInfo(f + "/" + subName).isSymLink())
			continue;
		// Each subfolder fills a vector of its own because the prefix is put before all of its
		// entries. With "a.txt" and "sub/c/d.txt" on disk, the inner call for "sub" yields
		// "c/d.txt", and the result is "a.txt", "sub/c/d.txt".
		std::vector<CVornicString> inner;
		GetFilesInDirectory(V(f + "/" + subName), inner, false);
		for (const CVornicString& file : inner)
			out.push_back(V(subName + "/" + Q(file)));
	}
}

bool CVornicFile::DirectoryCopy(CVornicString source, CVornicString destination,
	std::list<CVornicString> excludedFolders, std::list<CVornicString> excludedFiles)
{
	QStringList copying;
	return CopyTree(Q(source), Q(destination), excludedFolders, excludedFiles, copying);
}

// Walks the whole tree before removing anything, so a call with onlyWhenEmpty that meets a listed
// file returns with the disk unchanged. Empty here means free of files: a tree of nothing but
// empty subfolders is still removed.
bool CVornicFile::DeleteDir(CVornicString path, bool onlyWhenEmpty)
{
	const QString root = Q(path);
	// An empty name is no folder (QDir would take it for the working folder).
	if (root.isEmpty())
		return false;
	QStringList files;
	std::deque<QString> queue {root};
	QStringList allFolders {root};
	while (!queue.empty())
	{
		const QString folder = queue.front();
		queue.pop_front();
		QDir dir(folder);
		// Regular files only: a pipe, a socket or a dangling link is not listed, so it stays and so
		// does its folder, as a hidden file does.
		for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
			files.append(info.absoluteFilePath());
		for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
		{
			if (info.isSymLink())
			{
				// A link to a folder is removed as a file; visiting it would delete the files of a
				// folder outside the tree (and a link loop would be visited for ever).
				files.append(info.absoluteFilePath());
				continue;
			}
			queue.push_back(info.absoluteFilePath());
			allFolders.append(info.absoluteFilePath());
		}
		if (onlyWhenEmpty && !files.isEmpty())
			return false;
	}
	for (const QString& file : files)
		QFile::remove(file);
	// Folders were collected parents first, so going backwards removes children first: root, a, b,
	// a/c is undone as a/c, b, a. The root comes last and gives the result, because anything left
	// below keeps it from being removed.
	for (qsizetype i = allFolders.size() - 1; i >= 1; --i)
		QDir().rmdir(allFolders[i]);
	return QDir().rmdir(allFolders[0]);
}

void CVornicFile::RemoveDir(CVornicString path, bool onlyWhenEmpty)
{
	const QString folder = Q(path);
	if (!QFileInfo(folder).isDir())
		return;
	if (!onlyWhenEmpty)
	{
		// The folder's default listing: hidden and system entries are not listed, so they stay, and
		// so does a folder that holds one.
		const QStringList entries = QDir(folder).entryList();
		// This default listing includes "." and "..", which is why the recursion below has to rule
		// them out; otherwise it would go into the folder itself and its parent.
		for (const QString& entry : entries)
		{
			const QString full = folder + "/" + entry;
			// Removing comes first and works for files and links alike, so a link to a folder
			// loses only the link. A real folder makes it fail and is handled by the recursion.
			if (QFile::remove(full))
				continue;
			if (entry != "." && entry != ".." && QFileInfo(full).isDir() && !QFileInfo(full).isSymLink())
				RemoveDir(V(full), false);
		}
	}
	// rmdir refuses a folder that still has entries, which is all that onlyWhenEmpty needs. Unlike
	// DeleteDir, that mode leaves empty subfolders, and so the folder, in place.
	QDir().rmdir(folder);
}

bool CVornicFile::FileExists(CVornicString path)
{
	const QFileInfo info(Q(path));
	return info.exists() && info.isFile();
}

bool CVornicFile::IsFile(CVornicString path)
{
	// Accepts backslashes and doubled slashes, which FileExists does not convert.
	return QFileInfo(Q(FixFileNameSlashes(path, false))).isFile();
}

bool CVornicFile::FileCopy(CVornicString source, CVornicString destination, bool overwrite)
{
	destination.ReplaceCh(L'\\', L'/');
	const QString src = Q(source);
	const QString dst = Q(destination);
	// Has to come before the removal below: with both names on one file, overwriting would delete
	// the source before it is copied.
	if (QFileInfo(src).absoluteFilePath() == QFileInfo(dst).absoluteFilePath())
		return true;
	if (!QFileInfo::exists(src))
		return false;
	if (QFileInfo::exists(dst))
	{
		// True means that the destination is there, not that it was written: an existing file is
		// kept and reported as success.
		if (!overwrite)
			return true;
		QFile::remove(dst);
	}
	CreateFolder(V(QFileInfo(dst).path()));
	return QFile::copy(src, dst);
}

bool CVornicFile::FileRename(CVornicString oldPath, CVornicString newPath)
{
	// Folders are turned away here as well, since FileExists accepts regular files only.
	// QFile::rename in turn fails when the new name is already taken.
	if (!FileExists(oldPath))
		return false;
	return QFile::rename(Q(oldPath), Q(newPath));
}

bool CVornicFile::DeleteTheFile(CVornicString path)
{
	const CVornicString fixed = FixFileNameSlashes(path, false);
	if (fixed.IsEmpty())
		return false;
	return QFile::remove(Q(fixed));
}

CVornicString CVornicFile::FixFileNameSlashes(CVornicString path, bool createFolder)
{
	const QString original = Q(path);
	QString cleaned = original;
	cleaned.replace('\\', '/');
	// One pass is not enough for longer runs: "a///b" becomes "a//b" first and "a/b" in the second
	// pass.
	while (cleaned.contains("//"))
		cleaned.replace("//", "/");
	if (createFolder)
	{
		// The folder part is cut from the uncleaned text after its last separator of either kind:
		// "out\img\a.png" creates "out/img/". A path that ends in a separator is created whole,
		// and a bare name falls back to the working folder.
		const qsizetype last = std::max(original.lastIndexOf('/'), original.lastIndexOf('\\'));
		const QString folderPart = last >= 0 ? original.left(last + 1) : QString();
		QString folder = folderPart;
		folder.replace('\\', '/');
		CreateFolder(V(folder.isEmpty() ? QString(".") : folder));
	}
	return V(cleaned);
}

CVornicString CVornicFile::FixShortFileName(CVornicString name, CVornicString replacement)
{
	QString text = Q(name);
	const QString with = Q(replacement);
	// Slashes are replaced too, so this takes a single name and not a path: "a/b:c" with "_"
	// becomes "a_b_c". An empty replacement drops the characters. Trimming follows, so spaces
	// brought in by the replacement at either end go as well.
	for (const QChar c : {QChar('*'), QChar('\\'), QChar('/'), QChar(':'), QChar('<'), QChar('>'), QChar('?'),
			 QChar('"'), QChar('|')})
		text.replace(c, with);
	while (text.startsWith(' '))
		text.remove(0, 1);
	while (text.endsWith(' '))
		text.chop(1);
	return V(text);
}

CVornicString CVornicFile::AddExtensinoToFile(CVornicString name, CVornicString filter)
{
	const QString n = Q(name);
	const qsizetype dot = n.lastIndexOf('.');
	if (dot >= 0 && dot + 1 < n.size())
		return name;
	const QString f = Q(filter);
	// The last pattern of the filter wins: "Images (*.png *.JPG)" leaves "JPG)", which is cut at
	// the bracket and lowered, so "photo" becomes "photo.jpg".
	const qsizetype filterDot = f.lastIndexOf('.');
	if (filterDot < 0)
		return name;
	QString extension = f.mid(filterDot + 1);
	qsizetype cut = extension.size();
	for (const QChar stop : {QChar(' '), QChar(')'), QChar(',')})
	{
		// The nearest of the three stop characters ends the extension, whichever order they are
		// tried in.
		const qsizetype at = extension.indexOf(stop);
		if (at >= 0 && at < cut)
			cut = at;
	}
	extension = extension.left(cut).toLower();
	if (extension.isEmpty())
		return name;
	return V(n + "." + extension);
}

bool CVornicFile::GetFFMPEGExeName(CVornicString& out)
{
	QString path = QCoreApplication::applicationDirPath() + "/" + "../libexec/ffmpeg";
	path = QDir::fromNativeSeparators(path);
	// The path is filled in even when the result is false, so a caller can name the place that was
	// searched.
	out = V(path);
	return QFileInfo(path).isFile();
}

CVornicString CVornicFile::GetIndigoRenderer(bool realTime)
{
	const QString folder = realTime ? QString("/Applications/IndigoRT.app") : QString("/Applications/Indigo.app");
	if (QFileInfo(folder).isDir())
	{
		// Probed for completeness; no renderer path is handed out.
		(void)QFileInfo::exists(folder + "/Contents/MacOS/Indigo");
		(void)QFileInfo::exists(folder + "/Contents/MacOS/IndigoConsole");
	}
	return CVornicString();
}

bool CVornicFile::OpenUrl(CVornicString url)
{
	return QDesktopServices::openUrl(QUrl(Q(url), QUrl::TolerantMode));
}

CVornicString& CVornicFile::ApplicationBaseNameStorage()
{
	// A local static is built on first use, so the name can be set or read even during the
	// start-up of other static objects.
	static CVornicString storage;
	return storage;
}

void CVornicFile::SetApplicationBaseName(CVornicString name)
{
	ApplicationBaseNameStorage() = name;
}

CVornicString CVornicFile::ApplicationBaseName()
{
	return ApplicationBaseNameStorage();
}

} // namespace Vornic

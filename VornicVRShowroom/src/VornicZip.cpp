/*
 * Offers whole archive operations as single calls, each working through its own short-lived
 * CVornicZDecoder. Reading calls pass their paths on and return what the decoder reports.
 * Replacing an entry means unpacking everything to a temporary folder, changing the file there and
 * packing the folder again, with the old archive renamed as a backup until the new one is
 * complete.
 */
#include "VornicZip.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "VornicConfinedPath.h"
#include "VornicConvert.h"
#include "VornicFile.h"
#include "VornicZDecoder.h"

namespace Vornic
{

bool CVornicZip::Extract(CVornicString archive, CVornicString destination, std::function<void(int)> progress)
{
	CVornicZDecoder decoder;
	decoder.SetProgressCallback(progress);
	const bool result = decoder.Extract(archive, destination);
	// This decoder writes no archive, so CloseZip has nothing to close and returns true.
	decoder.CloseZip();
	return result;
}

bool CVornicZip::ExtractFileFromZip(CVornicString archive, CVornicString entry, CVornicString output)
{
	archive = CVornicFile::FixFileNameSlashes(archive, true);
	output = CVornicFile::FixFileNameSlashes(output, true);
	entry = CVornicFile::FixFileNameSlashes(entry, false);
	CVornicZDecoder decoder;
	const bool result = decoder.ExtractSpecificFile(entry, archive, output);
	decoder.CloseZip();
	return result;
}

std::vector<CVornicString> CVornicZip::GetFileList(CVornicString archive)
{
	std::vector<CVornicString> names;
	archive = CVornicFile::FixFileNameSlashes(archive, true);
	if (!CVornicFile::FileExists(archive))
		return names;
	CVornicZDecoder decoder;
	// A maximum of 0 lists every entry; an archive that cannot be opened leaves the list empty,
	// just like a missing file.
	decoder.ListFiles(archive, names, 0);
	decoder.CloseZip();
	return names;
}

bool CVornicZip::ReplaceFileInZip(CVornicString archive, CVornicString entry, CVornicString newFile, bool keepEntryName)
{
	if (archive.IsEmpty() || !CVornicFile::FileExists(archive) || entry.IsEmpty())
		return false;
	archive = CVornicFile::FixFileNameSlashes(archive, true);
	newFile = CVornicFile::FixFileNameSlashes(newFile, true);
	entry = CVornicFile::FixFileNameSlashes(entry, false);
	const QString entryName = Q(entry);
	// The name is later joined to the work folder to remove and write a file, so an unusable one
	// is turned down before unpacking.
	if (VornicConfinedPath::Normalised(entryName).isEmpty())
		return false;

	// A fresh work folder for every call, removed again at the end.
	const QString archivePath = Q(archive);
	const QFileInfo archiveInfo(archivePath);
	QString work = Q(CVornicFile::TheTempFolderName()) + "/" + archiveInfo.completeBaseName() + "-" +
		QUuid::createUuid().toString(QUuid::WithoutBraces);
	while (work.contains("//"))
		work.replace("//", "/");
	auto cleanUp = [&]() { CVornicFile::DeleteDir(V(work), false); };

	CVornicZDecoder extractor;
	if (!extractor.Extract(archive, V(work)))
	{
		cleanUp();
		return false;
	}
	const QString target = work + "/" + entryName;
	// Only an entry already in the archive can be replaced; this never adds a new one.
	if (!QFileInfo(target).isFile())
	{
		cleanUp();
		return false;
	}
	// With an empty newFile nothing takes the removed file's place, and the archive is rebuilt
	// without that entry.
	QFile::remove(target);
	const QString replacement = Q(newFile);
	if (!replacement.isEmpty() && QFileInfo(replacement).isFile())
	{
		// Replacing "tex/a.png" with "b.png" writes "tex/a.png" when the entry name is kept,
		// otherwise "tex/b.png".
		const QString to = keepEntryName ? target : QFileInfo(target).path() + "/" + QFileInfo(replacement).fileName();
		CVornicFile::FileCopy(newFile, V(to), true);
	}

	const QString suffix = archiveInfo.suffix();
	// "/m/pack.zip" is cut to "/m/pack", so the backup becomes "/m/pack_tmp.zip".
	const QString withoutExtension = suffix.isEmpty() ? archivePath : archivePath.left(archivePath.size() - suffix.size() - 1);
	const QString backup = withoutExtension + "_tmp" + (suffix.isEmpty() ? QString() : "." + suffix);
	// QFile::rename does not overwrite: if the backup name is taken, the call fails with the
	// archive untouched.
	if (!QFile::rename(archivePath, backup))
	{
		cleanUp();
		return false;
	}
	CVornicZDecoder writer;
	bool ok = writer.CreateZip(archive);
	if (ok)
	{
		writer.SetParentDirectory(V(work));
		ok = writer.AddFolderToZip(V(work), true, eCompressionType_Default, true, true);
		// CloseZip stands first so that it runs even after a failed addition.
		ok = writer.CloseZip() && ok;
	}
	if (ok)
		QFile::remove(backup);
	else
	{
		writer.CloseZip();
		// The archive's path must be free before the backup can be renamed back to it.
		QFile::remove(archivePath);
		QFile::rename(backup, archivePath);
	}
	cleanUp();
	return ok;
}

CVornicString CVornicZip::ExtractSimArcive(CVornicString archive, CVornicString destination, std::function<void(int)> progress)
{
	QString folder = Q(destination);
	while (folder.endsWith(' '))
		folder.chop(1);
	if (!folder.isEmpty() && !folder.endsWith('/') && !folder.endsWith('\\'))
		destination = V(folder);

	const std::vector<CVornicString> names = GetFileList(archive);
	CVornicString result;
	for (const CVornicString& name : names)
	{
		const QString n = Q(name);
		const qsizetype dot = n.lastIndexOf('.');
		// The first match in archive order wins, whatever its case: "Scene.SIM" counts too.
		// Without a match nothing is unpacked and the result stays empty.
		if (dot >= 0 && n.mid(dot + 1).toLower() == "sim")
		{
			result = CVornicFile::FixFileNameSlashes(V(Q(destination) + "/" + n), false);
			break;
		}
	}
	if (!result.IsEmpty())
		Extract(archive, destination, progress);
	return result;
}

} // namespace Vornic

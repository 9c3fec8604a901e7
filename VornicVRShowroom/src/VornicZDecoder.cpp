#include "VornicZDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include "VornicConfinedPath.h"
#include "VornicConvert.h"
#include "VornicFile.h"
#include "VornicSavedFile.h"
#include "VornicShowroomLimits.h"
#include "ZipDirectory/CheckedUnzip.h"

namespace Vornic
{

namespace
{

constexpr int kBlockSize = 16384;
constexpr int kStringBuffer = 32768;

int LevelFor(enumCompressionType type)
{
	switch (type)
	{
	case eCompressionType_None: return 0;
	case eCompressionType_Fast: return 1;
	case eCompressionType_Best: return 9;
	case eCompressionType_Default: return Z_DEFAULT_COMPRESSION;
	}
	return 0;
}

// Removes a drive prefix (up to the first ':') and then one leading '/'.
QString StripDriveAndRoot(QString name)
{
	const qsizetype colon = name.indexOf(':');
	if (colon >= 0)
		name.remove(0, colon + 1);
	if (name.startsWith('/'))
		name.remove(0, 1);
	return name;
}

// An archive open for reading whose directory was read and checked first (every entry inside the
// file, none sharing another's bytes); the zip library opens only such an archive, and an entry is
// read only where its checked record says its data lies and within the inflation bound.
class FCheckedArchive
{
public:
	explicit FCheckedArchive(const QString& archivePath)
		: archive(ZipDirectory::OpenChecked(QFile::encodeName(archivePath).toStdString(), directory, verdict))
	{
	}
	~FCheckedArchive()
	{
		if (archive)
			unzClose(archive);
	}
	FCheckedArchive(const FCheckedArchive&) = delete;
	FCheckedArchive& operator=(const FCheckedArchive&) = delete;

	unzFile Get() const { return archive; }
	bool Close()
	{
		const bool closed = unzClose(archive) == UNZ_OK;
		archive = nullptr;
		return closed;
	}
	// Why the archive was not opened ("it is no zip archive", "its entries share their data", ...).
	const char* Refusal() const
	{
		// A directory that reads may still be one the library does not open.
		return verdict == ZipDirectory::EResult::Ok ? "the zip library cannot open it" : ZipDirectory::Describe(verdict);
	}
	// Whether every entry may inflate to what it declares.
	bool InflatesWithinRatio() const { return ZipDirectory::InflatesWithinBound(directory); }
	// The checked entries, in archive order.
	const std::vector<ZipDirectory::FEntry>& Entries() const { return directory.Entries; }
	// The sum of the entries' declared sizes (no more than the largest count when it overflows).
	uint64_t UnpackedBytes() const
	{
		uint64_t total = 0;
		for (const ZipDirectory::FEntry& entry : directory.Entries)
			total = entry.UncompressedSize > UINT64_MAX - total ? UINT64_MAX : total + entry.UncompressedSize;
		return total;
	}
	// Opens the entry the walk stands on (index in archive order), where its record says its data
	// lies and when it inflates within the bound.
	bool OpenEntry(size_t index) const
	{
		return index < directory.Entries.size() && ZipDirectory::OpenCheckedEntry(archive, directory.Entries[index], false, nullptr, directory.Bounds);
	}
	// An entry's whole name as its checked record holds it (the zip format allows 65,535 bytes).
	QString Name(size_t index) const
	{
		return index < directory.Entries.size() ? QString::fromUtf8(directory.Entries[index].Name.data(), qsizetype(directory.Entries[index].Name.size()))
												: QString();
	}

private:
	// Declared before the archive, which is opened with them.
	ZipDirectory::FDirectory directory;
	ZipDirectory::EResult verdict = ZipDirectory::EResult::NotZip;
	unzFile archive = nullptr;
};

// Where each checked entry goes inside target, in archive order (a folder entry's place ends with
// '/'). False, with one warning line, when a name is absolute, names a drive, steps up with "..",
// holds a control character or names nothing: such an archive is not extracted at all. Skipping that
// one entry, or placing it under the target after cutting its drive or root, would write the rest
// of an archive made to reach outside the folder and still report success.
bool PlaceEntries(const FCheckedArchive& checked, const QString& target, const QString& archiveName, QStringList& outPlaces)
{
	for (const ZipDirectory::FEntry& entry : checked.Entries())
	{
		const QString name = QString::fromUtf8(entry.Name.data(), qsizetype(entry.Name.size()));
		const QString place = VornicConfinedPath::ResolveInside(target, name);
		if (place.isEmpty())
		{
			qWarning() << "archive" << archiveName << "not extracted: its entry" << name << "does not name a file inside the target folder";
			return false;
		}
		outPlaces.append(name.endsWith('/') || name.endsWith('\\') ? place + '/' : place);
	}
	return true;
}

// Copies the entry the archive stands on, already opened, to file in blocks (telling tick of each
// block when set) and closes the entry. True when exactly its declared size was read and written and
// the library found its checksum right (it checks only an entry read to its end).
bool CopyOpenEntry(unzFile archive, uint64_t declaredSize, QFile& file, std::vector<char>& block, const std::function<void(uint64_t)>& tick)
{
	uint64_t copied = 0;
	bool ok = true;
	for (;;)
	{
		const int got = unzReadCurrentFile(archive, block.data(), static_cast<unsigned>(block.size()));
		if (got <= 0)
		{
			ok = got == 0;
			break;
		}
		if (file.write(block.data(), got) != got)
		{
			ok = false;
			break;
		}
		copied += static_cast<uint64_t>(got);
		if (tick)
			tick(static_cast<uint64_t>(got));
	}
	const bool closed = unzCloseCurrentFile(archive) == UNZ_OK;
	return ok && closed && copied == declaredSize;
}

// Writes the checked entry at index, which the archive stands on, to its place: a folder entry
// makes its folder, a file entry its file (with the folders above it).
bool ExtractEntry(const FCheckedArchive& checked, size_t index, const QString& place, std::vector<char>& block,
	const std::function<void(uint64_t)>& tick)
{
	if (place.endsWith('/'))
		return !CVornicFile::CreateFolder(V(place)).IsEmpty();
	if (CVornicFile::CreateFolder(V(QFileInfo(place).path())).IsEmpty() || !checked.OpenEntry(index))
		return false;
	// A symbolic link left in the folder must not redirect the write: the entry replaces the link.
	if (QFileInfo(place).isSymLink() && !QFile::remove(place))
	{
		unzCloseCurrentFile(checked.Get());
		return false;
	}
	QFile file(place);
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
	{
		unzCloseCurrentFile(checked.Get());
		return false;
	}
	const bool copied = CopyOpenEntry(checked.Get(), checked.Entries()[index].UncompressedSize, file, block, tick);
	// Closing flushes what is still buffered; a failed flush shows in the file's error.
	file.close();
	return copied && file.error() == QFileDevice::NoError;
}

} // namespace

CVornicZDecoder::CVornicZDecoder() = default;

CVornicZDecoder::~CVornicZDecoder()
{
	// An archive never closed is dropped: the earlier one at its path stays.
	if (zipHandle)
	{
		zipClose(static_cast<zipFile>(zipHandle), nullptr);
		QFile::remove(VornicSavedFile::PartFileOf(Q(archivePath)));
	}
}

void CVornicZDecoder::SetProgressCallback(const std::function<void(int)>& callback)
{
	progressCallback = callback;
}

void CVornicZDecoder::SetParentDirectory(CVornicString folder)
{
	parentDirectory = folder;
}

bool CVornicZDecoder::CreateZip(CVornicString path)
{
	if (zipHandle)
		CloseZip();
	archivePath = path;
	addFailed = false;
	const QByteArray part = QFile::encodeName(VornicSavedFile::PartFileOf(Q(archivePath)));
	zipHandle = zipOpen(part.constData(), APPEND_STATUS_CREATE);
	return zipHandle != nullptr;
}

bool CVornicZDecoder::CloseZip()
{
	if (!zipHandle)
		return true;
	// The library releases the handle whether or not the close succeeds.
	const bool closed = zipClose(static_cast<zipFile>(zipHandle), nullptr) == ZIP_OK;
	zipHandle = nullptr;
	const QString part = VornicSavedFile::PartFileOf(Q(archivePath));
	if (closed && !addFailed && VornicSavedFile::MoveIntoPlace(part, Q(archivePath)))
		return true;
	QFile::remove(part);
	return false;
}

bool CVornicZDecoder::AddToZip(CVornicString filePath, bool keepPath, enumCompressionType type, bool relativeToParent)
{
	if (!zipHandle)
		return false;
	const bool added = AddFileToOpenZip(Q(filePath), keepPath, type, relativeToParent);
	addFailed = addFailed || !added;
	return added;
}

bool CVornicZDecoder::AddFileToOpenZip(const QString& filePath, bool keepPath, enumCompressionType type, bool relativeToParent)
{
	QFile file(filePath);
	if (!file.open(QIODevice::ReadOnly))
		return false;

	QString name = StripDriveAndRoot(filePath);
	if (relativeToParent && !parentDirectory.IsEmpty())
	{
		const QString parent = StripDriveAndRoot(Q(parentDirectory));
		const qsizetype at = name.indexOf(parent);
		if (at >= 0)
		{
			name = name.mid(at + parent.size());
			if (name.startsWith('/') || name.startsWith('\\'))
				name.remove(0, 1);
		}
	}
	else if (!keepPath)
	{
		const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
		name = name.mid(cut + 1);
	}
	name.replace('\\', '/');

	zip_fileinfo info {};
	const QByteArray entryName = name.toUtf8();
	if (zipOpenNewFileInZip(static_cast<zipFile>(zipHandle), entryName.constData(), &info, nullptr, 0, nullptr, 0,
			nullptr, Z_DEFLATED, LevelFor(type)) != ZIP_OK)
		return false;

	std::vector<char> block(kBlockSize);
	for (;;)
	{
		const qint64 got = file.read(block.data(), kBlockSize);
		if (got < 0)
		{
			zipCloseFileInZip(static_cast<zipFile>(zipHandle));
			return false;
		}
		if (got > 0)
		{
			if (zipWriteInFileInZip(static_cast<zipFile>(zipHandle), block.data(), static_cast<unsigned>(got)) != ZIP_OK)
				return false;
			TickProgressBytes(static_cast<uint64_t>(got));
		}
		if (got < kBlockSize)
			break;
	}
	file.close();
	return zipCloseFileInZip(static_cast<zipFile>(zipHandle)) == ZIP_OK;
}

bool CVornicZDecoder::AddFolderToZip(CVornicString folder, bool keepPath, enumCompressionType type, bool relativeToParent, bool setParent)
{
	std::vector<CVornicString> files;
	CVornicFile::GetFilesInDirectory(folder, files, false);
	PrepareFolderProgressTotal(folder, files);
	if (relativeToParent && setParent)
		parentDirectory = folder;
	bool all = true;
	const QString base = Q(folder);
	for (const CVornicString& relative : files)
		if (!AddToZip(V(base + "/" + Q(relative)), keepPath, type, relativeToParent))
			all = false;
	return all;
}

bool CVornicZDecoder::AddFolderToZip(CVornicString folder, CVornicString firstExtension, bool keepPath)
{
	if (firstExtension.IsEmpty())
		return AddFolderToZip(folder, keepPath, eCompressionType_Default, keepPath, false);

	std::vector<CVornicString> files;
	CVornicFile::GetFilesInDirectory(folder, files, false);
	PrepareFolderProgressTotal(folder, files);
	const QString base = Q(folder);
	const QString wanted = Q(firstExtension);
	int first = -1;
	for (size_t i = 0; i < files.size(); ++i)
	{
		const QFileInfo info(Q(files[i]));
		const QString name = info.fileName();
		const qsizetype dot = name.lastIndexOf('.');
		if (dot >= 0 && name.mid(dot + 1).toLower() == wanted)
		{
			first = static_cast<int>(i);
			break;
		}
	}
	bool all = true;
	if (first >= 0 && !AddToZip(V(base + "/" + Q(files[static_cast<size_t>(first)])), keepPath, eCompressionType_Default, keepPath))
		all = false;
	for (size_t i = 0; i < files.size(); ++i)
	{
		if (static_cast<int>(i) == first)
			continue;
		if (!AddToZip(V(base + "/" + Q(files[i])), keepPath, eCompressionType_Default, keepPath))
			all = false;
	}
	return all;
}

bool CVornicZDecoder::CreateZip(CVornicString& archivePath, CVornicString& folder, bool keepPath, enumCompressionType type)
{
	CVornicZDecoder writer;
	writer.SetProgressCallback(progressCallback);
	if (!writer.CreateZip(archivePath))
		return false;
	writer.SetParentDirectory(folder);
	// A failed addition makes the close fail too: the pack is kept whole or not at all.
	if (!folder.IsEmpty())
		writer.AddFolderToZip(folder, keepPath, type, keepPath, false);
	return writer.CloseZip();
}

void CVornicZDecoder::ListFiles(CVornicString archivePath, std::vector<CVornicString>& out, int maximum)
{
	FCheckedArchive checked(Q(archivePath));
	unzFile archive = checked.Get();
	if (!archive)
		return;
	const size_t count = checked.Entries().size();
	for (size_t index = 0; index < count && (maximum <= 0 || index < size_t(maximum)); ++index)
		out.push_back(V(checked.Name(index)));
}

bool CVornicZDecoder::Extract(CVornicString archivePath, CVornicString destination)
{
	const QString archiveName = Q(CVornicFile::FixFileNameSlashes(archivePath, false));
	const QString target = Q(CVornicFile::FixFileNameSlashes(destination, false));

	FCheckedArchive checked(archiveName);
	unzFile archive = checked.Get();
	if (!archive)
	{
		qWarning() << "archive" << archiveName << "not extracted:" << checked.Refusal();
		return false;
	}
	if (!checked.InflatesWithinRatio())
	{
		qWarning() << "archive" << archiveName << "not extracted: an entry inflates to more than" << ZipDirectory::MaxInflateRatio
				   << "times its compressed bytes";
		return false;
	}
	const uint64_t unpackedBytes = checked.UnpackedBytes();
	const uint64_t maxUnpackedBytes = uint64_t(ShowroomLimits::MaxUnpackedBytes.GetBytes());
	if (unpackedBytes > maxUnpackedBytes)
	{
		qWarning() << "archive" << archiveName << "not extracted: it unpacks to" << unpackedBytes << "bytes, more than the limit of"
				   << maxUnpackedBytes << "bytes";
		return false;
	}
	QStringList places;
	if (!PlaceEntries(checked, target, archiveName, places))
		return false;

	if (progressCallback)
	{
		totalBytes = unpackedBytes;
		processedBytes = 0;
		lastPercent = -1;
	}

	// The first entry that cannot be written whole ends the extraction as failed: a folder missing
	// one of its files is no extraction to report as done.
	std::vector<char> block(kBlockSize);
	const auto tick = [this](uint64_t bytes) { TickProgressBytes(bytes); };
	size_t index = 0;
	for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK && index < size_t(places.size()); rc = unzGoToNextFile(archive), ++index)
	{
		if (!ExtractEntry(checked, index, places[qsizetype(index)], block, tick))
		{
			qWarning() << "archive" << archiveName << "not extracted whole: its entry"
					   << QString::fromUtf8(checked.Entries()[index].Name.c_str()) << "cannot be read or written to" << places[qsizetype(index)];
			return false;
		}
	}
	if (index != size_t(places.size()))
	{
		qWarning() << "archive" << archiveName << "not extracted whole: its entries cannot all be walked";
		return false;
	}
	return checked.Close();
}

bool CVornicZDecoder::ExtractSpecificFile(CVornicString entryName, CVornicString archivePath, CVornicString outputPath)
{
	QString entry = Q(CVornicFile::FixFileNameSlashes(entryName, false));
	const QString archiveName = Q(CVornicFile::FixFileNameSlashes(archivePath, false));
	const QString output = Q(CVornicFile::FixFileNameSlashes(outputPath, false));

	FCheckedArchive checked(archiveName);
	unzFile archive = checked.Get();
	if (!archive)
		return false;
	if (entry.startsWith('/'))
		entry.remove(0, 1);
	// The entry found as the zip library finds it (the first of that name, case counting), counted
	// so that its checked record is known.
	size_t index = 0;
	int rc = unzGoToFirstFile(archive);
	for (; rc == UNZ_OK && checked.Name(index) != entry; rc = unzGoToNextFile(archive))
		++index;
	if (rc != UNZ_OK || !checked.OpenEntry(index))
		return false;
	QFile file(output);
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
	{
		unzCloseCurrentFile(archive);
		return false;
	}
	std::vector<char> block(kBlockSize);
	const bool copied = CopyOpenEntry(archive, checked.Entries()[index].UncompressedSize, file, block, {});
	file.close();
	const bool written = copied && file.error() == QFileDevice::NoError;
	return checked.Close() && written;
}

void CVornicZDecoder::PrepareFolderProgressTotal(CVornicString folder, const std::vector<CVornicString>& files)
{
	if (!progressCallback || totalBytes != 0)
		return;
	const QString base = Q(folder);
	for (const CVornicString& relative : files)
		totalBytes += static_cast<uint64_t>(QFileInfo(base + "/" + Q(relative)).size());
}

void CVornicZDecoder::TickProgressBytes(uint64_t bytes)
{
	if (!progressCallback || totalBytes == 0)
		return;
	processedBytes += bytes;
	const int percent = processedBytes >= totalBytes ? 100 : static_cast<int>(processedBytes * 100 / totalBytes);
	if (percent != lastPercent)
	{
		lastPercent = percent;
		progressCallback(percent);
	}
}

std::string CVornicZDecoder::compressStringToGZip(const std::string& data, int level)
{
	if (level == 0)
		level = 9;
	z_stream stream {};
	if (deflateInit(&stream, level) != Z_OK)
		throw std::runtime_error("deflateInit failed while compressing.");
	if (data.size() > 0xFFFFFFFFull)
	{
		deflateEnd(&stream);
		throw std::runtime_error("Exception during zlib compression: (" + std::to_string(Z_BUF_ERROR) + ") ");
	}
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
	stream.avail_in = static_cast<uInt>(data.size());
	std::string out;
	std::vector<char> buffer(kStringBuffer);
	int rc = Z_OK;
	do
	{
		stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
		stream.avail_out = kStringBuffer;
		rc = deflate(&stream, Z_FINISH);
		out.append(buffer.data(), kStringBuffer - stream.avail_out);
	} while (rc == Z_OK);
	const std::string message = stream.msg ? stream.msg : "";
	deflateEnd(&stream);
	if (rc != Z_STREAM_END)
		throw std::runtime_error("Exception during zlib compression: (" + std::to_string(rc) + ") " + message);
	return out;
}

std::string CVornicZDecoder::decompressStringFromGZip(const std::string& data)
{
	z_stream stream {};
	if (inflateInit(&stream) != Z_OK)
		throw std::runtime_error("inflateInit failed while decompressing.");
	if (data.size() > 0xFFFFFFFFull)
	{
		inflateEnd(&stream);
		throw std::runtime_error("Exception during zlib decompression: (" + std::to_string(Z_BUF_ERROR) + ") ");
	}
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
	stream.avail_in = static_cast<uInt>(data.size());
	// What the stream may inflate to: the bound of archive entries, by the compressed bytes.
	const uint64_t limit = ZipDirectory::MaxInflatedSize(data.size());
	std::string out;
	std::vector<char> buffer(kStringBuffer);
	int rc = Z_OK;
	do
	{
		stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
		stream.avail_out = kStringBuffer;
		rc = inflate(&stream, Z_NO_FLUSH);
		out.append(buffer.data(), kStringBuffer - stream.avail_out);
		if (out.size() > limit)
		{
			inflateEnd(&stream);
			throw std::runtime_error("Exception during zlib decompression: (" + std::to_string(Z_DATA_ERROR) + ") inflates to more than " +
				std::to_string(ZipDirectory::MaxInflateRatio) + " times its compressed bytes");
		}
	} while (rc == Z_OK);
	const std::string message = stream.msg ? stream.msg : "";
	inflateEnd(&stream);
	if (rc != Z_STREAM_END)
		throw std::runtime_error("Exception during zlib decompression: (" + std::to_string(rc) + ") " + message);
	return out;
}

} // namespace Vornic

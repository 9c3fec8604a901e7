// A package as the showroom receives it: an archive (a downloaded ".vrzim" or a ".vrpackage") is
// listed and unpacked into an empty folder by the showroom's zip reader, and every description
// (".json") it holds is read as a package; an input that is no archive is read as a package
// description itself. Nothing is unpacked outside the folder, and the unpacked files come to no more
// than the input's compressed bytes can hold.
#include "VornicConvert.h"
#include "VornicJsonReader.h"
#include "VornicVRShowroomPackage.h"
#include "VornicVRShowroomResource.h"
#include "VornicZip.h"

#include "FuzzFiles.h"
#include "ShowroomSandbox.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
void ReadDescription(const QByteArray& Bytes, const QString& Folder)
{
	CVornicJsonReader Reader;
	CVornicJsonReader::readPackageVersion(Bytes);
	CVornicVRShowroomPackage Package;
	if (Reader.ReadcatPackages(Bytes, &Package, Folder))
	{
		CVornicJsonReader::backupReady(&Package);
	}
	qDeleteAll(Package.GetPackageResources());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	VornicFuzz::StartShowroomSandbox();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
	if (!Bytes.startsWith("PK"))
	{
		ReadDescription(Bytes, QString::fromStdString(VornicFuzz::Folder()));
		VornicFuzz::SettleShowroom();
		return 0;
	}
	const std::string Archive = VornicFuzz::WriteInput("package.vrzim", Data, Size);
	const VornicFuzz::FUnpackFolders Folders = VornicFuzz::EmptyUnpackFolders();
	const Vornic::CVornicString ArchivePath = Vornic::CVornicConvert::QStringToCVornicString(QString::fromStdString(Archive));
	Vornic::CVornicZip::GetFileList(ArchivePath);
	Vornic::CVornicZip::Extract(ArchivePath, Vornic::CVornicConvert::QStringToCVornicString(QString::fromStdString(Folders.Target)), {});
	VornicFuzz::CheckUnpacked(Folders, Size);
	for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Folders.Target))
	{
		if (Entry.is_regular_file() && Entry.path().extension() == ".json" && Entry.file_size() <= 1024 * 1024)
		{
			QFile File(QString::fromStdString(Entry.path().string()));
			if (File.open(QIODevice::ReadOnly))
			{
				ReadDescription(File.readAll(), QString::fromStdString(Entry.path().parent_path().string()));
			}
		}
	}
	VornicFuzz::SettleShowroom();
	return 0;
}

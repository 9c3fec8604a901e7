#pragma once

#include "VornicGeneralEntity.h"
#include "VornicString.h"

#include <map>
#include <utility>

namespace Vornic
{

class CVornicArchiveBase;

enum eVornicMediaFileType
{
	eVornicMediaFileType_Unspecified = 0,
	eVornicMediaFileType_Sound = 1,
	eVornicMediaFileType_Video = 2,
	eVornicMediaFileType_Addon = 3,
};

// A file outside the scene archive that a scene refers to. Registered with the media manager
// under its name once it has one; unregistered when it dies.
class CVornicReferencedMediaFile
{
public:
	CVornicReferencedMediaFile();
	CVornicReferencedMediaFile(const CVornicReferencedMediaFile& other);
	CVornicReferencedMediaFile& operator=(const CVornicReferencedMediaFile&) = delete;
	virtual ~CVornicReferencedMediaFile();

	void SetFileName(CVornicString name);
	CVornicString GetFileName() const { return m_fileName; }
	void SetMediaType(eVornicMediaFileType type) { m_type = type; }
	eVornicMediaFileType GetMediaType() const { return m_type; }
	void SetPackFileForVRPackage(bool pack) { m_pack = pack; }
	bool GetPackFileForVRPackage() const { return m_pack; }

protected:
	// Unregisters while the object is still whole; the base destructor then does nothing.
	void Unregister();

	CVornicString m_fileName;
	eVornicMediaFileType m_type = eVornicMediaFileType_Unspecified;
	bool m_pack = true;

private:
	bool m_unregistered = false;
};

class CVornicReferencedSoundFile : public CVornicReferencedMediaFile
{
public:
	CVornicReferencedSoundFile();
	explicit CVornicReferencedSoundFile(CVornicString name);
	CVornicReferencedSoundFile(const CVornicReferencedSoundFile& other);
};

class CVornicReferencedVideoFile : public CVornicReferencedMediaFile
{
public:
	CVornicReferencedVideoFile();
};

// An add-on file; also a general entity that the scene archive stores. It is live while
// registered and marked deleted while not.
class CVornicReferencedAddonsFile : public CVornicReferencedMediaFile, public CVornicGeneralEntity
{
public:
	CVornicReferencedAddonsFile();
	CVornicReferencedAddonsFile(CVornicString name, bool pack);
	CVornicReferencedAddonsFile(const CVornicReferencedAddonsFile& other);
	~CVornicReferencedAddonsFile() override;

	// Nothing below archive version 13043; then the entity record, the name and the pack flag.
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
};

// The process-wide registry of media files by name, and the renaming for packing a scene with
// its media into one package.
class CVornicReferencedMediaManager
{
public:
	using Registry = std::multimap<CVornicString, const CVornicReferencedMediaFile*>;

	static CVornicReferencedMediaManager* getInstance();
	// Replaces the process-wide instance; the old one is not destroyed.
	static void SetInstance(CVornicReferencedMediaManager* manager);

	// A subfolder that would leave the package (absolute, `..`, a drive or a backslash) is
	// refused and the subfolder becomes empty.
	void SetPackingSubfolder(CVornicString subfolder);
	CVornicString PackingSubfolder() const { return m_subfolder; }
	bool IsPacking() const { return m_packing; }

	void AddMediaFile(CVornicString name, const CVornicReferencedMediaFile* file);
	bool RemoveMediaFile(CVornicString name, const CVornicReferencedMediaFile* file);
	bool RemoveMediaFile(CVornicString name, bool matchFileName);
	Registry GetMediaFiles(eVornicMediaFileType type) const;

	// Renames every registered file to a unique package-relative path (web addresses keep
	// theirs). A file whose packed name would hold `..` is refused: it is neither renamed nor
	// listed.
	void PrepareForPacking();
	void UndoPrepareForPacking();
	std::map<CVornicString, std::pair<CVornicString, bool>> GetReferencedFiles() const;
	CVornicString GetRelativePathFromOriginalPath(CVornicString path) const;
	CVornicString GetOriginalPathFromRelativePath(CVornicString relative) const;
	// Names that are not found as they stand are looked up under the base folder; only plain
	// relative names (no `..`, not absolute) are joined to it.
	void MakeRelativeMediaFilesAbsolute(CVornicString baseFolder);
	void Reset();

private:
	CVornicString m_subfolder;
	bool m_packing = false;
	Registry m_registry;
	std::map<const CVornicReferencedMediaFile*, CVornicString> m_namesBeforePacking;
	std::map<CVornicString, CVornicString> m_sourceToRelative;
	std::map<CVornicString, CVornicString> m_relativeToSource;

	static CVornicReferencedMediaManager* instance;
};

// The host's callback that copies a file into the package being packed and answers the path to
// use from then on.
class CVornicBaseFunctorCopyFileForPacking
{
public:
	virtual ~CVornicBaseFunctorCopyFileForPacking();
	CVornicString operator()(CVornicString path) { return CopyFileForPacking(path); }

protected:
	virtual CVornicString CopyFileForPacking(CVornicString path) = 0;
};

} // namespace Vornic

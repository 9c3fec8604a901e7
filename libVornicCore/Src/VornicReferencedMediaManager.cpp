/*
 * Keeps track of the outside media files a scene uses and swaps their names for package paths
 * while the scene is packed. File objects register themselves with the shared manager when they
 * get a name and withdraw on renaming or destruction; the registry holds plain pointers and owns
 * none of them. PrepareForPacking and UndoPrepareForPacking bracket the packing: between them
 * m_packing freezes the registry, so renames change only the file objects while the keys stay at
 * the old names. GetReferencedFiles gives its list only in that window.
 */
#include "VornicReferencedMediaManager.h"

#include "VornicArchiveBase.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace Vornic
{

namespace
{

CVornicReferencedMediaManager* Manager()
{
	return CVornicReferencedMediaManager::getInstance();
}

// The cast finds the add-on only while that part of the object exists. From a base constructor or
// destructor it gives null and no mark is set; the add-on class arranges its copying and
// destruction around this.
void MarkAddon(const CVornicReferencedMediaFile* file, bool deleted)
{
	if (auto* addon = dynamic_cast<const CVornicReferencedAddonsFile*>(file))
		const_cast<CVornicReferencedAddonsFile*>(addon)->MarkAsDeleted(deleted);
}

// True for a non-empty relative path without a `..` component, a drive or a backslash.
bool IsConfinedRelative(const std::wstring& path)
{
	return !path.empty() && path.find(L'\\') == std::wstring::npos && path.find(L':') == std::wstring::npos &&
		IsConfinedRelativeFileName(CVornicString(path.c_str()));
}

void LogRefused(const char* what, const CVornicString& path)
{
	std::fprintf(stderr, "Vornic media: %s refused: %s\n", what, path.toStdString().c_str());
}

} // namespace

// --- media files -----------------------------------------------------------------------

CVornicReferencedMediaFile::CVornicReferencedMediaFile() = default;

// The copy is registered under the same name beside the original, which a multimap allows.
// m_unregistered is not copied: it starts as false, so the copy later withdraws its own entry.
CVornicReferencedMediaFile::CVornicReferencedMediaFile(const CVornicReferencedMediaFile& other)
	: m_fileName(other.m_fileName)
	, m_type(other.m_type)
	, m_pack(other.m_pack)
{
	Manager()->AddMediaFile(m_fileName, this);
}

CVornicReferencedMediaFile::~CVornicReferencedMediaFile()
{
	Unregister();
}

void CVornicReferencedMediaFile::Unregister()
{
	if (m_unregistered)
		return;
	m_unregistered = true;
	Manager()->RemoveMediaFile(m_fileName, this);
}

void CVornicReferencedMediaFile::SetFileName(CVornicString name)
{
	// The registry is searched by name, so the entry must leave under the old name before
	// m_fileName changes. While packing, both manager calls do nothing and only the name changes.
	Manager()->RemoveMediaFile(m_fileName, this);
	m_fileName = name;
	Manager()->AddMediaFile(m_fileName, this);
}

CVornicReferencedSoundFile::CVornicReferencedSoundFile()
{
	m_type = eVornicMediaFileType_Sound;
}

CVornicReferencedSoundFile::CVornicReferencedSoundFile(CVornicString name)
{
	m_type = eVornicMediaFileType_Sound;
	SetFileName(name);
}

CVornicReferencedSoundFile::CVornicReferencedSoundFile(const CVornicReferencedSoundFile& other) = default;

CVornicReferencedVideoFile::CVornicReferencedVideoFile()
{
	m_type = eVornicMediaFileType_Video;
}

CVornicReferencedAddonsFile::CVornicReferencedAddonsFile()
	: CVornicGeneralEntity(nullptr)
{
	m_type = eVornicMediaFileType_Addon;
	m_pack = false;
}

CVornicReferencedAddonsFile::CVornicReferencedAddonsFile(CVornicString name, bool pack)
	: CVornicGeneralEntity(nullptr)
{
	m_type = eVornicMediaFileType_Addon;
	m_pack = pack;
	SetFileName(name);
}

// The media base is default-built instead of copied, because its copy constructor would register
// the object before it is an add-on and MarkAddon would miss it. SetFileName in the body registers
// it once both bases exist.
CVornicReferencedAddonsFile::CVornicReferencedAddonsFile(const CVornicReferencedAddonsFile& other)
	: CVornicReferencedMediaFile()
	, CVornicGeneralEntity(other)
{
	m_type = other.m_type;
	m_pack = other.m_pack;
	SetFileName(other.m_fileName);
}

CVornicReferencedAddonsFile::~CVornicReferencedAddonsFile()
{
	// Must happen here: in the base destructor MarkAddon would no longer see an add-on.
	Unregister();
}

bool CVornicReferencedAddonsFile::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 13043 || !archive.OnBegin())
		return true;
	if (!CVornicGeneralEntity::ArchiveReadWrite(archive))
		return false;
	// ReadWrite can replace m_fileName, so the entry is taken out first and put back under the new
	// name. The entity record comes before this, so the passing deleted mark does not reach it.
	Manager()->RemoveMediaFile(m_fileName, this);
	if (!archive.ReadWrite(m_fileName))
		return false;
	Manager()->AddMediaFile(m_fileName, this);
	return archive.ReadWrite(m_pack);
}

CVornicBaseFunctorCopyFileForPacking::~CVornicBaseFunctorCopyFileForPacking() = default;

// --- manager ---------------------------------------------------------------------------

CVornicReferencedMediaManager* CVornicReferencedMediaManager::instance = nullptr;

CVornicReferencedMediaManager* CVornicReferencedMediaManager::getInstance()
{
	if (instance == nullptr)
		instance = new CVornicReferencedMediaManager();
	return instance;
}

void CVornicReferencedMediaManager::SetInstance(CVornicReferencedMediaManager* manager)
{
	instance = manager;
}

void CVornicReferencedMediaManager::SetPackingSubfolder(CVornicString subfolder)
{
	m_subfolder = CVornicString();
	if (subfolder.IsEmpty())
		return;
	if (!IsConfinedRelative(subfolder.toStdWString()))
	{
		LogRefused("packing subfolder", subfolder);
		return;
	}
	// The slash is stored with it, so PrepareForPacking can join by plain addition: audio becomes
	// audio/.
	m_subfolder = subfolder + CVornicString(L"/");
}

void CVornicReferencedMediaManager::AddMediaFile(CVornicString name, const CVornicReferencedMediaFile* file)
{
	if (file == nullptr || m_packing)
		return;
	MarkAddon(file, false);
	// There is no check for duplicates: adding the same pair twice makes two entries, and removal
	// by object takes out one at a time.
	m_registry.emplace(name, file);
}

bool CVornicReferencedMediaManager::RemoveMediaFile(CVornicString name, const CVornicReferencedMediaFile* file)
{
	if (m_packing)
		return false;
	auto [first, last] = m_registry.equal_range(name);
	for (auto it = first; it != last; ++it)
		if (it->second == file)
		{
			MarkAddon(file, true);
			m_registry.erase(it);
			// Erasing invalidates the iterator, so the loop must end here; true is returned even
			// when nothing matched.
			break;
		}
	return true;
}

bool CVornicReferencedMediaManager::RemoveMediaFile(CVornicString name, bool matchFileName)
{
	if (m_packing)
		return false;
	if (!matchFileName)
	{
		m_registry.erase(name);
		return true;
	}
	for (auto it = m_registry.begin(); it != m_registry.end();)
	{
		// Compares only the last part of each key, so a.wav removes both x/a.wav and y/a.wav.
		CVornicString plain = it->first;
		plain.RemovePath();
		if (plain == name)
		{
			MarkAddon(it->second, true);
			it = m_registry.erase(it);
		}
		else
			++it;
	}
	return true;
}

CVornicReferencedMediaManager::Registry CVornicReferencedMediaManager::GetMediaFiles(eVornicMediaFileType type) const
{
	Registry out;
	for (const auto& entry : m_registry)
		if (type == eVornicMediaFileType_Unspecified || entry.second->GetMediaType() == type)
			out.insert(entry);
	return out;
}

void CVornicReferencedMediaManager::PrepareForPacking()
{
	// Set before the loop: SetFileName would otherwise erase and insert entries in the registry
	// being walked.
	m_packing = true;
	std::set<CVornicString> packed;
	for (const auto& entry : m_registry)
	{
		auto* file = const_cast<CVornicReferencedMediaFile*>(entry.second);
		// A file registered twice is renamed once: a second pass would record its packed name as
		// its name before packing, and the undo could not give the old name back.
		if (m_namesBeforePacking.count(file) != 0)
			continue;
		const CVornicString name = file->GetFileName();
		if (name.StartsWith(CVornicString(L"http"), false))
		{
			m_namesBeforePacking[file] = name;
			file->SetFileName(name);
			continue;
		}
		// Files with the same source path share one packed path, so the name is worked out only
		// for the first.
		if (m_sourceToRelative.count(name) == 0)
		{
			// The extension comes from the file name alone, not from a folder of the path.
			CVornicString base = name;
			base.RemovePath();
			const CVornicString ext = base.Extension();
			base.RemoveExt();
			if ((base + CVornicString(L".") + ext).toStdWString().find(L"..") != std::wstring::npos)
			{
				LogRefused("packed media name", name);
				continue;
			}
			CVornicString candidate = m_subfolder + base + CVornicString(L".") + ext;
			// With the subfolder media/, /a/hit.wav becomes media/hit.wav; /b/hit.wav then finds
			// that taken and becomes media/hit0.wav, and a third one media/hit1.wav.
			for (int k = 0; packed.count(candidate) != 0; ++k)
				candidate = m_subfolder + base + CVornicString::FromInt(k) + CVornicString(L".") + ext;
			packed.insert(candidate);
			m_sourceToRelative[name] = candidate;
			m_relativeToSource[candidate] = name;
		}
		m_namesBeforePacking[file] = name;
		file->SetFileName(m_sourceToRelative[name]);
	}
}

void CVornicReferencedMediaManager::UndoPrepareForPacking()
{
	// Names go back while m_packing is still true, so the registry, whose keys did not change, is
	// left alone. m_relativeToSource is kept, so packed paths can still be traced back afterwards.
	for (const auto& [file, name] : m_namesBeforePacking)
		const_cast<CVornicReferencedMediaFile*>(file)->SetFileName(name);
	m_namesBeforePacking.clear();
	m_sourceToRelative.clear();
	m_packing = false;
}

std::map<CVornicString, std::pair<CVornicString, bool>> CVornicReferencedMediaManager::GetReferencedFiles() const
{
	std::map<CVornicString, std::pair<CVornicString, bool>> out;
	if (!m_packing)
		return out;
	for (const auto& [file, name] : m_namesBeforePacking)
		out[file->GetFileName()] = {name, file->GetPackFileForVRPackage()};
	return out;
}

CVornicString CVornicReferencedMediaManager::GetRelativePathFromOriginalPath(CVornicString path) const
{
	auto it = m_sourceToRelative.find(path);
	return it != m_sourceToRelative.end() ? it->second : CVornicString();
}

CVornicString CVornicReferencedMediaManager::GetOriginalPathFromRelativePath(CVornicString relative) const
{
	auto it = m_relativeToSource.find(relative);
	if (it != m_relativeToSource.end())
		return it->second;
	for (const auto& entry : m_registry)
	{
		CVornicString name = entry.second->GetFileName();
		if (!name.IsEqualTo(relative, true) && name.Contains(relative, true))
			return name;
	}
	return CVornicString();
}

void CVornicReferencedMediaManager::MakeRelativeMediaFilesAbsolute(CVornicString baseFolder)
{
	if (!baseFolder.EndsWith(CVornicString(L"/"), false))
		baseFolder += L'/';
	// Renames are gathered first because SetFileName alters m_registry and would break the loop;
	// noted keeps a file with two entries from being renamed twice.
	std::vector<std::pair<CVornicReferencedMediaFile*, CVornicString>> renames;
	std::set<const CVornicReferencedMediaFile*> noted;
	for (const auto& entry : m_registry)
	{
		const CVornicString name = entry.second->GetFileName();
		if (CVornicString::FileExist(name) && !name.Path(L'/').IsEmpty())
			continue;
		if (!IsConfinedRelative(name.toStdWString()))
		{
			if (!name.IsEmpty() && !CVornicString::FileExist(name))
				LogRefused("media path outside the package", name);
			continue;
		}
		const CVornicString joined = baseFolder + name;
		if (CVornicString::FileExist(joined) && noted.insert(entry.second).second)
			renames.emplace_back(const_cast<CVornicReferencedMediaFile*>(entry.second), joined);
	}
	for (auto& [file, name] : renames)
		file->SetFileName(name);
}

void CVornicReferencedMediaManager::Reset()
{
	// Only the lookups go; the file objects live on, and their later withdrawal finds nothing to
	// erase.
	m_registry.clear();
	m_namesBeforePacking.clear();
	m_sourceToRelative.clear();
	m_relativeToSource.clear();
}

} // namespace Vornic

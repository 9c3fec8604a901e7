/*
 * Keeps a texture's file names and its placement on a surface, finds the file to load, and
 * compares and archives the whole. Names and paths given to the setters are stored with forward
 * slashes. The stored name and the placement values make up the identity of a texture and its
 * archive record. The run-time name, path and image size are working data: they are copied with
 * the object but neither compared nor saved.
 */
#include "VornicTexture.h"

#include "VornicArchiveBase.h"

#include <cstdio>

namespace Vornic
{

namespace
{
// One setting for all textures, read while writing an archive.
bool g_saveFullFilename = false;
// First archive version whose records carry the two offsets.
constexpr unsigned int kOffsets = 10251;

CVornicString ForwardSlashes(CVornicString text)
{
	text.ReplaceCh(L'\\', L'/');
	return text;
}

// Tests by opening for reading, so a file that exists but cannot be read counts as missing.
bool CanOpen(const CVornicString& name)
{
	FILE* file = std::fopen(name.toStdString().c_str(), "rb");
	if (file == nullptr)
		return false;
	std::fclose(file);
	return true;
}
} // namespace

CVornicTexture::CVornicTexture()
	: CVornicDataMembersManager(false)
{
}

CVornicTexture::CVornicTexture(CVornicString filename)
	: CVornicDataMembersManager(false)
{
	SetFilename(filename, false);
}

CVornicTexture::CVornicTexture(const CVornicTexture& other)
	: CVornicDataMembersManager(other)
{
	// The base class was copied above; Assign deals with the fields of this class alone.
	Assign(other);
}

CVornicTexture& CVornicTexture::operator=(const CVornicTexture& other)
{
	if (this != &other)
	{
		CVornicDataMembersManager::operator=(other);
		Assign(other);
	}
	return *this;
}

CVornicTexture::~CVornicTexture() = default;

// Shared by the copy constructor and the assignment, so a new field needs adding here once. If it
// is part of the identity, operator== and operator< need it too.
void CVornicTexture::Assign(const CVornicTexture& other)
{
	m_filename = other.m_filename;
	m_runTimeFilename = other.m_runTimeFilename;
	m_angle = other.m_angle;
	m_uScale = other.m_uScale;
	m_vScale = other.m_vScale;
	m_uOffset = other.m_uOffset;
	m_vOffset = other.m_vOffset;
	m_path = other.m_path;
	m_imageWidth = other.m_imageWidth;
	m_imageHeight = other.m_imageHeight;
}

void CVornicTexture::SetFilename(CVornicString filename, bool keepAttributes)
{
	if (!keepAttributes)
		ClearAttributes();
	// The run-time name, path and size described the previous image, so they go even when the
	// attributes are kept.
	m_filename = CVornicString();
	m_runTimeFilename = CVornicString();
	m_path = CVornicString();
	m_imageWidth = -1;
	m_imageHeight = -1;
	m_filename = ForwardSlashes(filename);
}

void CVornicTexture::SetRunTimeFilename(CVornicString filename)
{
	m_runTimeFilename = ForwardSlashes(filename);
}

// Tries the names in a fixed order and returns the first that fits. The last resort is the stored
// name itself, so a non-empty result does not prove that the file exists.
CVornicString CVornicTexture::FullFilename(bool preferRunTime) const
{
	// The run-time name wins without a look at the disk.
	if (preferRunTime && !m_runTimeFilename.IsEmpty())
		return m_runTimeFilename;
	if (m_filename.IsEmpty())
		return m_filename;
	// A name from a scene is looked up beside it only: an absolute one, or one that climbs out of
	// its folder, names no file to load.
	if (!AcceptsConfinedFileName(m_filename, "texture file name"))
		return CVornicString();
	if (CanOpen(m_filename))
		return m_filename;
	if (!m_path.IsEmpty())
	{
		// Joined without a separator because SetPath ends each non-empty path with a slash:
		// "maps/" and "wood.png" give "maps/wood.png".
		CVornicString joined = m_path + m_filename;
		if (CVornicString::FileExist(joined))
			return joined;
	}
	return m_filename;
}

void CVornicTexture::SetPath(CVornicString path)
{
	// Handled apart because an empty path has no last character to test, and adding a slash would
	// turn it into the root folder.
	if (path.IsEmpty())
	{
		m_path = path;
		return;
	}
	path = ForwardSlashes(path);
	// "a\b" is "a/b" by now and becomes "a/b/"; a path that already ends in a slash stays as it
	// is.
	if (path[static_cast<int>(path.Length()) - 1] != L'/')
		path = path + CVornicString(L"/");
	m_path = path;
}

void CVornicTexture::SetScale(double u, double v)
{
	m_uScale = u;
	m_vScale = v;
}

void CVornicTexture::SetOffset(double u, double v)
{
	m_uOffset = u;
	m_vOffset = v;
}

void CVornicTexture::SetSaveFullFilename(bool save)
{
	g_saveFullFilename = save;
}

bool CVornicTexture::GetSaveFullFilename()
{
	return g_saveFullFilename;
}

void CVornicTexture::Clear()
{
	m_filename = CVornicString();
	m_runTimeFilename = CVornicString();
	m_path = CVornicString();
	m_imageWidth = -1;
	m_imageHeight = -1;
	ClearAttributes();
}

// Back to neutral placement: no turn, no shift and scale 1, since a scale of 0 would collapse the
// coordinates.
void CVornicTexture::ClearAttributes()
{
	m_angle = 0.0;
	m_uScale = 1.0;
	m_vScale = 1.0;
	m_uOffset = 0.0;
	m_vOffset = 0.0;
}

// Exact comparison of the doubles, without a tolerance. It looks at the same six fields as
// operator<, which keeps "equal" and "neither is less" in step for ordered containers.
bool CVornicTexture::operator==(const CVornicTexture& other) const
{
	return m_angle == other.m_angle && m_uScale == other.m_uScale && m_vScale == other.m_vScale && m_filename == other.m_filename &&
		m_uOffset == other.m_uOffset && m_vOffset == other.m_vOffset;
}

bool CVornicTexture::operator<(const CVornicTexture& other) const
{
	if (m_filename < other.m_filename)
		return true;
	if (other.m_filename < m_filename)
		return false;
	// The order of this list decides ties: with equal names and angles, U scale 1 sorts before U
	// scale 2 whatever the offsets are. Both arrays must keep the same order.
	const double mine[] = {m_angle, m_uScale, m_vScale, m_uOffset, m_vOffset};
	const double theirs[] = {other.m_angle, other.m_uScale, other.m_vScale, other.m_uOffset, other.m_vOffset};
	for (int i = 0; i < 5; ++i)
	{
		if (mine[i] < theirs[i])
			return true;
		if (theirs[i] < mine[i])
			return false;
	}
	return false;
}

// Gives access to one member by index: type and name describe it, and the returned pointer leads
// straight into this object, so it is valid only while the object lives.
void* CVornicTexture::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	switch (index)
	{
	case 0:
		type = eDataMemberType_FileName;
		name = CVornicString(L"Filename");
		// Passing the name through SetFilename again turns its slashes and drops data that
		// belonged to the earlier file. The placement values return to their defaults too.
		if (update)
			SetFilename(CVornicString(m_filename), false);
		return &m_filename;
	case 1:
		type = eDataMemberType_Double;
		name = CVornicString(L"Offset U");
		return &m_uOffset;
	case 2:
		type = eDataMemberType_Double;
		name = CVornicString(L"Offset V");
		return &m_vOffset;
	case 3:
		type = eDataMemberType_Double;
		name = CVornicString(L"Scale U");
		return &m_uScale;
	case 4:
		type = eDataMemberType_Double;
		name = CVornicString(L"Scale V");
		return &m_vScale;
	case kCountQuery:
		// Must equal the number of indexed cases above, 0 to 4.
		SetMemberCountField(5);
		return nullptr;
	default:
		return nullptr;
	}
}

bool CVornicTexture::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// Older archives and records that do not begin are passed over as a success, with all fields
	// unchanged.
	if (archive.Version() < 10000 || !archive.OnBegin())
		return true;
	unsigned int recordVersion = 1;
	if (!archive.ReadWrite(recordVersion))
		return false;
	if (archive.IsReaderArchive())
	{
		// Reads straight into the field; the run-time name, path and image size keep their values
		// because the record does not hold them.
		if (!archive.ReadWrite(m_filename))
			return false;
	}
	else
	{
		// A refused name is kept as it was (it still names nothing to load).
		CVornicString stored = g_saveFullFilename ? FullFilename(false) : m_filename;
		if (stored.IsEmpty())
			stored = m_filename;
		if (!archive.ReadWrite(stored))
			return false;
	}
	if (!archive.ReadWrite(m_angle) || !archive.ReadWrite(m_uScale) || !archive.ReadWrite(m_vScale))
		return false;
	// A record of version 10250 ends after the scales, and reading it leaves both offsets as they
	// were.
	if (archive.Version() >= kOffsets && (!archive.ReadWrite(m_uOffset) || !archive.ReadWrite(m_vOffset)))
		return false;
	return true;
}

} // namespace Vornic

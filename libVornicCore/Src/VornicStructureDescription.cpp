/*
 * Records which primitive types an object archives, as a list of codes, and later uses that list
 * to step over the object's data. StructureDescription runs the object's own archiving routine
 * against a recording archive, which drops the values and appends one code per primitive. The list
 * can be stored in an archive and read back, and the two walking methods then consume one value
 * per code. The order of the codes is the only link to the payload, so each recorded primitive
 * must match one value in the stream.
 */
#include "VornicStructureDescription.h"

namespace Vornic
{

namespace
{

// These numbers are written into archives by WriteIntoArchive, so changing an enumerator's value
// would make stored descriptions unreadable.
constexpr unsigned int kCodeString = CVornicDataMembersManager::eDataMemberType_String;
constexpr unsigned int kCodeDouble = CVornicDataMembersManager::eDataMemberType_Double;
constexpr unsigned int kCodeBool = CVornicDataMembersManager::eDataMemberType_Bool;
constexpr unsigned int kCodeInt = CVornicDataMembersManager::eDataMemberType_Int;
constexpr unsigned int kCodeChar = 16384;

} // namespace

CVornicStructureDescription::CVornicStructureDescription()
	: CVornicDataMembersManager(false)
{
}

CVornicStructureDescription::~CVornicStructureDescription() = default;

CVornicStructureDescription* CVornicStructureDescription::StructureDescription(CVornicArchivable* object, unsigned int version)
{
	auto* description = new CVornicStructureDescription();
	CVornicStructureDescripingArchive recorder(*description);
	// The version has to be set before the object runs, since the fields it archives may depend on
	// it.
	recorder.SetVersion(version);
	if (object != nullptr)
		object->ArchiveReadWrite(recorder);
	return description;
}

bool CVornicStructureDescription::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicDataMembersManager::WriteIntoArchive(archive))
		return false;
	if (!archive->WriteInt(static_cast<unsigned int>(m_codes.size())))
		return false;
	for (unsigned int code : m_codes)
		if (!archive->WriteInt(code))
			return false;
	return true;
}

// Mirrors WriteIntoArchive: base class data, the count, then the codes. After a failure the codes
// read so far remain in the list.
bool CVornicStructureDescription::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicDataMembersManager::ReadFromArchive(archive))
		return false;
	unsigned int count = 0;
	if (!archive->ReadInt(&count))
		return false;
	// The product is formed in 64 bits because it could wrap in 32: a count of 0x40000000 would
	// give 0 and pass. Checking it first also keeps reserve from asking for more entries than the
	// stream can hold.
	if (static_cast<uint64_t>(count) * 4 > archive->RemainingBytes())
		return false;
	m_codes.reserve(m_codes.size() + count);
	for (unsigned int i = 0; i < count; ++i)
	{
		unsigned int code = 0;
		if (!archive->ReadInt(&code))
			return false;
		m_codes.push_back(code);
	}
	return true;
}

// An empty list succeeds without touching the archive. After a failure the archive is not moved
// back, so the values before the failing one are already consumed.
bool CVornicStructureDescription::ReadDescripedStructureFromArchive(CVornicArchiveBase* archive)
{
	for (unsigned int code : m_codes)
	{
		bool ok = false;
		switch (code)
		{
		case kCodeString:
		{
			CVornicString s;
			ok = archive->ReadString(&s);
			break;
		}
		case kCodeDouble:
		{
			double d = 0;
			ok = archive->ReadDouble(&d);
			break;
		}
		case kCodeBool:
		{
			bool b = false;
			ok = archive->ReadBool(&b);
			break;
		}
		case kCodeInt:
		{
			unsigned int u = 0;
			ok = archive->ReadInt(&u);
			break;
		}
		// Char codes end up here as well; only the ReadWrite walk below has a case for them.
		default:
			ok = false;
		}
		if (!ok)
			return false;
	}
	return true;
}

// The scratch values are initialised, so an archive that takes data out of them instead of filling
// them gets zero, false or an empty string.
bool CVornicStructureDescription::ReadWriteDescripedStructureFromArchive(CVornicArchiveBase& archive)
{
	for (unsigned int code : m_codes)
	{
		bool ok = false;
		switch (code)
		{
		case kCodeString:
		{
			CVornicString s;
			ok = archive.ReadWrite(s);
			break;
		}
		case kCodeDouble:
		{
			double d = 0;
			ok = archive.ReadWrite(d);
			break;
		}
		case kCodeBool:
		{
			bool b = false;
			ok = archive.ReadWrite(b);
			break;
		}
		case kCodeInt:
		{
			unsigned int u = 0;
			ok = archive.ReadWrite(u);
			break;
		}
		case kCodeChar:
		{
			unsigned char c = 0;
			ok = archive.ReadWrite(c);
			break;
		}
		default:
			ok = false;
		}
		if (!ok)
			return false;
	}
	return true;
}

// Each call appends one code, so the order of the calls becomes the order in which the payload is
// walked.
void CVornicStructureDescription::WriteInt() { m_codes.push_back(kCodeInt); }
void CVornicStructureDescription::WriteBool() { m_codes.push_back(kCodeBool); }
void CVornicStructureDescription::WriteDouble() { m_codes.push_back(kCodeDouble); }
void CVornicStructureDescription::WriteString() { m_codes.push_back(kCodeString); }
void CVornicStructureDescription::WriteChar() { m_codes.push_back(kCodeChar); }

const std::vector<unsigned int>& CVornicStructureDescription::Codes() const
{
	return m_codes;
}

// Only a reference is kept, so the description must outlive this archive.
CVornicStructureDescripingArchive::CVornicStructureDescripingArchive(CVornicStructureDescription& description)
	: CVornicArchiveBase(false)
	, m_description(description)
{
}

CVornicStructureDescripingArchive::~CVornicStructureDescripingArchive() = default;

// The value is ignored and only its type is recorded; recording cannot fail, so the object being
// described always runs on to its next field.
bool CVornicStructureDescripingArchive::WriteInt(unsigned int) { m_description.WriteInt(); return true; }
bool CVornicStructureDescripingArchive::WriteBool(bool) { m_description.WriteBool(); return true; }
bool CVornicStructureDescripingArchive::WriteDouble(double) { m_description.WriteDouble(); return true; }
bool CVornicStructureDescripingArchive::WriteString(CVornicString) { m_description.WriteString(); return true; }
// The read functions report success but record nothing and leave the target as it was, so a caller
// keeps the value it started with.
bool CVornicStructureDescripingArchive::ReadInt(unsigned int*) { return true; }
bool CVornicStructureDescripingArchive::ReadBool(bool*) { return true; }
bool CVornicStructureDescripingArchive::ReadDouble(double*) { return true; }
bool CVornicStructureDescripingArchive::ReadString(CVornicString*) { return true; }

// The referenced value is neither read nor changed, so describing an object leaves its fields as
// they were.
bool CVornicStructureDescripingArchive::PerformReadWriteInt(unsigned int&) { m_description.WriteInt(); return true; }
bool CVornicStructureDescripingArchive::PerformReadWriteBool(bool&) { m_description.WriteBool(); return true; }
bool CVornicStructureDescripingArchive::PerformReadWriteDouble(double&) { m_description.WriteDouble(); return true; }
bool CVornicStructureDescripingArchive::PerformReadWriteChar(unsigned char&) { m_description.WriteChar(); return true; }
bool CVornicStructureDescripingArchive::PerformReadWriteString(CVornicString&) { m_description.WriteString(); return true; }

} // namespace Vornic
